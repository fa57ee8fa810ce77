// A one-document book for the content parser's tests: the document (and
// any sheets or other entries) written into an archive, a package model
// that lists it, the built-in sheet read first unless a test leaves it out.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_fixture.h"
#include "content_parser.h"
#include "default_style_sheet.h"
#include "style_sheet_parser.h"
#include "style_tables_lifetime.h"
#include "tag_actions.h"
#include "text_convert.h"

namespace contenttest {

constexpr const wchar_t* kDocPath = L"OEBPS/Text/c.html";

// An XHTML document with the given head and body content.
inline std::string Html(const std::string& head, const std::string& body) {
  return "<?xml version='1.0' encoding='utf-8'?><html xmlns='http://www.w3.org/1999/xhtml'><head>" + head +
         "</head><body>" + body + "</body></html>";
}

inline std::wstring Wide(const std::string& utf8) {
  wchar_t* out = nullptr;
  int n = Utf8ToWide(utf8.c_str(), static_cast<int>(utf8.size()), &out);
  std::wstring w = n > 0 ? std::wstring(out, static_cast<size_t>(n)) : std::wstring();
  delete[] out;
  return w;
}

class ContentBook {
 public:
  struct Entry {
    std::string name;
    std::string data;
  };

  // withDefaultSheet false: no built-in rules, ids counted from `firstId`.
  explicit ContentBook(bool withDefaultSheet = true, int32_t firstId = 1) {
    book_.fallbackId = firstId - 1;
    if (withDefaultSheet) {
      CWideString sheet;
      LoadDefaultStyleSheet(&sheet);
      CBLPageStyleParser* css = new CBLPageStyleParser();
      css->ParseText(&book_, &sheet, CWideString(L"@DefaultCSS"), 0);
      css->DeletingDestructor();
    }
    parser_.reset(new CBLBookPageParser());
  }

  // Opens an archive of the entries; each entry is also listed in the
  // manifest (kind 0), the first one as the spine document.
  int Open(const std::vector<Entry>& entries) {
    std::vector<ziptest::ZipEntry> zip;
    for (const Entry& e : entries) {
      ziptest::ZipEntry z;
      z.name = e.name;
      z.data = e.data;
      z.method = 8;
      zip.push_back(z);
      AddItem(Wide(e.name));
    }
    return archive_.Open(zip);
  }

  ManifestItem* AddItem(const std::wstring& href) {
    auto found = book_.pathMap.find(CWideString(href.c_str()));
    if (found != book_.pathMap.end()) return found->second;
    auto* item = new ManifestItem();
    item->href = href.c_str();
    book_.pathMap.emplace(item->href, item);
    return item;
  }

  SpineRecord* Record(const std::wstring& href) {
    CWideString key(href.c_str());
    auto found = book_.spineMap.find(key);
    if (found != book_.spineMap.end()) return found->second;
    auto* record = new SpineRecord();
    record->item = AddItem(href);
    book_.spineMap.emplace(key, record);
    book_.spine.push_back(record);
    return record;
  }

  int Parse(const std::wstring& path = kDocPath) {
    return ParseContentDocument(archive_.Container(), CWideString(path.c_str()), Record(path), &book_,
                                parser_.get());
  }

  // Writes the document alone into the archive and parses it.
  int ParseDocument(const std::string& xhtml, std::vector<Entry> more = {}) {
    more.insert(more.begin(), Entry{"OEBPS/Text/c.html", xhtml});
    int r = Open(more);
    if (r != 0) return -1000 - r;
    return Parse();
  }

  const DocumentStructure* Structure(const std::wstring& path = kDocPath) {
    return Record(path)->structure;
  }
  std::wstring Dump(bool styleIds = false, const std::wstring& path = kDocPath) {
    const DocumentStructure* s = Structure(path);
    return s ? DumpDocumentStructure(*s, styleIds) : L"(none)";
  }
  const StructureItem* Item(size_t i, const std::wstring& path = kDocPath) {
    const DocumentStructure* s = Structure(path);
    return s && i < s->items.size() ? s->items[i] : nullptr;
  }
  // The computed style of an item.
  const __BLSTYLE* StyleOf(const StructureItem* item) {
    if (!item) return nullptr;
    auto found = book_.styleTables.computedById.find(item->styleId);
    return found == book_.styleTables.computedById.end() ? nullptr : found->second;
  }

  BLStyledPackage& Book() { return book_; }
  CBLBookPageParser* Parser() { return parser_.get(); }
  COCFContainer* Container() { return archive_.Container(); }

 private:
  ziptest::ArchiveFixture archive_;
  BLStyledPackage book_;
  BLXMLParserPtr<CBLBookPageParser> parser_;
};

class ContentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartStyleTables(AssignTagActions)); }
  static void TearDownTestSuite() { StopStyleTables(); }
};

}  // namespace contenttest
