// The main window's menus (menus.rc).
// Included by the resource scripts of both resource libraries and by the
// code and tests: plain defines only, so that the resource compiler reads it.
#ifndef TAVIK_MAIN_MENUS_RES_H
#define TAVIK_MAIN_MENUS_RES_H

// Button 1003
#define IDR_JOBS_MENU                248

// Button 1004
#define IDR_SETTINGS_MENU            249

// Button 1005
#define IDR_HELP_MENU                293
#define IDM_OPEN_JOB                 32778
#define IDM_OPEN_LAST_JOB            32780
#define IDM_SAVE_JOB                 32779
#define IDM_TEMPLATES                32781
#define IDM_OUTPUT_FLAG              32789
#define IDM_BATCH_SETTINGS           32791
#define IDM_RESET_FONT               32787
#define IDM_UNUSED1                  32788
#define IDM_UNUSED2                  32790
#define IDM_OFFICE_ADDIN             32831
#define IDM_CHINESE                  32835
#define IDM_ENGLISH                  32836
#define IDM_WEB_PAGE                 32807
#define IDM_UPDATE                   32809
#define IDM_SUPPORT_MAIL             32829
#define IDM_ABOUT                    32808
#define IDS_JOB_FILTER               175
#define IDS_ADDIN_BOTH               195
#define IDS_ADDIN_MICROSOFT          196
#define IDS_ADDIN_KINGSOFT           197
#define IDS_ADDIN_FAILED             198
#define IDS_NO_OFFICE                199
#define IDS_NOT_A_JOB                289
#define IDS_BATCH_DIALOG_MISSING     292
#define IDS_LANGUAGE_QUESTION        342
#define IDS_OPEN_JOB_TITLE           57656
#define IDS_SAVE_JOB_TITLE           57657

#endif
