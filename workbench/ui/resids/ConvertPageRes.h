// The convert page (convert.rc).
// Included by the resource scripts of both resource libraries and by the
// code and tests: plain defines only, so that the resource compiler reads it.
#ifndef TAVIK_CONVERT_PAGE_RES_H
#define TAVIK_CONVERT_PAGE_RES_H

#define IDD_CONVERT_PAGE             156
// The page's context in the help file
#define IDH_CONVERT_PAGE             2
#define IDS_CONVERT_ALL_SUPPORTED    176
#define IDS_SAVE_LUM_TITLE           324
#define IDS_SAVE_LUMX_TITLE          325
#define IDS_ARCHIVES                 383
#define IDS_CHOOSE_SOURCE_TITLE      57651

// Controls
#define IDC_CONVERT_SOURCE             1004
#define IDC_CONVERT_BROWSE_SOURCE      1005
#define IDC_CONVERT_OUTPUT             1006
#define IDC_CONVERT_BROWSE_OUTPUT      1007
#define IDC_CONVERT_TEMPLATE           1039
#define IDC_CONVERT_MANAGE_TEMPLATES   1010
#define IDC_CONVERT_COVER              1008
#define IDC_CONVERT_BROWSE_COVER       1013
#define IDC_CONVERT_LUM                1081
#define IDC_CONVERT_LUMX               1082
#define IDC_CONVERT_ADVANCED           1016
#define IDC_CONVERT_MERGE_DOC_LABEL    1071
#define IDC_CONVERT_MERGE_DOC          1012
#define IDC_CONVERT_BROWSE_MERGE_DOC   1015
#define IDC_CONVERT_ATTACHMENTS_LABEL  1087
#define IDC_CONVERT_ATTACHMENTS        1011
#define IDC_CONVERT_BROWSE_ATTACHMENTS 1014
#define IDC_CONVERT_SUBMIT             1053

#endif
