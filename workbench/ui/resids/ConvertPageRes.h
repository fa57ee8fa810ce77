// The convert page (convert.rc).
// Included by the resource scripts of both resource libraries and by the
// code and tests: plain defines only, so that the resource compiler reads it.
#ifndef TAVIK_CONVERT_PAGE_RES_H
#define TAVIK_CONVERT_PAGE_RES_H

#define IDD_CONVERT_PAGE             156
#define IDS_CONVERT_ALL_SUPPORTED    176
#define IDS_SAVE_LUM_TITLE           324
#define IDS_SAVE_LUMX_TITLE          325
#define IDS_ARCHIVES                 383
#define IDS_CHOOSE_SOURCE_TITLE      57651

#endif
