// The merge page (merge.rc).
// Included by the resource scripts of both resource libraries and by the
// code and tests: plain defines only, so that the resource compiler reads it.
#ifndef TAVIK_MERGE_PAGE_RES_H
#define TAVIK_MERGE_PAGE_RES_H

#define IDD_MERGE_PAGE               196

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

#endif
