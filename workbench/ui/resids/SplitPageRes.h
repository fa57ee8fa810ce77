// The split page (split.rc).
// Included by the resource scripts of both resource libraries and by the
// code and tests: plain defines only, so that the resource compiler reads it.
#ifndef TAVIK_SPLIT_PAGE_RES_H
#define TAVIK_SPLIT_PAGE_RES_H

#define IDD_SPLIT_PAGE               157

// Menu of the result list
#define IDR_SPLIT_MENU               241
#define IDM_SPLIT_ADD                275
#define IDM_SPLIT_REMOVE             276
#define IDM_SPLIT_CLEAR              277
#define IDS_DUPLICATE_RESULT         187
#define IDS_RESULT_IS_SOURCE         188
#define IDS_SPLIT_SOURCE_TITLE       258
#define IDS_SPLIT_COVER_TITLE        259
#define IDS_SPLIT_RESULT_TITLE       260

// Cell editor the list opens
#define IDC_SPLIT_CELL_EDITOR        4000

#endif
