// The job monitor page (monitor.rc).
// Included by the resource scripts of both resource libraries and by the
// code and tests: plain defines only, so that the resource compiler reads it.
#ifndef TAVIK_MONITOR_PAGE_RES_H
#define TAVIK_MONITOR_PAGE_RES_H

#define IDD_MONITOR_PAGE             242

// Context menu of the queue list
#define IDR_QUEUE_MENU               251
#define IDM_QUEUE_OPEN               32796
#define IDM_QUEUE_PAUSE              32843
#define IDM_QUEUE_REMOVE             32798
#define IDM_QUEUE_CLEAR              32800
#define IDM_QUEUE_SHOW_RESULT        32839
#define IDM_QUEUE_SHOW_SOURCE        32840

// Controls
#define IDC_QUEUE_LIST               1024
#define IDC_QUEUE_PROGRESS           1055
#define IDC_QUEUE_LOG                1054
#define IDC_QUEUE_PAGE_TEXT          1060
#define IDC_QUEUE_REMAINING_TEXT     1062
#define IDC_QUEUE_SUMMARY            1057
#define IDC_QUEUE_CAPTION            1059
#define IDC_QUEUE_PAUSE              1086
#define IDC_QUEUE_RESUME             1087
#define IDC_QUEUE_OPEN               1020
#define IDC_QUEUE_FRAME1             1056
#define IDC_QUEUE_FRAME2             1061

// Output drop-down the list opens
#define IDC_QUEUE_OUTPUT_CHOOSER     3001
#define IDS_COLUMN_FILE              189
#define IDS_COLUMN_DATE              192
#define IDS_COLUMN_TIME              220
#define IDS_COLUMN_STATE             226
#define IDS_RESULT_MISSING           193
#define IDS_QUEUE_SUMMARY            194
#define IDS_PAGES_DONE               207
#define IDS_PAGES_OF_TOTAL           221
#define IDS_REMAINING_HOURS          208
#define IDS_REMAINING_MINUTES        209
#define IDS_REMAINING_SECONDS        210
#define IDS_PAUSED                   227
#define IDS_FAILED                   228
#define IDS_LOG_PATH                 296
#define IDS_LOG_HEADER               302

#endif
