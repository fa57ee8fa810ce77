/*
 * Runs the engine's readers over the W3C EPUB test publications kept beside the sources. Each
 * folder or file whose name has a hyphen is zipped or opened as archive bytes. Then the container
 * document, the first package document and, when present, a navigation item are parsed in that
 * order into a BLStyledPackage. Every test skips when the suite folder is missing. One test checks
 * that every publication opens, one checks the findings for chosen publications, and one parses
 * every spine document with the style tables started.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_fixture.h"
#include "content_parser.h"
#include "package_documents.h"
#include "style_tables_lifetime.h"
#include "tag_actions.h"

using ziptest::ArchiveFixture;

namespace {

// Builds a backslash path relative to the source folder; every suite path is built from it.
std::wstring SuiteDir() { return testsupport::SourceDir() + L"..\\shared\\testdata\\epub-w3c\\"; }

// Lists every entry of the suite folder, files and folders alike, keeping names that contain a
// hyphen. An unreadable folder gives an empty list, which the skip macro treats as a missing
// suite.
std::vector<std::wstring> Publications() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((SuiteDir() + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = data.cFileName;
    if (name != L"." && name != L".." && name.find(L'-') != std::wstring::npos) names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

// One publication zipped and read as the book reads it.
struct Book {
  ArchiveFixture archive;
  BLStyledPackage model;
  // Each result stays -1 when its step never ran, so a test can tell a step that was never reached
  // from one that failed.
  int containerResult = -1;
  int opfResult = -1;
  int navResult = -1;
  std::vector<CWideString> rootFiles;

  // A directory is zipped from its files, and anything else is read as archive bytes. If opening
  // fails, the constructor returns early with all three results still -1.
  explicit Book(const std::wstring& name) {
    std::wstring path = SuiteDir() + name;
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      if (archive.Open(ziptest::EntriesOfFolder(path)) != 0) return;
    } else if (archive.OpenBytes(testsupport::ReadFileBytes(path)) != 0) {
      return;
    }
    BLXMLParserPtr<CBLRootParser> root(new CBLRootParser);
    containerResult = ParseContainerDocument(CWideString(L"META-INF/container.xml"), &rootFiles,
                                             archive.Container(), root.get());
    if (containerResult != 0) return;
    BLXMLParserPtr<CBLOPFParser> opf(new CBLOPFParser);
    // Only the first root file the container lists is read.
    opfResult = ParseOPFDocument(&model, opf.get(), archive.Container(), rootFiles[0]);
    // The suite's books carry navigation documents of the newer kind; read
    // the toc item when there is one, else the manifest's "nav" item.
    ManifestItem* nav = model.navigationItem;
    if (!nav) {
      auto it = model.idMap.find(CWideString(L"nav"));
      if (it != model.idMap.end()) nav = it->second;
    }
    if (nav) {
      BLXMLParserPtr<CBLNCXParser> ncx(new CBLNCXParser);
      navResult = ParseNCXDocument(&model, nav->href, archive.Container(), ncx.get());
    }
  }

  std::wstring SpineHref(size_t i) const { return model.spine[i]->item->href.GetText(); }
  // Gives an empty string for slots beyond the metadata vector, so missing metadata compares as
  // empty.
  std::wstring Slot(int slot) const {
    return model.metadata.size() > static_cast<size_t>(slot) ? model.metadata[static_cast<size_t>(slot)].GetText()
                                                             : L"";
  }
};

// Expands to an if statement used at the top of a test; it scans the folder again on each
// expansion.
#define SKIP_WITHOUT_SUITE()                                                          \
  if (Publications().empty()) GTEST_SKIP() << "test publications not found under " \
                                           << testsupport::Narrow(SuiteDir())

TEST(W3CBooks, EveryPublicationOpensAndReads) {
  SKIP_WITHOUT_SUITE();
  for (const std::wstring& name : Publications()) {
    Book book(name);
    SCOPED_TRACE(testsupport::Narrow(name));
    if (name == L"ocf-zip-mult.z01") {
      // A split archive part: no local header at its start.
      EXPECT_EQ(0u, book.archive.Container()->EntryCount());
      EXPECT_EQ(BL_E_DOC_OPEN, book.containerResult);
      continue;
    }
    EXPECT_EQ(0, book.containerResult);
    EXPECT_EQ(0, book.opfResult);
    EXPECT_FALSE(book.model.spine.empty());
    EXPECT_FALSE(book.Slot(BL_META_TITLE).empty());
    // XHTML navigation documents have no navMap.
    if (book.navResult != -1) {
      // A navigation read that ran on these books reports 1.
      EXPECT_EQ(1, book.navResult);
    }
    // Every spine record must point at a manifest item whose href names an entry the archive
    // actually holds.
    for (const SpineRecord* r : book.model.spine) {
      ASSERT_NE(nullptr, r->item);
      EXPECT_NE(nullptr, book.archive.Container()->FindEntry(r->item->href)) << testsupport::Narrow(r->item->href.GetText());
    }
  }
}

TEST(W3CBooks, WhatTheReadersFind) {
  SKIP_WITHOUT_SUITE();
  {
    // Spine order follows the package's itemrefs, which here run in reverse order of the file
    // names.
    Book b(L"pkg-spine-order");
    ASSERT_EQ(0, b.opfResult);
    ASSERT_EQ(4u, b.model.spine.size());
    EXPECT_EQ(L"EPUB/d-content_001.xhtml", b.SpineHref(0));
    EXPECT_EQ(L"EPUB/c-content_002.xhtml", b.SpineHref(1));
    EXPECT_EQ(L"EPUB/b-content_003.xhtml", b.SpineHref(2));
    EXPECT_EQ(L"EPUB/a-content_004.xhtml", b.SpineHref(3));
  }
  {
    // A repeated itemref gives four spine slots but only two map entries. Slots 1 and 3 hold the
    // same record, whose item carries spinePosition 4.
    Book b(L"pkg-spine-duplicate-item-ui");
    ASSERT_EQ(0, b.opfResult);
    ASSERT_EQ(4u, b.model.spine.size());
    EXPECT_EQ(2u, b.model.spineMap.size());
    EXPECT_EQ(b.model.spine[1], b.model.spine[3]);
    EXPECT_EQ(4, b.model.spine[3]->item->spinePosition);
  }
  {
    Book b(L"pkg-manifest-unknown");
    ASSERT_EQ(0, b.opfResult);
    EXPECT_EQ(2u, b.model.pathMap.size());
    EXPECT_EQ(1u, b.model.spine.size());
  }
  {
    Book b(L"pkg-title-order");
    ASSERT_EQ(0, b.opfResult);
    // The title slot must begin with the first title directly followed by the next, with no
    // separator, like the creators below.
    EXPECT_EQ(0u, b.Slot(BL_META_TITLE).find(L"pkg-title-orderThis title must not display first"));
  }
  {
    Book b(L"pkg-creator-order");
    ASSERT_EQ(0, b.opfResult);
    // Creators are joined without separators, and none lands in the author slot.
    EXPECT_EQ(L"Dave CramerWendy ReidDan LazinIvan HermanBrady Duga", b.Slot(BL_META_CREATOR));
    EXPECT_EQ(L"", b.Slot(BL_META_AUTHOR));
  }
  {
    // Of three root files only the first, FOO/BAR/package.opf, is read, so the spine comes from
    // it.
    Book b(L"ocf-package_multiple");
    ASSERT_EQ(0, b.containerResult);
    ASSERT_EQ(3u, b.rootFiles.size());
    EXPECT_STREQ(L"FOO/BAR/package.opf", b.rootFiles[0].GetText());
    EXPECT_EQ(L"FOO/BAR/content_001.xhtml", b.SpineHref(0));
  }
}

// Every content document of the spine parses: XHTML ones cleanly, SVG
// ones (no head, no body) with 7225.
TEST(W3CBooks, EveryContentDocumentParses) {
  SKIP_WITHOUT_SUITE();
  // The style tables must be started with the tag actions before any content parse and are stopped
  // at the end. One parser serves every document of a publication.
  ASSERT_TRUE(StartStyleTables(AssignTagActions));
  size_t parsed = 0;
  for (const std::wstring& name : Publications()) {
    Book book(name);
    if (book.opfResult != 0) continue;
    SCOPED_TRACE(testsupport::Narrow(name));
    BLXMLParserPtr<CBLBookPageParser> parser(new CBLBookPageParser);
    for (auto& entry : book.model.spineMap) {
      SpineRecord* r = entry.second;
      const CWideString& href = r->item->href;
      // Spine items whose files are missing from the archive are skipped and not counted.
      if (!book.archive.Container()->FindEntry(href)) continue;
      std::wstring path = href.GetText();
      // Paths ending in .svg must give BL_E_CONTENT_NO_BODY; every other document must parse with
      // 0.
      bool svg = path.size() > 4 && path.compare(path.size() - 4, 4, L".svg") == 0;
      int result = ParseContentDocument(book.archive.Container(), href, r, &book.model, parser.get());
      EXPECT_EQ(svg ? BL_E_CONTENT_NO_BODY : 0, result) << testsupport::Narrow(path);
      ++parsed;
    }
  }
  // More than 50 parsed documents guards against a suite that was found but yielded almost
  // nothing.
  EXPECT_GT(parsed, 50u);
  StopStyleTables();
}

}  // namespace
