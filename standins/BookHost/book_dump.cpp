/*
 * Writes a laid-out book as UTF-8 text, one section at a time: metadata, outline, pages with their
 * items, the first page of each spine position, resources and styles. DumpBook creates one
 * DumpWriter over the caller's file and passes it to each Dump helper in that fixed order. Each
 * helper writes its own heading, or the heading followed by "(null)" when the book gives no
 * object, so the later sections still run. All text goes through Put, which converts it to UTF-8
 * and writes it to the file once 64 KiB have gathered. A failed write is only remembered, and
 * DumpBook reports it through its return value.
 */
#include "book_dump.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

// DumpMetadata indexes both this table and the metadata record's fields array with the same k, so
// the order and the count of 20 must match that array.
const wchar_t* const kFieldNames[20] = {
    L"title",    L"language",  L"subject", L"creator", L"author",      L"publisher", L"identifier",
    L"empty7",   L"empty8",    L"description", L"coverage", L"source", L"date",      L"rights",
    L"contributor", L"type",   L"format",  L"relation", L"builder",    L"builder version"};

// UTF-8 text to a file through a buffer of bounded size: a book's dump
// can be far larger than the book, and only a buffer's worth of it is
// ever held. Pieces have no length limit.
class DumpWriter {
 public:
  // Reserves room for one flush's worth plus a small piece, so most appends do not reallocate; a
  // larger piece still grows the buffer.
  explicit DumpWriter(std::FILE* file) : file_(file) { buffer_.reserve(kFlushAt + 4096); }
  // Flushes what is left if the writer is destroyed early; DumpBook flushes explicitly first so
  // that Failed also covers those last bytes.
  ~DumpWriter() { Flush(); }
  DumpWriter(const DumpWriter&) = delete;
  DumpWriter& operator=(const DumpWriter&) = delete;

