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

#endif
