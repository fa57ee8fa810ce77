// String-table ids of the resource library used by the core.
#pragma once

constexpr unsigned kIdsStandardTemplate = 241;  // display name of the standard parameter template
constexpr unsigned kIdsAppTitle = 261;          // application title
constexpr unsigned kIdsLumxTemplate = 326;      // default packaged-e-book template
