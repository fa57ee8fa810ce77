// Texts that the convert, merge, split and batch pages share: open filters,
// dialog titles and the checks of a submitted job (convert.rc and merge.rc).
// Included by the resource scripts of both resource libraries and by the
// code and tests: plain defines only, so that the resource compiler reads it.
#ifndef TAVIK_INPUT_PAGES_RES_H
#define TAVIK_INPUT_PAGES_RES_H

// Open filters
#define IDS_ALL_SUPPORTED            153
#define IDS_ALL_PRINTED              155
#define IDS_IMAGE_FILES              178
#define IDS_ALL_FILES                179
#define IDS_COVER_FILTER             180
#define IDS_COVER_FILTER_OLDER       380
#define IDS_MERGE_DOCUMENTS          181
#define IDS_COVER_WORD               182
#define IDS_COVER_WORD_OLDER         183

// List columns
#define IDS_FILE_NAME                184
#define IDS_FIRST_PAGE               185
#define IDS_LAST_PAGE                186

// Dialog titles
#define IDS_MERGE_DOCUMENT           252
#define IDS_ATTACHMENTS_TITLE        253

// Checks of a submitted job
#define IDS_SUBMIT_FAILED            160
#define IDS_COVER                    249
#define IDS_NOT_SUPPORTED            250
#define IDS_PATH_TOO_LONG            251
#define IDS_NO_MEMORY                254
#define IDS_NOT_FOUND                278
#define IDS_NO_SOURCE                281
#define IDS_NO_OUTPUT                282
#define IDS_NO_FOLDER                283
#define IDS_OUTPUT_IS_SOURCE         285
#define IDS_OVERWRITE                286
#define IDS_TEMPLATE_MISSING         287
#define IDS_OUTPUT_IS_ATTACHMENT     288
#define IDS_DUPLICATE_ATTACHMENT     321
#define IDS_INVALID_NAME             323
#define IDS_TYPE_MISMATCH            334
#define IDS_MERGE_IS_OUTPUT          335
#define IDS_TOO_LONG                 32823

#endif
