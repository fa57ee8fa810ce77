// Content parser throughput against expat alone on the same bytes; see
// README.md.
#include <windows.h>

#include <expat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content_parser.h"
#include "default_style_sheet.h"
#include "style_sheet_parser.h"
#include "style_tables_lifetime.h"
#include "tag_actions.h"
#include "zip_writer.h"

namespace {

// Builds 100 generated chapters of about 50 KB of XHTML each, plus a style sheet, into a zip file
// in the temp folder, and opens that file as a container. Each round first times expat with empty
// handlers over the in-memory chapters, then times ParseBook over the same chapters read back
// through the container. The best time of each kind is kept over all rounds. Style tables must be
// started before any parsing and are stopped only after the container is gone.
constexpr int kChapters = 100;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string ChapterName(int i) { return "OEBPS/Text/ch" + std::to_string(i) + ".xhtml"; }

// About 50 KB of prose.
std::string Chapter(int n) {
  static const char* const kWords[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing",
                                       "elit", "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore"};
  unsigned seed = 77u + static_cast<unsigned>(n);
  // A linear congruential step seeded by the chapter number, so each chapter's text is the same on
  // every run; the low 16 bits are shifted out.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  auto sentence = [&](std::string* out) {
    int words = 8 + static_cast<int>(next() % 12);
    for (int w = 0; w < words; ++w) {
      const char* word = kWords[next() % 15];
      // Values 0 and 1 out of 20 wrap roughly one word in ten in em or strong.
      unsigned kind = next() % 20;
      if (kind == 0) *out += std::string("<em>") + word + "</em>";
      else if (kind == 1) *out += std::string("<strong>") + word + "</strong>";
      else *out += word;
      *out += w + 1 < words ? " " : ". ";
    }
  };
  std::string doc = "<?xml version='1.0' encoding='utf-8'?>\n<html xmlns='http://www.w3.org/1999/xhtml'><head>"
                    "<title>Chapter " + std::to_string(n) + "</title>"
                    "<link rel='stylesheet' type='text/css' href='../Styles/book.css'/></head>\n<body>\n"
                    "<h1 class='chapter'>Chapter " + std::to_string(n) + "</h1>\n";
  // Stops at the first check past 50000 bytes, so a chapter can overshoot by one list and one
  // five-sentence paragraph.
  while (doc.size() < 50000) {
    if (next() % 8 == 0) doc += "<h2>Section</h2>\n";
    if (next() % 6 == 0) {
      doc += "<ul>\n";
      for (int i = 0; i < 4; ++i) {
        doc += "  <li>";
        sentence(&doc);
        doc += "</li>\n";
      }
      doc += "</ul>\n";
    }
    doc += "<p class='text'>";
    for (int s = 0; s < 5; ++s) sentence(&doc);
    doc += "</p>\n";
  }
  return doc + "</body></html>\n";
}

// Stored at OEBPS/Styles/book.css, which is where each chapter's link of ../Styles/book.css points
// from OEBPS/Text.
const char* kSheet =
    "body { margin: 0 5%; font-family: serif }\n"
    "h1.chapter { font-size: 2em; text-align: center; page-break-before: always }\n"
    "h2 { font-size: 1.4em; margin: 1em 0 0.5em }\n"
    "p.text { text-indent: 1.5em; margin: 0; line-height: 1.3 }\n"
    "ul li { margin-left: 2em } em { font-style: italic } strong { font-weight: bold }\n";

void XMLCALL NoStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL NoEnd(void*, const XML_Char*) {}
void XMLCALL NoText(void*, const XML_Char*, int) {}

