// The merge page (merge.rc).
// Included by the resource scripts of both resource libraries and by the
// code and tests: plain defines only, so that the resource compiler reads it.
#ifndef TAVIK_MERGE_PAGE_RES_H
#define TAVIK_MERGE_PAGE_RES_H

#define IDD_MERGE_PAGE               196
// The page's context in the help file
#define IDH_MERGE_PAGE               3

// Context menu of the list
#define IDR_MERGE_MENU               321
#define IDM_MERGE_MOVE_UP            32817
#define IDM_MERGE_MOVE_DOWN          32818
#define IDM_MERGE_ADD                32819
#define IDM_MERGE_REMOVE             32820
#define IDM_MERGE_CLEAR              32821
#define IDM_MERGE_TEMPLATES          32822

// List column
#define IDS_TEMPLATE_HEADING         152
#define IDS_MERGE_ADD_TITLE          262
#define IDS_MERGE_COVER_TITLE        263
#define IDS_MERGE_OUTPUT_TITLE       273
#define IDS_TEMPLATE_CONFLICT        279
#define IDS_RANGES_OVERLAP           280

// Cell editor the list opens
#define IDC_MERGE_CELL_EDITOR        3000

// Controls
#define IDC_MERGE_SOURCES_LABEL      1043
#define IDC_MERGE_LIST               1040
#define IDC_MERGE_ADD                1018
#define IDC_MERGE_REMOVE             1019
#define IDC_MERGE_REMOVE_ALL         1020
#define IDC_MERGE_MOVE_UP            1041
#define IDC_MERGE_MOVE_DOWN          1042
#define IDC_MERGE_MANAGE_TEMPLATES   1021
#define IDC_MERGE_OUTPUT_LABEL       1089
#define IDC_MERGE_OUTPUT             1051
#define IDC_MERGE_BROWSE_OUTPUT      1022
#define IDC_MERGE_TYPE_LABEL         1096
#define IDC_MERGE_TYPE               1095
#define IDC_MERGE_ADVANCED           1027
#define IDC_MERGE_COVER              1029
#define IDC_MERGE_BROWSE_COVER       1032
#define IDC_MERGE_MERGE_DOC          1030
#define IDC_MERGE_BROWSE_MERGE_DOC   1033
#define IDC_MERGE_ATTACHMENTS        1031
#define IDC_MERGE_BROWSE_ATTACHMENTS 1034
#define IDC_MERGE_SUBMIT             1036

#endif
