// Resources of the main resource script (LexpackEN.rc / LexpackZH.rc)
// that several windows use.
// Included by the resource scripts of both resource libraries and by the
// code and tests: plain defines only, so that the resource compiler reads it.
#ifndef TAVIK_COMMON_RES_H
#define TAVIK_COMMON_RES_H

// Text prompt
#define IDD_PROMPT                   288
#define IDC_PROMPT_TEXT              1079
#define IDC_PROMPT_SAME_FOR_ALL               1078
#define IDC_PROMPT_OVERWRITE         1075
#define IDC_PROMPT_SKIP              1076
#define IDC_PROMPT_RENAME            1077

// Reset-font dialog
#define IDD_RESET_FONT               250
#define IDC_RESET_FONT_FOLDER        1023
#define IDC_RESET_FONT_BROWSE        1021
#define IDC_RESET_FONT_OK            1018
#define IDC_RESET_FONT_HELP          1020

// Save-job dialog
#define IDD_SAVE_JOB                 11049
#define IDC_SAVE_JOB_QUESTION        11182
#define IDC_SAVE_JOB_ANSWERS         11183
#define IDC_SAVE_JOB_REMEMBER        11028

#define IDS_TEXT_FILES               173

// Open-filter label after a type word
#define IDS_FILES                    174
#define IDS_ALREADY_EXISTS           204
#define IDS_CHOOSE_FONT_FOLDER       205

// Display name of the standard template
#define IDS_STANDARD_TEMPLATE        241

// Caption of warnings
#define IDS_WARNING                  255
#define IDS_JOB_NOT_SAVED            320
#define IDS_APP_TITLE                261

// Per-job log lines
#define IDS_JOB_LOG_SOURCE           270
#define IDS_JOB_LOG_OUTPUT           271
#define IDS_JOB_LOG_MESSAGES         272

// A folder that takes no files
#define IDS_CANNOT_WRITE             284
#define IDS_FOLDER_MISSING           291
#define IDS_WARNING_PREFIX           297
#define IDS_ERROR_PREFIX             298
#define IDS_JOB_LOG_END              301

// Template kinds of packaged e-books, by packaged type
#define IDS_LUMX_TEMPLATE            326
#define IDS_LUMX_TEMPLATE_TYPE3      328
#define IDS_LUMX_TEMPLATE_TYPE4      333
#define IDS_KEPT_JOBS_QUESTION       1024
#define IDS_KEPT_JOBS_ANSWERS        1025

#endif