  void Put(const wchar_t* text, size_t length) {
    if (length == 0) return;
    // With no output buffer, this call only returns the UTF-8 byte count; a count of zero or less
    // means the conversion failed, and the piece is dropped whole.
    int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return;
    size_t at = buffer_.size();
    // Grows the buffer by exactly n bytes and converts straight into the new tail, e.g. L"é" of
    // length 1 gives n = 2 bytes.
    buffer_.resize(at + static_cast<size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &buffer_[at], n, nullptr, nullptr);
    // The flush check comes after the append, so a single piece larger than 64 KiB is still
    // written whole by one fwrite.
    if (buffer_.size() >= kFlushAt) Flush();
  }
  void Put(const std::wstring& text) { Put(text.data(), text.size()); }
  // A short formatted piece (numbers and words, never book text).
  void Format(const wchar_t* format, ...) {
    wchar_t piece[256];
    va_list args;
    va_start(args, format);
    int n = std::vswprintf(piece, 256, format, args);
    va_end(args);
    // A result of zero or less writes nothing; otherwise at most 255 characters of the piece are
    // put.
    if (n > 0) Put(piece, static_cast<size_t>(n < 255 ? n : 255));
  }
  void End() { Put(L"\n", 1); }
  void Flush() {
    // A short write sets failed_ but still clears the buffer, so later output goes on and the
    // failure is kept until the end.
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
  bool Failed() const { return failed_; }

 private:
  static const size_t kFlushAt = 64 * 1024;
  std::FILE* file_;
  std::string buffer_;
  bool failed_ = false;
};

// Quoted, with backslash, quote and control characters escaped.
std::wstring Quote(const wchar_t* text) {
  // A null pointer prints as an unquoted (null), so it stays distinct from an empty string, which
  // prints as "".
  if (!text) return L"(null)";
  std::wstring q = L"\"";
  for (const wchar_t* p = text; *p; ++p) {
    if (*p == L'"' || *p == L'\\') {
      q += L'\\';
      q += *p;
    } else if (*p < 0x20) {
      wchar_t code[8];
      std::swprintf(code, 8, L"\\x%02x", static_cast<unsigned>(*p));
      q += code;
    } else {
      q += *p;
    }
  }
  return q + L"\"";
}

std::wstring Colour(const __BLCOLOR& c) {
  wchar_t text[64];
  // Slash-separated in the order kind, alpha, red, green, blue.
  std::swprintf(text, 64, L"%d/%d/%d/%d/%d", c.kind, c.alpha, c.red, c.green, c.blue);
  return text;
}

std::wstring Target(const __BLTARGET* t) {
  if (!t) return L"(null)";
  wchar_t text[64];
  std::swprintf(text, 64, L"page %d at %.2f,%.2f", t->page, t->x, t->y);
  std::wstring s = text;
  // The fragment is appended after " #" only when the target has one.
  if (t->fragment) s += L" #" + std::wstring(t->fragment);
  return s;
}

void DumpMetadata(IBLBook* book, DumpWriter& out) {
  const __BLMETADATA* m = book->GetMetadata();
  if (!m) {
    out.Put(L"metadata (null)\n");
    return;
  }
  out.Put(L"metadata\n");
  // All 20 fields are written even when they are null, so every dump of metadata has the same
  // lines.
  for (int k = 0; k < 20; ++k) {
    out.Format(L"  %ls: ", kFieldNames[k]);
    out.Put(Quote(m->fields[k]));
    out.End();
  }
}

void DumpOutline(IBLBook* book, DumpWriter& out) {
  IBLOutline* outline = book->GetOutline();
  if (!outline) {
    out.Put(L"outline (null)\n");
    return;
  }
  out.Put(L"outline\n");
  // Navigation documents may nest without limit: an explicit stack of
  // (entry, depth), children pushed in reverse to keep document order.
  std::vector<std::pair<IBLOutlineElem*, int>> pending;
  std::vector<IBLOutlineElem*> roots;
  // Roots are gathered first and pushed in reverse, so with roots A, B, C the stack pops A first,
  // and A's children are pushed above B, so A's whole subtree prints before B.
  for (IBLOutlineElem* e = outline->First(); e; e = outline->Next(e)) roots.push_back(e);
  for (auto r = roots.rbegin(); r != roots.rend(); ++r) pending.emplace_back(*r, 1);
  while (!pending.empty()) {
    IBLOutlineElem* e = pending.back().first;
    int depth = pending.back().second;
    pending.pop_back();
    // Indents by two spaces per level and stops growing at depth 40, e.g. depth 3 gives 6 spaces
    // and depth 50 gives 80.
    out.Put(std::wstring(static_cast<size_t>(depth < 40 ? depth * 2 : 80), L' '));
    out.Put(Quote(e->GetTitle()));
    out.Put(L" -> ");
    out.Put(Target(e->GetTarget()));
    out.End();
    std::vector<IBLOutlineElem*> children;
    for (IBLOutlineElem* c = e->FirstChild(); c; c = e->NextChild(c)) children.push_back(c);
    for (auto c = children.rbegin(); c != children.rend(); ++c) pending.emplace_back(*c, depth + 1);
  }
}

void DumpItem(const __BLPAGEITEM* item, DumpWriter& out) {
  // A link is a target in the book or a path as the book gives it: text
  // only, never opened.
  std::wstring link;
  // A target inside the book takes precedence when both a target and a path are set.
  if (item->target) link = L" link -> " + Target(item->target);
  else if (item->linkPath) link = L" link " + Quote(item->linkPath);
  switch (item->kind) {
    case BL_PAGEITEM_TEXT: {
      const __BLTEXTITEM* t = static_cast<const __BLTEXTITEM*>(item->record);
      if (!t) break;
      std::wstring text;
      // Each glyph's character is cast to one wchar_t, so the quoted text follows glyph order.
      for (int32_t i = 0; i < t->glyphCount; ++i) text += static_cast<wchar_t>(t->glyphs[i].character);
      out.Format(L"  text #%d piece %d node %d size %.2f charset %d colour %ls ", t->id, item->pieceId, t->fontNodeId,
                 static_cast<double>(t->size), t->charset, Colour(t->colour).c_str());
      out.Put(Quote(text.c_str()));
      out.Put(link);
      out.End();
      // A second, indented line holds each glyph's x,y position in the same order as the text.
      out.Put(L"   ");
      for (int32_t i = 0; i < t->glyphCount; ++i) out.Format(L" %.2f,%.2f", t->glyphs[i].x, t->glyphs[i].y);
      out.End();
      return;
    }
    case BL_PAGEITEM_IMAGE: {
      const __BLIMAGEITEM* im = static_cast<const __BLIMAGEITEM*>(item->record);
      if (!im) break;
      out.Format(L"  image #%d piece %d resource %d at %.2f,%.2f size %.2f x %.2f", im->id, item->pieceId, im->imageId,
                 im->x, im->y, im->width, im->height);
      out.Put(link);
      out.End();
      return;
    }
    case BL_PAGEITEM_PATH: {
      const __BLPATHITEM* p = static_cast<const __BLPATHITEM*>(item->record);
      if (!p) break;
      // This format ends in its own newline; the element line follows it.
      out.Format(L"  path piece %d stroke %d %ls width %.2f dash %d fill %d %ls\n", item->pieceId, p->stroke,
                 Colour(p->strokeColour).c_str(), p->strokeWidth, p->dash, p->fill, Colour(p->fillColour).c_str());
      out.Put(L"   ");
      for (int32_t i = 0; i < p->elementCount; ++i) {
        const __BLPATHELEMENT& el = p->elements[i];
        // Commands other than move, line and close print as "?"; the coordinates are printed for
        // every element, including a close.
        const wchar_t* c = el.command == BL_PATH_MOVE ? L"M" : el.command == BL_PATH_LINE ? L"L"
                           : el.command == BL_PATH_CLOSE ? L"Z" : L"?";
        out.Format(L" %ls %.2f,%.2f", c, el.x, el.y);
      }
      out.End();
      return;
    }
    default:
      break;
  }
  // Reached by a break: either a known kind whose record is null, or any other kind.
  out.Format(L"  item kind %d (null record)\n", item->kind);
}

void DumpPages(IBLBook* book, DumpWriter& out) {
  int32_t count = book->GetPageCount();
  out.Format(L"pages %d\n", count);
  // Pages are numbered from 1 to count; a count of zero or less writes only the header. A null
  // page still gets its "page n" line.
  for (int32_t n = 1; n <= count; ++n) {
    IBLPage* page = book->GetPage(n);
    out.Format(L"page %d\n", n);
    if (!page) continue;
    // Resets the cursor so enumeration starts at the first item, whatever earlier calls left
    // behind.
    page->Reset();
    while (page->MoveNext()) {
      const __BLPAGEITEM* item = page->GetCurrent();
      if (item) DumpItem(item, out);
    }
  }
}

// The first page of each spine position, 0 for a document that was not
// laid out. The host is not told the spine's length: positions past it
// answer 0, so the scan stops at a bound and trailing zeros are dropped.
void DumpFirstPages(IBLBook* book, DumpWriter& out) {
  const int32_t kMaxSpine = 4096;
  std::vector<int32_t> first;
  for (int32_t p = 1; p <= kMaxSpine; ++p) first.push_back(book->GetFirstPage(p));
  while (!first.empty() && first.back() == 0) first.pop_back();
  out.Put(L"first pages");
  for (int32_t page : first) out.Format(L" %d", page);
  out.End();
}

void DumpResources(IBLBook* book, DumpWriter& out) {
  IBLResource* r = book->GetResource();
  if (!r) {
    out.Put(L"resources (null)\n");
    return;
  }
  out.Put(L"resources\n");
  // The library leaves an image record's size at 0 x 0; the size the host
  // gave through GetImageSize shows on the laid-out image items.
  r->Reset(BL_RESOURCE_IMAGE);
  while (r->MoveNext(BL_RESOURCE_IMAGE)) {
    const __BLIMAGEDATA* im = static_cast<const __BLIMAGEDATA*>(r->GetCurrent(BL_RESOURCE_IMAGE));
    if (!im) continue;
    // A byte count of -1 marks a record with no raw data.
    out.Format(L"  image #%d %d x %d bytes %d ", im->id, im->width, im->height, im->bytes ? im->bytes->size : -1);
    // Reads at most 32 characters of the extension, so text without a terminator still stops
    // there.
    if (im->bytes) out.Put(std::wstring(im->bytes->extension, wcsnlen(im->bytes->extension, 32)));
    out.End();
  }
  r->Reset(BL_RESOURCE_FONT_NODE);
  while (r->MoveNext(BL_RESOURCE_FONT_NODE)) {
    const __BLFONTNODE* f = static_cast<const __BLFONTNODE*>(r->GetCurrent(BL_RESOURCE_FONT_NODE));
    if (!f) continue;
    // Only the file's name: the folder is the machine's.
    const wchar_t* file = f->filePath;
    // file moves past each separator, leaving the last component, e.g. C:\fonts\a.ttf gives a.ttf;
    // a null path stays null, and Quote prints it as (null).
    if (file)
      for (const wchar_t* p = f->filePath; *p; ++p)
        if (*p == L'\\' || *p == L'/') file = p + 1;
    out.Format(L"  font node #%d family ", f->id);
    out.Put(Quote(f->familyName));
    out.Format(L" generic %d style %d weight %d data %d file ", f->genericFamily, f->style, f->weight, f->fontDataId);
    out.Put(Quote(file));
    out.Put(L" face ");
    out.Put(Quote(f->faceName));
    out.End();
  }
  r->Reset(BL_RESOURCE_FONT_DATA);
  while (r->MoveNext(BL_RESOURCE_FONT_DATA)) {
    const __BLFONTDATA* d = static_cast<const __BLFONTDATA*>(r->GetCurrent(BL_RESOURCE_FONT_DATA));
    if (!d) continue;
    out.Format(L"  font data #%d bytes %d\n", d->id, d->bytes ? d->bytes->size : -1);
  }
}

void DumpStyles(IBLBook* book, DumpWriter& out) {
  IBLStructureDoc* doc = book->GetStructureDoc();
  // A null structure document and a null style table both print "styles (null)".
  IBLStyleTable* table = doc ? doc->GetStyleTable() : nullptr;
  if (!table) {
    out.Put(L"styles (null)\n");
    return;
  }
  out.Put(L"styles\n");
  table->Reset();
  while (table->MoveNext()) {
    const __BLSTYLEEXT* s = table->GetCurrent();
    if (!s) continue;
    out.Format(L"  style #%d align %d indent %.2f line %.2f node %d size %.2f style %d weight %d colour %ls ", s->id,
               s->align, s->indent, s->lineHeight, s->fontNodeId, s->fontSize, s->fontStyle, s->fontWeight,
               Colour(s->colour).c_str());
    // The four margins and the four paddings are printed in the record's array order.
    out.Format(L"margins %.2f %.2f %.2f %.2f paddings %.2f %.2f %.2f %.2f\n", s->margins[0], s->margins[1],
               s->margins[2], s->margins[3], s->paddings[0], s->paddings[1], s->paddings[2], s->paddings[3]);
  }
  // doc is non-null here, because table can only be set when doc was.
  out.Format(L"pieces %d\n", doc->GetCount());
}

}  // namespace

bool DumpBook(IBLBook* book, std::FILE* file) {
  // With no file, nothing is written and the result is false; a null book still writes one line
  // and returns true if the write succeeds.
  if (!file) return false;
  DumpWriter out(file);
  if (!book) {
    out.Put(L"(null book)\n");
  } else {
    DumpMetadata(book, out);
    DumpOutline(book, out);
    DumpPages(book, out);
    DumpFirstPages(book, out);
    DumpResources(book, out);
    DumpStyles(book, out);
  }
  // An explicit flush, so Failed also reflects the last buffered bytes.
  out.Flush();
  return !out.Failed();
}