bool ExpatOnly(const std::vector<std::string>& chapters) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) return false;
  bool ok = true;
  for (const std::string& c : chapters) {
    // One parser is reused for every chapter; the handlers are set again because XML_ParserReset
    // clears them.
    XML_ParserReset(parser, nullptr);
    XML_SetElementHandler(parser, NoStart, NoEnd);
    XML_SetCharacterDataHandler(parser, NoText);
    // The same 1024-byte pieces the reader hands over.
    for (size_t at = 0; at < c.size() && ok; at += 1024) {
      size_t n = c.size() - at < 1024 ? c.size() - at : 1024;
      // Once a piece fails, ok stays false and every remaining piece and chapter is skipped.
      ok = XML_Parse(parser, c.data() + at, static_cast<int>(n), XML_FALSE) == XML_STATUS_OK;
    }
  }
  XML_ParserFree(parser);
  return ok;
}

// Parses every chapter into its structure; the number of items, or -1.
long long ParseBook(COCFContainer* container) {
  BLStyledPackage book;
  CWideString sheet;
  LoadDefaultStyleSheet(&sheet);
  CBLPageStyleParser* css = new CBLPageStyleParser();
  css->ParseText(&book, &sheet, CWideString(L"@DefaultCSS"), 0);
  css->DeletingDestructor();
  std::vector<SpineRecord> records(kChapters);
  std::vector<ManifestItem> items(kChapters);
  BLXMLParserPtr<CBLBookPageParser> parser(new CBLBookPageParser());
  long long count = 0;
  for (int i = 0; i < kChapters; ++i) {
    std::string name = ChapterName(i);
    // Chapter names are ASCII, so widening each char gives the same href.
    items[i].href = std::wstring(name.begin(), name.end()).c_str();
    records[i].item = &items[i];
    // Returns -1 at the first chapter that fails, with no further chapters parsed.
    if (ParseContentDocument(container, items[i].href, &records[i], &book, parser.get()) != 0) return -1;
    count += static_cast<long long>(records[i].structure->items.size());
  }
  // Structures are freed only after all counts are taken.
  for (SpineRecord& r : records) DestroyDocumentStructure(r.structure);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  // A missing argument gives 3 rounds; a non-numeric or non-positive one gives 1.
  int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  if (rounds < 1) rounds = 1;
  // Exit code 2 marks setup failures, 3 an expat failure and 1 a content parser failure.
  if (!StartStyleTables(AssignTagActions)) return 2;
  std::vector<std::string> chapters;
  std::vector<ziptest::ZipEntry> entries;
  size_t total = 0;
  for (int i = 0; i < kChapters; ++i) {
    chapters.push_back(Chapter(i));
    total += chapters.back().size();
    entries.push_back({ChapterName(i), chapters.back()});
  }
  entries.push_back({"OEBPS/Styles/book.css", kSheet});
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  std::wstring path = std::wstring(folder) + L"bench_content.epub";
  std::string zip = ziptest::BuildZip(entries);
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f || std::fwrite(zip.data(), 1, zip.size(), f) != zip.size()) return 2;
  std::fclose(f);
  OCFContainerPtr container(new COCFContainer(nullptr, 0));
  if (container->Open(path.c_str()) != 0) return 2;

  // Both start far above any real time, so the first round always replaces them.
  double best = 1e9, baseline = 1e9;
  long long itemCount = 0;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    if (!ExpatOnly(chapters)) return 3;
    auto t1 = std::chrono::steady_clock::now();
    itemCount = ParseBook(container.get());
    auto t2 = std::chrono::steady_clock::now();
    if (itemCount < 0) {
      std::printf("a chapter failed to parse\n");
      return 1;
    }
    baseline = std::min(baseline, Seconds(t1 - t0));
    best = std::min(best, Seconds(t2 - t1));
  }
  // The container is released before the file is deleted, so the file is not removed while the
  // container may still use it.
  container.reset();
  DeleteFileW(path.c_str());
  StopStyleTables();
  std::printf("book %.2f MB, %lld items\n", total / 1048576.0, itemCount);
  // Ratio example: 0.5 s for expat and 1.6 s for the content parser print as 3.20.
  std::printf("expat alone %.3f s, content parser %.3f s, ratio %.2f (goal <= 4)\n", baseline, best, best / baseline);
  return 0;
}
