/*
 * Hands every exception the filter receives to CrashReportFilter and returns its verdict.
 */
#include "CrashFilter.h"

#include "CrashReport.h"

LONG WINAPI ZelvoTavikCrashFilter(EXCEPTION_POINTERS* exception) { return CrashReportFilter(exception); }
