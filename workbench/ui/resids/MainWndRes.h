// The main window (mainwnd.rc).
// Included by the resource scripts of both resource libraries and by the
// code and tests: plain defines only, so that the resource compiler reads it.
#ifndef TAVIK_MAIN_WND_RES_H
#define TAVIK_MAIN_WND_RES_H

#define IDD_MAIN_WINDOW              102
#define IDS_TITLE_SUFFIX             314

// The job runner ended with an error code (%d)
#define IDS_RUNNER_FAILED            158

// Controls
#define IDC_MAIN_MINIMIZE            1001
#define IDC_MAIN_CLOSE               1002
#define IDC_MAIN_JOBS                1003
#define IDC_MAIN_SETTINGS            1004
#define IDC_MAIN_HELP                1005

#endif
