#include "book_dump.h"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

const wchar_t* const kFieldNames[20] = {
    L"title",    L"language",  L"subject", L"creator", L"author",      L"publisher", L"identifier",
    L"empty7",   L"empty8",    L"description", L"coverage", L"source", L"date",      L"rights",
    L"contributor", L"type",   L"format",  L"relation", L"builder",    L"builder version"};

void Line(std::wstring* out, const wchar_t* format, ...) {
  wchar_t buffer[1024];
  va_list args;
  va_start(args, format);
  int n = std::vswprintf(buffer, 1024, format, args);
  va_end(args);
  if (n > 0) out->append(buffer, static_cast<size_t>(n < 1023 ? n : 1023));
  out->push_back(L'\n');
}

// Quoted, with backslash, quote and control characters escaped.
std::wstring Quote(const wchar_t* text) {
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
  std::swprintf(text, 64, L"%d/%d/%d/%d/%d", c.kind, c.alpha, c.red, c.green, c.blue);
  return text;
}

std::wstring Target(const __BLTARGET* t) {
  if (!t) return L"(null)";
  wchar_t text[64];
  std::swprintf(text, 64, L"page %d at %.2f,%.2f", t->page, t->x, t->y);
  std::wstring s = text;
  if (t->fragment) s += L" #" + std::wstring(t->fragment);
  return s;
}

void DumpMetadata(IBLBook* book, std::wstring* out) {
  const __BLMETADATA* m = book->GetMetadata();
  if (!m) {
    Line(out, L"metadata (null)");
    return;
  }
  Line(out, L"metadata");
  for (int k = 0; k < 20; ++k) Line(out, L"  %ls: %ls", kFieldNames[k], Quote(m->fields[k]).c_str());
}

void DumpOutline(IBLBook* book, std::wstring* out) {
  IBLOutline* outline = book->GetOutline();
  if (!outline) {
    Line(out, L"outline (null)");
    return;
  }
  Line(out, L"outline");
  // Navigation documents may nest without limit: an explicit stack of
  // (entry, depth), children pushed in reverse to keep document order.
  std::vector<std::pair<IBLOutlineElem*, int>> pending;
  std::vector<IBLOutlineElem*> roots;
  for (IBLOutlineElem* e = outline->First(); e; e = outline->Next(e)) roots.push_back(e);
  for (auto r = roots.rbegin(); r != roots.rend(); ++r) pending.emplace_back(*r, 1);
  while (!pending.empty()) {
    IBLOutlineElem* e = pending.back().first;
    int depth = pending.back().second;
    pending.pop_back();
    std::wstring indent(static_cast<size_t>(depth < 40 ? depth * 2 : 80), L' ');
    Line(out, L"%ls%ls -> %ls", indent.c_str(), Quote(e->GetTitle()).c_str(), Target(e->GetTarget()).c_str());
    std::vector<IBLOutlineElem*> children;
    for (IBLOutlineElem* c = e->FirstChild(); c; c = e->NextChild(c)) children.push_back(c);
    for (auto c = children.rbegin(); c != children.rend(); ++c) pending.emplace_back(*c, depth + 1);
  }
}

void DumpItem(const __BLPAGEITEM* item, std::wstring* out) {
  // A link is a target in the book or a path as the book gives it: text
  // only, never opened.
  std::wstring link;
  if (item->target) link = L" link -> " + Target(item->target);
  else if (item->linkPath) link = L" link " + Quote(item->linkPath);
  switch (item->kind) {
    case BL_PAGEITEM_TEXT: {
      const __BLTEXTITEM* t = static_cast<const __BLTEXTITEM*>(item->record);
      if (!t) break;
      std::wstring text;
      for (int32_t i = 0; i < t->glyphCount; ++i) text += static_cast<wchar_t>(t->glyphs[i].character);
      Line(out, L"  text #%d piece %d node %d size %.2f charset %d colour %ls %ls%ls", t->id, item->pieceId,
           t->fontNodeId, static_cast<double>(t->size), t->charset, Colour(t->colour).c_str(), Quote(text.c_str()).c_str(),
           link.c_str());
      std::wstring glyphs = L"   ";
      for (int32_t i = 0; i < t->glyphCount; ++i) {
        wchar_t g[48];
        std::swprintf(g, 48, L" %.2f,%.2f", t->glyphs[i].x, t->glyphs[i].y);
        glyphs += g;
      }
      Line(out, L"%ls", glyphs.c_str());
      return;
    }
    case BL_PAGEITEM_IMAGE: {
      const __BLIMAGEITEM* im = static_cast<const __BLIMAGEITEM*>(item->record);
      if (!im) break;
      Line(out, L"  image #%d piece %d resource %d at %.2f,%.2f size %.2f x %.2f%ls", im->id, item->pieceId,
           im->imageId, im->x, im->y, im->width, im->height, link.c_str());
      return;
    }
    case BL_PAGEITEM_PATH: {
      const __BLPATHITEM* p = static_cast<const __BLPATHITEM*>(item->record);
      if (!p) break;
      Line(out, L"  path piece %d stroke %d %ls width %.2f dash %d fill %d %ls", item->pieceId, p->stroke,
           Colour(p->strokeColour).c_str(), p->strokeWidth, p->dash, p->fill, Colour(p->fillColour).c_str());
      std::wstring elements = L"   ";
      for (int32_t i = 0; i < p->elementCount; ++i) {
        wchar_t e[64];
        const __BLPATHELEMENT& el = p->elements[i];
        const wchar_t* c = el.command == BL_PATH_MOVE ? L"M" : el.command == BL_PATH_LINE ? L"L"
                           : el.command == BL_PATH_CLOSE ? L"Z" : L"?";
        std::swprintf(e, 64, L" %ls %.2f,%.2f", c, el.x, el.y);
        elements += e;
      }
      Line(out, L"%ls", elements.c_str());
      return;
    }
    default:
      break;
  }
  Line(out, L"  item kind %d (null record)", item->kind);
}

