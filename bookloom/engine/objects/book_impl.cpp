// The opened package of a book: opening it and loading its documents.
#include "book_impl.h"

#include <new>
#include <set>

#include "bookloom_host.h"
#include "content_parser.h"
#include "default_style_sheet.h"
#include "library_state.h"
#include "package_documents.h"
#include "style_sheet_parser.h"

CBLBookImpl::CBLBookImpl(const CWideString& path, const wchar_t* tempFolder, CBLIDGenerator* counter) {
  idCounter = counter;
  epubPath = path;
  try {
    container.reset(new COCFContainer(tempFolder, 0));
  } catch (const std::bad_alloc&) {
    container.reset();
  }
  contentParser = new (std::nothrow) CBLBookPageParser();
  styleParser = new (std::nothrow) CBLPageStyleParser();
}

CBLBookImpl::~CBLBookImpl() {
  // The readers and the archive go before the records they fed.
  container.reset();
  if (contentParser) contentParser->DeletingDestructor();
  contentParser = nullptr;
  if (styleParser) styleParser->DeletingDestructor();
  styleParser = nullptr;
}

int32_t CBLBookImpl::OpenPackage() {
  if (TableState() != 1) return packageState = BL_E_NO_TABLES;
  if (packageState == 0) return 0;
  if (packageState != -1) return BL_E_PACKAGE_FAILED;
  if (!container) return packageState = BL_E_NO_CONTAINER;
  int32_t result = container->Open(epubPath.GetText());
  if (result != 0) return packageState = result;

  std::vector<CWideString> rootFiles;
  {
    BLXMLParserPtr<CBLRootParser> root(new (std::nothrow) CBLRootParser());
    if (!root) return packageState = BL_E_NO_MEMORY;
    result = ParseContainerDocument(CWideString(L"META-INF/container.xml"), &rootFiles, container.get(), root.get());
    if (result != 0) return packageState = result;
  }
  if (rootFiles.empty() || rootFiles[0].IsEmpty()) return packageState = BL_E_NO_ROOTFILE;
  {
    BLXMLParserPtr<CBLOPFParser> opf(new (std::nothrow) CBLOPFParser());
    if (!opf) return packageState = BL_E_NO_MEMORY;
    result = ParseOPFDocument(this, opf.get(), container.get(), rootFiles[0]);
    if (result != 0) return packageState = result;
  }
  if (navigationItem) LoadNavigation();

  CWideString sheet;
  LoadDefaultStyleSheet(&sheet);
  if (!sheet.IsEmpty() && styleParser) styleParser->ParseText(this, &sheet, CWideString(L"@DefaultCSS"), 0);
  packageState = 0;
  return 0;
}

int32_t CBLBookImpl::LoadNavigation() {
  int32_t result = BL_E_NO_MEMORY;
  BLXMLParserPtr<CBLNCXParser> reader(new (std::nothrow) CBLNCXParser());
  if (reader && navigationItem)
    result = ParseNCXDocument(this, navigationItem->href, container.get(), reader.get());
  if (result != 0) DestroyNavPoints(&outlineRoots);
  return result;
}

void CBLBookImpl::LoadSpineDocuments() {
  if (!contentParser || !styleParser) return;
  // Index loop: loading a document may add records to the spine map, never
  // to the spine vector, but the vector is read afresh each time anyway.
  for (size_t i = 0; i < spine.size(); ++i) {
    SpineRecord* record = spine[i];
    if (record && record->loadStatus == -1) LoadDocument(record);
  }
}

int32_t CBLBookImpl::LoadDocument(SpineRecord* record) {
  if (!record->item) return record->loadStatus = BL_E_NO_MANIFEST_ITEM;
  int32_t result = ParseContentDocument(container.get(), record->item->href, record, this, contentParser);
  if (result != 0) {
    record->loadStatus = result;
  } else {
    record->loadStatus = 0;
  }
  // Frame documents follow the document that names them, each once; the
  // ones they name join the end of the list. A record already loaded (or
  // the document itself) is not read again, so frames naming each other end.
  std::set<SpineRecord*> seen{record};
  for (size_t i = 0; i < frameDocuments.size(); ++i) {
    SpineRecord* frame = frameDocuments[i];
    if (!frame || !seen.insert(frame).second || frame->loadStatus != -1) continue;
    if (!frame->item) {
      frame->loadStatus = BL_E_NO_MANIFEST_ITEM;
      continue;
    }
    frame->loadStatus = ParseContentDocument(container.get(), frame->item->href, frame, this, contentParser);
  }
  frameDocuments.clear();
  return result;
}
