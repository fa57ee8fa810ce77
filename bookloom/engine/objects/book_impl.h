// CBLBookImpl: the opened package of a book with its style tables, its
// readers and the loading of its documents.
#pragma once

#include <cstdint>

#include "bookloom_host.h"
#include "package_records.h"
#include "rule_table.h"
#include "wide_string.h"

class CBLBookPageParser;
class CBLPageStyleParser;

// Owns what BLPackage and BLStyledPackage own, and its two readers.
class CBLBookImpl : public BLStyledPackage {
 public:
  CBLBookImpl() = default;
  // The implementation an opening book makes: its archive container for
  // the temporary folder, its content parser and its style-sheet reader
  // (each left null when it cannot be made).
  CBLBookImpl(const CWideString& path, const wchar_t* tempFolder, CBLIDGenerator* counter);
  ~CBLBookImpl();
  CBLBookImpl(const CBLBookImpl&) = delete;
  CBLBookImpl& operator=(const CBLBookImpl&) = delete;

  // The bytes of one archive entry (the caller owns them), or null.
  __BLRAWDATA* ReadResource(const wchar_t* path);

  // Opens the archive and reads container.xml, the package document, the
  // navigation document and the built-in style sheet. 0 when open (also
  // when called again); a failure is kept and answered as 7202 later.
  int32_t OpenPackage();
  // Reads the navigation document into the outline roots; on failure the
  // roots are emptied and the outline falls back to the guide.
  int32_t LoadNavigation();
  // Loads every spine record not loaded yet; each keeps its load status.
  void LoadSpineDocuments();
  // Parses one content document, then the frame documents it queued.
  int32_t LoadDocument(SpineRecord* record);

  CBLBookPageParser* contentParser = nullptr;  // owned
  CBLPageStyleParser* styleParser = nullptr;   // owned
};
