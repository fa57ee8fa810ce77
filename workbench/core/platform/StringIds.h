// String-table ids of the resource library used by the core.
#pragma once

constexpr unsigned kIdsTrayNotStarted = 130;        // the tray program could not be started
constexpr unsigned kIdsDayLogStop = 156;            // day log footer: the program stops
constexpr unsigned kIdsDayLogStart = 157;           // day log header: the program starts
constexpr unsigned kIdsStandardTemplate = 241;      // display name of the standard parameter template
constexpr unsigned kIdsWarningCaption = 255;        // caption of warnings
constexpr unsigned kIdsAppTitle = 261;              // application title
constexpr unsigned kIdsJobLogSource = 270;          // per-job log: before the source path
constexpr unsigned kIdsJobLogOutput = 271;          // per-job log: before the output path
constexpr unsigned kIdsJobLogMessages = 272;        // per-job log: heading of the messages
constexpr unsigned kIdsWarningPrefix = 297;         // per-job log: prefix of a warning line
constexpr unsigned kIdsErrorPrefix = 298;           // per-job log: prefix of an error line
constexpr unsigned kIdsFontWarning1 = 299;          // warning texts that concern fonts
constexpr unsigned kIdsFontWarning2 = 300;
constexpr unsigned kIdsJobLogEnd = 301;             // per-job log: before the footer line
constexpr unsigned kIdsEstimatorMissing = 316;      // the estimator library could not be loaded
constexpr unsigned kIdsLumxTemplate = 326;          // default packaged-e-book template
constexpr unsigned kIdsHours = 338;                 // elapsed-time units
constexpr unsigned kIdsMinutes = 339;
constexpr unsigned kIdsSeconds = 340;
constexpr unsigned kIdsDayLogTotals = 341;          // day log footer: successes, failures, run time
