// The batch page (batch.rc).
// Included by the resource scripts of both resource libraries and by the
// code and tests: plain defines only, so that the resource compiler reads it.
#ifndef TAVIK_BATCH_PAGE_RES_H
#define TAVIK_BATCH_PAGE_RES_H

#define IDD_BATCH_PAGE               223
#define IDS_SOURCE_COLUMN            274
#define IDS_OUTPUT_COLUMN            311
#define IDS_TEMPLATE_COLUMN          312
#define IDS_BROWSE_SOURCE            57654
#define IDS_BROWSE_OUTPUT            57655
#define IDS_WATCHING                 329
#define IDS_FOLDER_CAPTION           290
#define IDS_SOURCE_LISTED            318
#define IDS_FOLDERS_NESTED           319
#define IDS_NOT_WRITABLE_SUFFIX      322
#define IDS_PATH_TOO_LONG_SUFFIX     32824

// Template drop-down the list opens
#define IDC_BATCH_TEMPLATE_CHOOSER   3001

// Controls
#define IDC_BATCH_SOURCE             1047
#define IDC_BATCH_BROWSE_SOURCE      1045
#define IDC_BATCH_OUTPUT             1048
#define IDC_BATCH_BROWSE_OUTPUT      1019
#define IDC_BATCH_TEMPLATE           1051
#define IDC_BATCH_MANAGE_TEMPLATES   1020
#define IDC_BATCH_LUM                1091
#define IDC_BATCH_LUMX               1092
#define IDC_BATCH_ADD                1021
#define IDC_BATCH_LIST               1050
#define IDC_BATCH_REMOVE             1022
#define IDC_BATCH_REMOVE_ALL         1023
#define IDC_BATCH_START              1073
#define IDC_BATCH_WATCH              1094

#endif