void DumpPages(IBLBook* book, std::wstring* out) {
  int32_t count = book->GetPageCount();
  Line(out, L"pages %d", count);
  for (int32_t n = 1; n <= count; ++n) {
    IBLPage* page = book->GetPage(n);
    Line(out, L"page %d", n);
    if (!page) continue;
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
void DumpFirstPages(IBLBook* book, std::wstring* out) {
  const int32_t kMaxSpine = 4096;
  std::vector<int32_t> first;
  for (int32_t p = 1; p <= kMaxSpine; ++p) first.push_back(book->GetFirstPage(p));
  while (!first.empty() && first.back() == 0) first.pop_back();
  std::wstring line = L"first pages";
  for (int32_t page : first) line += L" " + std::to_wstring(page);
  Line(out, L"%ls", line.c_str());
}

void DumpResources(IBLBook* book, std::wstring* out) {
  IBLResource* r = book->GetResource();
  if (!r) {
    Line(out, L"resources (null)");
    return;
  }
  Line(out, L"resources");
  // The library leaves an image record's size at 0 x 0; the size the host
  // gave through GetImageSize shows on the laid-out image items.
  r->Reset(BL_RESOURCE_IMAGE);
  while (r->MoveNext(BL_RESOURCE_IMAGE)) {
    const __BLIMAGEDATA* im = static_cast<const __BLIMAGEDATA*>(r->GetCurrent(BL_RESOURCE_IMAGE));
    if (!im) continue;
    Line(out, L"  image #%d %d x %d bytes %d %ls", im->id, im->width, im->height, im->bytes ? im->bytes->size : -1,
         im->bytes ? im->bytes->extension : L"");
  }
  r->Reset(BL_RESOURCE_FONT_NODE);
  while (r->MoveNext(BL_RESOURCE_FONT_NODE)) {
    const __BLFONTNODE* f = static_cast<const __BLFONTNODE*>(r->GetCurrent(BL_RESOURCE_FONT_NODE));
    if (!f) continue;
    // Only the file's name: the folder is the machine's.
    const wchar_t* file = f->filePath;
    if (file)
      for (const wchar_t* p = f->filePath; *p; ++p)
        if (*p == L'\\' || *p == L'/') file = p + 1;
    Line(out, L"  font node #%d family %ls generic %d style %d weight %d data %d file %ls face %ls", f->id,
         Quote(f->familyName).c_str(), f->genericFamily, f->style, f->weight, f->fontDataId, Quote(file).c_str(),
         Quote(f->faceName).c_str());
  }
  r->Reset(BL_RESOURCE_FONT_DATA);
  while (r->MoveNext(BL_RESOURCE_FONT_DATA)) {
    const __BLFONTDATA* d = static_cast<const __BLFONTDATA*>(r->GetCurrent(BL_RESOURCE_FONT_DATA));
    if (!d) continue;
    Line(out, L"  font data #%d bytes %d", d->id, d->bytes ? d->bytes->size : -1);
  }
}

void DumpStyles(IBLBook* book, std::wstring* out) {
  IBLStructureDoc* doc = book->GetStructureDoc();
  IBLStyleTable* table = doc ? doc->GetStyleTable() : nullptr;
  if (!table) {
    Line(out, L"styles (null)");
    return;
  }
  Line(out, L"styles");
  table->Reset();
  while (table->MoveNext()) {
    const __BLSTYLEEXT* s = table->GetCurrent();
    if (!s) continue;
    Line(out, L"  style #%d align %d indent %.2f line %.2f node %d size %.2f style %d weight %d colour %ls "
              L"margins %.2f %.2f %.2f %.2f paddings %.2f %.2f %.2f %.2f",
         s->id, s->align, s->indent, s->lineHeight, s->fontNodeId, s->fontSize, s->fontStyle, s->fontWeight,
         Colour(s->colour).c_str(), s->margins[0], s->margins[1], s->margins[2], s->margins[3], s->paddings[0],
         s->paddings[1], s->paddings[2], s->paddings[3]);
  }
  Line(out, L"pieces %d", doc->GetCount());
}

}  // namespace

std::wstring DumpBook(IBLBook* book) {
  std::wstring out;
  if (!book) return L"(null book)\n";
  DumpMetadata(book, &out);
  DumpOutline(book, &out);
  DumpPages(book, &out);
  DumpFirstPages(book, &out);
  DumpResources(book, &out);
  DumpStyles(book, &out);
  return out;
}
