// Job files of queued documents: "<work folder>JobXML\<source file name>.xml",
// numbered "-1" to "-9999" when the name is taken.
#pragma once

#include "TavikString.h"

// The job-file folder "<work folder>JobXML\", created when missing. False when
// the work folder cannot be found.
bool GetJobFileFolder(CString& folder);

// The job-file path for `name` (a path or a bare file name) into `out` (260
// characters): the first of "<name>.xml", "<name>-1.xml", ... "<name>-9999.xml"
// that is not taken, counted from the number after the last one this process
// handed out for the name (from the start again when those run out), so n
// documents of one name stay linear. Empty when all are taken or the folder
// is unknown. The name is reserved for the caller, so no other call hands it
// out before the file exists: the caller writes the file (or gives up, which
// frees its number for the next call) and then calls ReleaseJobFileName.
void MakeJobFilePath(const wchar_t* name, wchar_t* out);
// Ends the reservation of a name MakeJobFilePath handed out; from then on the
// name counts while its file exists.
void ReleaseJobFileName(const wchar_t* path);

// 1 when a job file in the job-file folder has the same file stem as `source`
// (report.doc.xml and report.doc-1.xml both count for report.txt; stems are
// compared with case), else 0.
int JobFileExists(const wchar_t* source);

// JobFileExists(source) and MakeJobFilePath(source, out) together. Neither
// lists the folder on each call: the folder's names are kept in an index of
// this process (JobFileNames.cpp), so queuing n documents stays linear.
int ProbeJobFiles(const wchar_t* source, wchar_t* out);

// `name` with every character that has no form in the system code page
// replaced by "_", so the ANSI job-file path names the same file.
CString AnsiSafeFileName(const wchar_t* name);

// True when `path` lies below the work folder.
bool IsInWorkFolder(const wchar_t* path);
