// A stable text dump of a laid-out book: metadata, outline, pages with
// their items, resources and the style table. Null records the library
// may hand out are written as "(null)"; link paths are written as text.
#pragma once

#include <string>

#include "bookloom_host.h"

std::wstring DumpBook(IBLBook* book);
