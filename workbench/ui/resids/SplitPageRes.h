// The split page (split.rc).
// Included by the resource scripts of both resource libraries and by the
// code and tests: plain defines only, so that the resource compiler reads it.
#ifndef TAVIK_SPLIT_PAGE_RES_H
#define TAVIK_SPLIT_PAGE_RES_H

#define IDD_SPLIT_PAGE               157
// The page's context in the help file
#define IDH_SPLIT_PAGE               4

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
#define IDS_SPLIT_INTO_LUM           330
#define IDS_SPLIT_INTO_LUMX          331

// Cell editor the list opens
#define IDC_SPLIT_CELL_EDITOR        4000

// Controls
#define IDC_SPLIT_SOURCE_LABEL       1072
#define IDC_SPLIT_SOURCE             1052
#define IDC_SPLIT_BROWSE_SOURCE      1022
#define IDC_SPLIT_RESULTS_LABEL      1090
#define IDC_SPLIT_LIST               1024
#define IDC_SPLIT_ADD                1018
#define IDC_SPLIT_REMOVE             1019
#define IDC_SPLIT_REMOVE_ALL         1020
#define IDC_SPLIT_MANAGE_TEMPLATES   1021
#define IDC_SPLIT_TEMPLATE           1009
#define IDC_SPLIT_LUM                1081
#define IDC_SPLIT_LUMX               1082
#define IDC_SPLIT_ADVANCED           1027
#define IDC_SPLIT_COVER              1029
#define IDC_SPLIT_BROWSE_COVER       1032
#define IDC_SPLIT_COVER_EVERY        1038
#define IDC_SPLIT_SUBMIT             1036

#endif
