// A stable text dump of a laid-out book: metadata, outline, pages with
// their items, resources and the style table. Null records the library
// may hand out are written as "(null)"; link paths are written as text.
#pragma once

#include <cstdio>

#include "bookloom_host.h"

// Writes the dump to `file` in UTF-8 as it reads the book, holding only a
// small buffer of it; false when a write failed.
bool DumpBook(IBLBook* book, std::FILE* file);
