// Page flow speed against the layout library alone, and tables against
// the same cell texts as paragraphs; see README.md.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "LythProcessor.h"
#include "content_parser.h"
#include "default_style_sheet.h"
#include "page_flow.h"
#include "style_sheet_parser.h"
#include "style_tables_lifetime.h"
#include "tag_actions.h"
#include "zip_writer.h"

namespace {

// These counts are not const because a second argument shrinks the book in main. There the table
// count stays a multiple of the document count, so MakeTables leaves no tables over.
int kChapters = 100;
const int kParagraphs = 90;
int kTables = 200;
const int kRows = 50, kColumns = 8;
int kTableDocuments = 20;
// A4 at 96 px per inch: 210 mm is about 793.7 px and 297 mm about 1122.5 px.
const double kPageWidth = 210 / 25.4 * 96, kPageHeight = 297 / 25.4 * 96;
const wchar_t kSerif[] = L"Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSerif.ttf";
const wchar_t kHei[] = L"Z:\\usr\\share\\fonts\\truetype\\wqy\\wqy-microhei.ttc";

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One fixed-seed generator feeds both the prose and the tables. The table texts therefore depend
// on how many draws the prose used, and changing the chapter count changes them.
uint32_t g_seed = 20240611;
uint32_t Next() { return g_seed = g_seed * 1664525u + 1013904223u; }

const char* const kWords[] = {
    "the", "of", "and", "a", "to", "in", "is", "you", "that", "it", "he", "was", "for", "on", "are", "as", "with",
    "his", "they", "at", "be", "this", "have", "from", "or", "one", "had", "by", "word", "but", "not", "what",
    "all", "were", "we", "when", "your", "can", "said", "there", "use", "an", "each", "which", "she", "do", "how",
    "their", "if", "will", "up", "other", "about", "out", "many", "then", "them", "these", "so", "some", "her",
    "would", "make", "like", "him", "into", "time", "has", "look", "two", "more", "write", "go", "see", "number",
    "no", "way", "could", "people", "my", "than", "first", "water", "been", "call", "who", "oil", "its", "now",
    "find", "long", "down", "day", "did", "get", "come", "made", "may", "part", "well-known", "paragraph,"};
const wchar_t kHanzi[] =
    L"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后"
    L"多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还";

// Each UTF-16 unit is encoded on its own into one to three bytes, which covers the ASCII words and
// CJK characters made here. For example, 0xE9 becomes 0xC3 0xA9.
std::string Utf8(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A paragraph of about `bytes` UTF-8 bytes.
std::wstring Prose(size_t bytes, bool chinese) {
  std::wstring text;
  if (chinese) {
    const size_t count = sizeof kHanzi / sizeof kHanzi[0] - 1;
    // Each character is reckoned as three bytes, so 200 bytes give 67 characters. The added marks
    // are not counted, so the text runs slightly over.
    for (size_t n = 0; n * 3 < bytes; ++n) {
      text += kHanzi[Next() % count];
      if (Next() % 12 == 0) text += L'\x3002';
    }
  } else {
    // Length in characters equals bytes for these ASCII words. The last word is kept whole, so the
    // text can pass bytes by up to one word.
    while (text.size() < bytes) {
      if (!text.empty()) text += L' ';
      const char* word = kWords[Next() % (sizeof kWords / sizeof kWords[0])];
      text.append(word, word + std::char_traits<char>::length(word));
    }
  }
  return text;
}

// Wraps a body in a minimal XHTML document declared as UTF-8; every chapter and table document
// takes this form in the zip.
std::string Document(const std::string& body) {
  return "<?xml version='1.0' encoding='utf-8'?>\n<html xmlns='http://www.w3.org/1999/xhtml'><head><title>t</title>"
         "</head><body>\n" + body + "</body></html>\n";
}

// Latin text in the serif face, Chinese in the CJK one.
class Fonts final : public IBLFontProvider {
 public:
  void Reserved0() override {}
  void Reserved1() override {}
  void OnNewPage(int32_t) override {}
  // Charset 134 selects the CJK face and every other charset the serif one. The same rule holds in
  // ChooseFont, which also names the face.
  const wchar_t* GetFontPath(const wchar_t*, int32_t charset) override { return charset == 134 ? kHei : kSerif; }
  void ChooseFont(FontChoice* answer, __BLFONTFACE**, int32_t, int32_t charset) override {
    *answer = FontChoice();
    answer->path = charset == 134 ? kHei : kSerif;
    answer->faceName = charset == 134 ? L"WenQuanYi Micro Hei" : L"DejaVu Serif";
  }
  // The books contain no pictures, so every image size is given as zero.
  void GetImageSize(__BLRAWDATA*, int32_t* width, int32_t* height) override { *width = *height = 0; }
};

// A parsed book whose documents are laid out again in each round.
struct Book {
  // The book data keeps a pointer to fonts, so a Book must stay at one address; main holds each
  // Book behind a unique_ptr.
  std::unique_ptr<BLBookData> book;
  std::unique_ptr<CBLResource> resources;
  // Holds one structure per document, in spine order. LayoutRound lays out the i-th structure with
  // spine index i + 1.
  std::vector<DocumentStructure*> structures;
  Fonts fonts;
};

// Writes the documents as a zip at path and opens it as the book's container. Then it parses the
// built-in sheet, and after it each document into a manifest item and spine record keyed by href.
// Resources are built last. Any failure returns false and leaves out partly filled.
bool OpenBook(const std::vector<std::string>& documents, const std::wstring& path, Book* out) {
  std::vector<ziptest::ZipEntry> entries;
  for (size_t i = 0; i < documents.size(); ++i)
    entries.push_back({"OEBPS/c" + std::to_string(i) + ".xhtml", documents[i]});
  // The container opens the book by path, so the zip is written to disk first.
  const std::string zip = ziptest::BuildZip(entries);
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f || std::fwrite(zip.data(), 1, zip.size(), f) != zip.size()) return false;
  std::fclose(f);
  out->book.reset(new BLBookData());
  BLBookData* book = out->book.get();
  // Elements 2 and 3 take the page width and height; elements 0 and 1 keep their constructed
  // values.
  book->pageRect[2] = kPageWidth;
  book->pageRect[3] = kPageHeight;
  book->fontProvider = &out->fonts;
  CBLBookImpl* impl = book->impl;
  impl->container.reset(new COCFContainer(nullptr, 0));
  if (impl->container->Open(path.c_str()) != 0) return false;
  CWideString sheet;
  LoadDefaultStyleSheet(&sheet);
  CBLPageStyleParser* css = new CBLPageStyleParser();
  // The sheet is parsed under the name @DefaultCSS, and its parser is freed at once.
  css->ParseText(impl, &sheet, CWideString(L"@DefaultCSS"), 0);
  css->DeletingDestructor();
  BLXMLParserPtr<CBLBookPageParser> parser(new CBLBookPageParser());
  for (const auto& entry : entries) {
    auto* item = new ManifestItem();
    // The href widens each byte of the zip name, which works here because the names are ASCII.
    item->href = std::wstring(entry.name.begin(), entry.name.end()).c_str();
    impl->pathMap.emplace(item->href, item);
    auto* record = new SpineRecord();
    record->item = item;
    impl->spineMap.emplace(item->href, record);
    impl->spine.push_back(record);
    // One page parser is reused for every document and freed when parser leaves scope.
    if (ParseContentDocument(impl->container.get(), item->href, record, impl, parser.get()) != 0) return false;
    out->structures.push_back(record->structure);
  }
  // Resources are built from the book only after every document is parsed, and then attached to
  // it.
  out->resources.reset(new CBLResource(book));
  if (out->resources->Build() != 0) return false;
  book->resources = out->resources.get();
  return true;
}

// Lays every document out on fresh pages; the seconds taken, or -1.
double LayoutRound(Book* book, size_t* pages) {
  // Pages from the previous round are destroyed and both page lists cleared. Each round therefore
  // starts on fresh pages, and the page count covers that round only.
  BLBookData* b = book->book.get();
  for (CBLPage* page : b->pages)
    if (page) page->DeletingDestructor();
  b->pages.clear();
  b->firstPageOfSpine.clear();
  CBLStructureDoc* doc = new CBLStructureDoc(b);
  // Building the style table and acquiring the processor happen before the clock starts.
  if (doc->BuildStyleTable() != 0 || !doc->AcquireProcessor()) return -1;
  auto t0 = std::chrono::steady_clock::now();
  for (size_t i = 0; i < book->structures.size(); ++i)
    if (LayoutSpineDocument(doc, static_cast<int32_t>(i + 1), book->structures[i]) != 0) return -1;
  auto t1 = std::chrono::steady_clock::now();
  *pages = b->pages.size();
  doc->DeletingDestructor();
  return Seconds(t1 - t0);
}

// The same flow in measuring mode: blocks and inline layout, no pages and
// no page items. Shows what the placement of lines costs.
double MeasureRound(Book* book) {
  CBLStructureDoc* doc = new CBLStructureDoc(book->book.get());
  if (doc->BuildStyleTable() != 0 || !doc->AcquireProcessor()) return -1;
  const double margins[4] = {0, 0, 0, 0};
  // Zero margins and the A4 height give the geometry the flow measures against.
  doc->SetGeometry(margins, kPageHeight);
  auto t0 = std::chrono::steady_clock::now();
  for (DocumentStructure* structure : book->structures) {
    __BLFLOWCURSOR cursor;
    cursor.x0 = 0;
    cursor.x1 = kPageWidth;
    // A null page with the true flag runs the flow without pages. Each document starts from a new
    // cursor spanning the full page width.
    FlowItems(doc, nullptr, structure->items, &cursor, true);
  }
  auto t1 = std::chrono::steady_clock::now();
  doc->DeletingDestructor();
  return Seconds(t1 - t0);
}

struct Paragraph {
  std::wstring text;
  bool chinese;
};

struct Feed {
  const Paragraph* paragraph = nullptr;
  bool pulled = false;
  // The first call fills one run for the paragraph at 16 px with 16 px lines and sets pulled; the
  // next call returns false. The caller resets both members before each layout.
  static bool LYTH_CALL Pull(void* context, BlockRunRecord* run) {
    Feed* f = static_cast<Feed*>(context);
    if (f->pulled) return false;
    f->pulled = true;
    ResetBlockRunRecord(run);
    run->id = 1;
    // The text pointer borrows from the paragraphs vector, which main keeps alive for all the
    // rounds.
    run->text = f->paragraph->text.c_str();
    run->fontPath = f->paragraph->chinese ? kHei : kSerif;
    run->fontSize = 16;
    run->lineHeight = 16;
    run->fed = 1;
    run->isText = 1;
    return true;
  }
};

// The layout library alone on the paragraphs: layout and the walk over
// every item and line.
double LibraryAlone(const std::vector<Paragraph>& paragraphs, double width) {
  Feed feed;
  const double page[4] = {0, 0, width, kPageHeight};
  // Creation and destruction fall outside the clock, so only layout and the walk are timed. A
  // failed creation or layout returns -1.
  ILythBlockProcessor* processor = CreateHTMLBlockProcessor(page, 0, 0, &feed, &Feed::Pull, 0);
  if (!processor) return -1;
  // The largest double as height, so the box never stops a paragraph early.
  const double box[4] = {0, 0, width, 1.7976931348623157e308};
  auto t0 = std::chrono::steady_clock::now();
  for (const Paragraph& p : paragraphs) {
    feed.paragraph = &p;
    feed.pulled = false;
    processor->SetLayoutBox(box);
    const int32_t status = processor->LayoutBlock();
    ILythLayoutResult* result = processor->GetLayoutResult();
    if ((status != 1 && status != 2) || !result) return -1;
    // The height is discarded and only the item walk follows, so the loop matches what a caller
    // reading results would pay.
    result->GetHeight();
    result->Rewind();
    BlockItemRecord item;
    BlockLineRecord line;
    while (result->MoveNext()) {
      result->GetItem(&item);
      result->GetItemLine(&line);
    }
    result->Close();
  }
  auto t1 = std::chrono::steady_clock::now();
  DestroyHTMLBlockProcessor(processor);
  return Seconds(t1 - t0);
}

std::string CellText() {
  std::string text;
  // Picks one to four words, joined by single spaces.
  const int words = 1 + static_cast<int>(Next() % 4);
  for (int w = 0; w < words; ++w) {
    if (w) text += ' ';
    text += kWords[Next() % (sizeof kWords / sizeof kWords[0])];
  }
  return text;
}

// Tables of 50 rows by 8 columns (a two-column cell in every tenth row from
// the fourth, a two-row cell in the last column of every tenth from the
// sixth) and the same cell texts as paragraphs.
void MakeTables(std::vector<std::string>* tables, std::vector<std::string>* paragraphs) {
  std::string tableBody, paragraphBody;
  for (int t = 0; t < kTables; ++t) {
    tableBody += "<table>\n";
    // spanDown carries a row span into the next row, which then gets one cell fewer.
    bool spanDown = false;
    for (int r = 0; r < kRows; ++r) {
      tableBody += "<tr>";
      int columns = kColumns;
      if (spanDown) --columns;
      spanDown = false;
      for (int c = 0; c < columns; ++c) {
        std::string attributes;
        // In rows 3, 13, 23 and so on, the first cell spans two columns, so 7 cells fill the 8
        // columns.
        if (r % 10 == 3 && c == 0) {
          attributes = " colspan='2'";
          --columns;
        }
        // In rows 5, 15 through 45, the last cell spans two rows, so rows 6, 16 through 46 hold 7
        // cells. The r + 1 check keeps a span inside the table.
        if (r % 10 == 5 && c == columns - 1 && r + 1 < kRows) {
          attributes = " rowspan='2'";
          spanDown = true;
        }
        const std::string text = CellText();
        tableBody += "<td" + attributes + ">" + text + "</td>";
        // Each cell's text also becomes its own paragraph, so both books carry the same texts in
        // the same order.
        paragraphBody += "<p>" + text + "</p>";
      }
      tableBody += "</tr>\n";
    }
    tableBody += "</table>\n";
    // A document closes after every kTables / kTableDocuments tables, 200 / 20 = 10 by default,
    // and both bodies then start again.
    if ((t + 1) % (kTables / kTableDocuments) == 0) {
      tables->push_back(Document(tableBody));
      paragraphs->push_back(Document(paragraphBody));
      tableBody.clear();
      paragraphBody.clear();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A missing first argument gives 3 rounds; a non-number or a value below 1 gives 1 round.
  int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  if (rounds < 1) rounds = 1;
  if (argc > 2) {  // a smaller book for a quick look: the number of chapters
    // For example, 20 chapters give 4 table documents and 40 tables, and 3 chapters give 1
    // document of 10 tables.
    kChapters = std::max(1, std::atoi(argv[2]));
    kTableDocuments = std::max(1, kChapters / 5);
    kTables = kTableDocuments * 10;
  }
  if (GetFileAttributesW(kSerif) == INVALID_FILE_ATTRIBUTES || GetFileAttributesW(kHei) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "needs fonts-dejavu-core and fonts-wqy-microhei\n");
    return 1;
  }
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring dir = std::wstring(temp) + L"pageflow-bench\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  // The layout library's call log would measure file appends.
  HANDLE ctl = CreateFileW((dir + L"LythProcessor.ctl").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(ctl, "log=0\n", 6, &written, nullptr);
  CloseHandle(ctl);
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir.c_str());
  // The style tables start before the library and the books, and stop only after both are gone.
  if (!StartStyleTables(AssignTagActions)) return 2;
  LP_Initialize(dir.c_str());

  // The prose book.
  std::vector<Paragraph> paragraphs;
  std::vector<std::string> chapters;
  size_t bytes = 0;
  for (int c = 0; c < kChapters; ++c) {
    std::string body;
    for (int p = 0; p < kParagraphs; ++p) {
      Paragraph paragraph;
      // The paragraph index runs across the whole book, so paragraphs 9, 19, 29 and so on are
      // Chinese regardless of chapter.
      paragraph.chinese = (c * kParagraphs + p) % 10 == 9;
      // Targets range from 200 to 964 bytes; bytes adds the exact encoded size instead.
      paragraph.text = Prose(200 + Next() % 765, paragraph.chinese);
      const std::string utf8 = Utf8(paragraph.text);
      bytes += utf8.size();
      body += "<p>" + utf8 + "</p>\n";
      paragraphs.push_back(std::move(paragraph));
    }
    chapters.push_back(Document(body));
  }
  std::vector<std::string> tables, cells;
  // Tables are made after the prose, so their cell texts come from later draws of the generator.
  MakeTables(&tables, &cells);

  // The books go before the style tables they point into.
  std::unique_ptr<Book> proseBook(new Book()), tablesBook(new Book()), cellsBook(new Book());
  Book& prose = *proseBook;
  Book& tableBook = *tablesBook;
  Book& cellBook = *cellsBook;
  auto p0 = std::chrono::steady_clock::now();
  if (!OpenBook(chapters, dir + L"prose.epub", &prose) || !OpenBook(tables, dir + L"tables.epub", &tableBook) ||
      !OpenBook(cells, dir + L"cells.epub", &cellBook)) {
    std::fprintf(stderr, "a book could not be made or parsed\n");
    return 2;
  }
  // Making and parsing the books is timed separately and reported only on stderr.
  std::fprintf(stderr, "books made and parsed in %.3f s\n", Seconds(std::chrono::steady_clock::now() - p0));

  // The body margin of the built-in sheet narrows the page by 16 px.
  const double width = kPageWidth - 16;
  double flowBest = 1e30, measureBest = 1e30, aloneBest = 1e30, tableBest = 1e30, cellBest = 1e30;
  size_t pages = 0, tablePages = 0, cellPages = 0;
  // Each round runs its five timings in a fixed order. Every round's times go to stderr before
  // failures are checked, so a -1 shows up there.
  for (int r = 0; r < rounds; ++r) {
    const double flow = LayoutRound(&prose, &pages);
    const double alone = LibraryAlone(paragraphs, width);
    const double measure = MeasureRound(&prose);
    const double table = LayoutRound(&tableBook, &tablePages);
    const double cell = LayoutRound(&cellBook, &cellPages);
    std::fprintf(stderr, "round %d: %.3f %.3f %.3f %.3f\n", r + 1, flow, alone, table, cell);
    if (flow < 0 || alone < 0 || measure < 0 || table < 0 || cell < 0) {
      std::fprintf(stderr, "layout failed\n");
      return 2;
    }
    flowBest = std::min(flowBest, flow);
    aloneBest = std::min(aloneBest, alone);
    measureBest = std::min(measureBest, measure);
    tableBest = std::min(tableBest, table);
    cellBest = std::min(cellBest, cell);
  }
  // The books are released before LP_Destroy and StopStyleTables, as the note before their
  // creation requires.
  proseBook.reset();
  tablesBook.reset();
  cellsBook.reset();
  LP_Destroy();
  StopStyleTables();
  // RemoveDirectoryW only removes an empty folder, so the four files are deleted first.
  for (const wchar_t* name : {L"prose.epub", L"tables.epub", L"cells.epub", L"LythProcessor.ctl"})
    DeleteFileW((dir + name).c_str());
  RemoveDirectoryW(dir.c_str());

  // Dividing by 1048576 gives binary megabytes here, unlike the library-only figure in the other
  // benchmark.
  std::printf("prose: %.2f MB of text, %zu paragraphs, %zu A4 pages\n", bytes / 1048576.0, paragraphs.size(), pages);
  // Example: 4.0 s of page flow against 2.5 s for the library alone gives 1.60, which meets the
  // goal.
  std::printf("layout library alone %.3f s, page flow %.3f s, ratio %.2f (goal <= 2)\n", aloneBest, flowBest,
              flowBest / aloneBest);
  std::printf("  of which the same flow measuring only (no pages, no page items) %.3f s\n", measureBest);
  std::printf("tables: %d of %d x %d, %zu pages; as paragraphs %zu pages\n", kTables, kRows, kColumns, tablePages,
              cellPages);
  std::printf("cell texts as paragraphs %.3f s, tables %.3f s, ratio %.2f (goal <= 3)\n", cellBest, tableBest,
              tableBest / cellBest);
  return 0;
}
