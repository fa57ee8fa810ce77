// Reading the three package documents of a book. Each entry opens the
// document's archive entry, parses it with the given reader, closes the
// entry and leaves the reader reset, whatever the outcome.
//
// Results: 0; 1 (container document without a rootfile path, navigation
// document without navMap); 7206 a missing container, book, list or path;
// 7209 the entry cannot be opened; 7213 the document failed to parse;
// 7219 a package document without spine (what it held is still read).
#pragma once

#include <vector>

#include "ncx_parser.h"
#include "ocf_container.h"
#include "opf_parser.h"
#include "package_records.h"
#include "root_parser.h"
#include "wide_string.h"

// The book passes "META-INF/container.xml"; *paths receives every non-empty
// rootfile full-path in document order.
int ParseContainerDocument(const CWideString& path, std::vector<CWideString>* paths,
                           COCFContainer* container, CBLRootParser* reader);
int ParseOPFDocument(BLPackage* book, CBLOPFParser* reader, COCFContainer* container,
                     const CWideString& path);
// Clears the book's outline roots first.
int ParseNCXDocument(BLPackage* book, const CWideString& path, COCFContainer* container,
                     CBLNCXParser* reader);
