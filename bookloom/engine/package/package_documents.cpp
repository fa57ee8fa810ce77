/*
 * Runs each package document through its reader over one archive entry. A shared helper opens the
 * entry, parses it, closes the stream and releases the entry, folding failures into 7209 or 7213.
 * Each wrapper then reads what the reader gathered and calls ResetState before returning.
 */
#include "package_documents.h"

namespace {

// Opens, parses and closes one document entry: 0, 7209 or 7213.
int ParseEntry(COCFContainer* container, const CWideString& path, CBLXMLParser* reader) {
  IQorStream* stream = nullptr;
  // A failed open and a null stream both give 7209, and no CloseEntry follows.
  if (container->OpenEntry(path, &stream) != QOR_OK || !stream) return BL_E_DOC_OPEN;
  int r = reader->Parse(stream);
  // The stream is closed first, because CloseEntry destroys it.
  stream->Close();
  container->CloseEntry(path);
  return r == QOR_OK ? static_cast<int>(QOR_OK) : static_cast<int>(BL_E_DOC_PARSE);
}

}  // namespace

int ParseContainerDocument(const CWideString& path, std::vector<CWideString>* paths,
                           COCFContainer* container, CBLRootParser* reader) {
  if (!container || !reader || !paths || path.IsEmpty()) return BL_E_DOC_ARGS;
  reader->Begin(paths);
  int r = ParseEntry(container, path, reader);
  // The result is taken before ResetState is called on the reader.
  bool found = reader->FoundRootFile();
  reader->ResetState();
  if (r != QOR_OK) return r;
  return found ? QOR_OK : QOR_E_FAIL;
}

int ParseOPFDocument(BLPackage* book, CBLOPFParser* reader, COCFContainer* container,
                     const CWideString& path) {
  if (!container || !book || !reader || path.IsEmpty()) return BL_E_DOC_ARGS;
  reader->Begin(book, path);
  int r = ParseEntry(container, path, reader);
  // Flushing runs even after a failed parse, so metadata read before the failure still reaches the
  // book.
  reader->FlushText();
  if (r == QOR_OK) {
    // The cover meta id is resolved only now, when the whole manifest is in idMap; a metadataCover
    // set earlier is kept.
    if (!reader->CoverId().IsEmpty() && !book->metadataCover) {
      auto it = book->idMap.find(reader->CoverId());
      if (it != book->idMap.end()) book->metadataCover = it->second;
    }
    if (!reader->SpineSeen()) r = BL_E_NO_SPINE;
  }
  reader->ResetState();
  return r;
}

int ParseNCXDocument(BLPackage* book, const CWideString& path, COCFContainer* container,
                     CBLNCXParser* reader) {
  if (!container || !book || !reader || path.IsEmpty()) return BL_E_DOC_ARGS;
  // The old outline is freed before parsing, so it stays empty when the parse fails.
  DestroyNavPoints(&book->outlineRoots);
  reader->Begin(book, path);
  int r = ParseEntry(container, path, reader);
  bool seen = reader->NavMapSeen();
  reader->ResetState();
  if (r != QOR_OK) return r;
  return seen ? QOR_OK : QOR_E_FAIL;
}
