/*
 * Implements the objects a host reads a book through, all drawing on one BLBookData and its
 * CBLBookImpl. ReadResource pulls whole archive entries into raw records, which CBLResource::Build
 * uses to fill its font-data and image tables alongside font nodes taken from the style tables.
 * CBLStyleTable::Build turns each computed style into an entry with lengths resolved in pixels,
 * and CBLOutline::Build mirrors the navigation tree, or the guide list, as outline entries. Pages,
 * outline lists and the tables enumerate with a cursor: Reset or First, then MoveNext/Next and
 * GetCurrent. Fresh ids for font data, images and added font nodes all come from the book's one
 * idCounter.
 */
#include "book_objects.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>

#include "font_faces.h"
#include "ocf_container.h"
#include "stream_utils.h"

// ---------------------------------------------------------------- raw data

void FreeRawData(__BLRAWDATA* record) {
  if (!record) return;
  // The data is freed first because only the record holds its pointer.
  delete[] record->data;
  delete record;
}

__BLRAWDATA* CBLBookImpl::ReadResource(const wchar_t* path) {
  if (!container || !path || !*path) return nullptr;
  IQorStream* stream = nullptr;
  // Once OpenEntry has succeeded, both the failure path and the success path below end with
  // CloseEntry.
  if (container->OpenEntry(path, &stream) != 0 || !stream) return nullptr;
  uint8_t* bytes = nullptr;
  int64_t size = 0;
  int result = stream->Open(QOR_MODE_READ);
  // The stream is closed only when it was opened.
  if (result == 0) {
    result = ReadStreamToBuffer(stream, &bytes, &size);
    stream->Close();
  }
  __BLRAWDATA* record = nullptr;
  // The host's record holds a 32-bit size.
  if (result == 0 && size <= INT32_MAX) record = new (std::nothrow) __BLRAWDATA();
  // A null record covers a read failure, an oversized entry and an allocation failure; in each
  // case no record takes the bytes, so they are freed here. For example, a 3 GB entry is read,
  // then dropped, and null is returned.
  if (!record) {
    delete[] bytes;
    container->CloseEntry(path);
    return nullptr;
  }
  // The extension is what follows the last dot, so "img/cover.jpeg" gives "jpeg"; with no dot the
  // field is left as made.
  const wchar_t* dot = std::wcsrchr(path, L'.');
  if (dot) {
    // The field holds 31 units and the terminator; a longer extension is cut.
    size_t n = std::wcslen(dot + 1);
    if (n > 31) n = 31;
    std::wmemcpy(record->extension, dot + 1, n);
  }
  // The cast cannot lose bits, because size was checked against INT32_MAX above.
  record->size = static_cast<int32_t>(size);
  record->data = bytes;
  container->CloseEntry(path);
  return record;
}

// ---------------------------------------------------------------- book

BLBookData::BLBookData() {
  // Uses plain new, so a failure throws here rather than leaving null; the implementation shares
  // the book's counter.
  idCounter = new CBLIDGenerator();
  impl = new CBLBookImpl();
  impl->idCounter = idCounter;
}

BLBookData::BLBookData(const wchar_t* epubPath, const wchar_t* tempFolder)
    : filePath(epubPath), tempFolder(tempFolder) {
  runConstant = 2;
  idCounter = new (std::nothrow) CBLIDGenerator();
}

// Pages go first, then the implementation, then the counter the implementation also points to,
// then the arena's kept blocks.
BLBookData::~BLBookData() {
  for (CBLPage* page : pages)
    if (page) page->DeletingDestructor();
  pages.clear();
  firstPageOfSpine.clear();
  delete impl;
  impl = nullptr;
  if (idCounter) idCounter->DeletingDestructor();
  CBLPageArena::ReleaseKeptBlocks();
}

// The previous page is trimmed before the new page copies its size. For example, if the previous
// page used 12 KB in 40 items, the new page's first block expects 12 KB and its list reserves 40.
CBLPage* BLBookData::CreatePage() {
  CBLPage* page = new (std::nothrow) CBLPage();
  // Pages of one book tend to be alike: the new one starts out sized like
  // the one before, which layout has filled by now.
  CBLPage* previous = pages.empty() ? nullptr : pages.back();
  if (previous) previous->Arena().Trim();
  if (page && previous) page->ExpectLike(*previous);
  pages.push_back(page);
  return page;
}

// fabs lets the rectangle's corners come in either order, so x0 = 600 and x1 = 0 still give a
// width of 600.
double BLBookData::PageWidth() const { return std::fabs(pageRect[2] - pageRect[0]); }
double BLBookData::PageHeight() const { return std::fabs(pageRect[3] - pageRect[1]); }

// ---------------------------------------------------------------- page

CBLPage::~CBLPage() {
  // Only items handed over by Append are freed here; arena items go with arena_. Nested arrays are
  // deleted before their record. For an unknown kind only the item is deleted.
  for (__BLPAGEITEM* item : heapItems_) {
    if (!item) continue;
    switch (item->kind) {
      case BL_PAGEITEM_TEXT: {
        __BLTEXTITEM* text = static_cast<__BLTEXTITEM*>(item->record);
        if (text) delete[] text->glyphs;
        delete text;
        break;
      }
      case BL_PAGEITEM_IMAGE:
        delete static_cast<__BLIMAGEITEM*>(item->record);
        break;
      case BL_PAGEITEM_PATH: {
        __BLPATHITEM* path = static_cast<__BLPATHITEM*>(item->record);
        if (path) delete[] path->elements;
        delete path;
        break;
      }
      default:
        break;
    }
    delete item;
  }
}

// After Reset, the next MoveNext lands on index 0.
void CBLPage::Reset() {
  cursor_ = 0;
  beforeFirst_ = 1;
}

// The cursor stops at size and never passes it. With 2 items, the calls give index 0 (true), 1
// (true), then 2 (false), and every call after that stays false.
bool CBLPage::MoveNext() {
  if (beforeFirst_) {
    beforeFirst_ = 0;
    cursor_ = 0;
  } else if (cursor_ < items_.size()) {
    ++cursor_;
  }
  return cursor_ < items_.size();
}

__BLPAGEITEM* CBLPage::GetCurrent() {
  if (beforeFirst_ || cursor_ >= items_.size()) return nullptr;
  return items_[cursor_];
}

__BLPAGEITEM* CBLPage::FindItemById(int32_t id) {
  for (__BLPAGEITEM* item : items_) {
    if (!item || !item->record) continue;
    // Only this contiguous kind range is known to have records that start with an id; items of any
    // other kind are skipped.
    if (item->kind < BL_PAGEITEM_TEXT || item->kind > BL_PAGEITEM_PATH) continue;
    // Every item record starts with its id (path records with 0).
    if (*static_cast<const int32_t*>(item->record) == id) return item;
  }
  return nullptr;
}

// ---------------------------------------------------------------- outline

namespace {

// The successor of `entry` in `list`, moving the list's cursor as the
// host's walk expects.
template <typename E>
E* NextInList(std::vector<E*>& list, size_t& cursor, IBLOutlineElem* entry) {
  // If the cursor still points at entry, the step costs O(1); otherwise the list is searched from
  // 0. With [A,B,C] and the cursor on B, Next(B) returns C. Next(A) resets the cursor, finds A,
  // and returns B. An entry that is not in the list returns null and leaves the cursor at size.
  if (!entry || list.empty()) return nullptr;
  if (cursor >= list.size() || list[cursor] != entry) cursor = 0;
  while (cursor < list.size() && list[cursor] != entry) ++cursor;
  if (cursor >= list.size()) return nullptr;
  ++cursor;
  return cursor < list.size() ? list[cursor] : nullptr;
}

__BLTARGET* MakeTarget(const LinkTarget& link) {
  __BLTARGET* target = new (std::nothrow) __BLTARGET();
  if (!target) return nullptr;
  // A link without a manifest item targets page 0.
  target->page = link.item ? link.item->spinePosition : 0;
  if (!link.fragment.IsEmpty()) target->fragment = link.fragment.GetText();
  return target;
}

CBLOutlineElem* MakeEntry(const CWideString& title, const LinkTarget& link) {
  CBLOutlineElem* elem = new (std::nothrow) CBLOutlineElem();
  if (!elem) return nullptr;
  elem->target = MakeTarget(link);
  // An entry whose target could not be made is discarded whole rather than kept without a target.
  if (!elem->target) {
    elem->DeletingDestructor();
    return nullptr;
  }
  elem->title = title.GetText();
  return elem;
}

}  // namespace

// Only the target is freed; children are left to DestroyTree.
CBLOutlineElem::~CBLOutlineElem() { delete target; }

// The flag is ignored: deleting an entry always takes its whole subtree.
void CBLOutlineElem::DeletingDestructor(uint32_t) { DestroyTree(this); }

// Uses a work list instead of recursion, so deep outlines do not grow the call stack; each entry's
// children are queued before the entry is deleted.
void CBLOutlineElem::DestroyTree(CBLOutlineElem* root) {
  std::vector<CBLOutlineElem*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    CBLOutlineElem* elem = pending.back();
    pending.pop_back();
    for (CBLOutlineElem* child : elem->children)
      if (child) pending.push_back(child);
    elem->children.clear();
    delete elem;
  }
}

IBLOutlineElem* CBLOutlineElem::FirstChild() {
  if (children.empty()) return nullptr;
  // Resetting the cursor lets NextChild(children[0]) take the O(1) path.
  cursor = 0;
  return children[0];
}

IBLOutlineElem* CBLOutlineElem::NextChild(IBLOutlineElem* entry) { return NextInList(children, cursor, entry); }

CBLOutline::~CBLOutline() { DestroyEntries(); }

void CBLOutline::DestroyEntries() {
  for (CBLOutlineElem* elem : entries_) CBLOutlineElem::DestroyTree(elem);
  entries_.clear();
  // Resetting the cursor here lets a rebuilt list start from a known position.
  cursor_ = 0;
}

IBLOutlineElem* CBLOutline::First() {
  if (entries_.empty()) return nullptr;
  cursor_ = 0;
  return entries_[0];
}

IBLOutlineElem* CBLOutline::Next(IBLOutlineElem* entry) { return NextInList(entries_, cursor_, entry); }

// The guide list is used only when there are no navigation roots, for example after LoadNavigation
// emptied them on failure.
void CBLOutline::Build() {
  DestroyEntries();
  if (impl_ && !impl_->outlineRoots.empty()) {
    // Each entry's children are made in order when the entry is made, so a
    // work stack keeps document order without recursion.
    std::vector<std::pair<const NavPoint*, CBLOutlineElem*>> pending;
    for (const NavPoint* point : impl_->outlineRoots) {
      if (!point) continue;
      CBLOutlineElem* elem = MakeEntry(point->label, point->target);
      if (!elem) continue;
      entries_.push_back(elem);
      pending.emplace_back(point, elem);
      while (!pending.empty()) {
        const NavPoint* p = pending.back().first;
        CBLOutlineElem* e = pending.back().second;
        pending.pop_back();
        if (!p->children) continue;
        for (const NavPoint* child : *p->children) {
          if (!child) continue;
          CBLOutlineElem* c = MakeEntry(child->label, child->target);
          // A child that cannot be made is never pushed, so its whole subtree is dropped with it.
          if (!c) continue;
          e->children.push_back(c);
          pending.emplace_back(child, c);
        }
      }
    }
  } else if (impl_) {
    for (const GuideReference* ref : impl_->guideList) {
      if (!ref) continue;
      CBLOutlineElem* elem = MakeEntry(ref->title, ref->target);
      if (elem) entries_.push_back(elem);
    }
  }
  // Leaving the cursor past the end makes a Next before First fall back to a search from the
  // start.
  cursor_ = entries_.size();
}

// ---------------------------------------------------------------- resources

namespace {

// text must not be null; the copy includes the terminator, and null is returned when allocation
// fails.
wchar_t* CopyText(const wchar_t* text) {
  size_t n = std::wcslen(text);
  wchar_t* copy = new (std::nothrow) wchar_t[n + 1];
  if (copy) std::wmemcpy(copy, text, n + 1);
  return copy;
}

void ReleaseFontNode(__BLFONTNODE** slot, void*) {
  delete[] (*slot)->filePath;
  delete[] (*slot)->faceName;
  // Nulling the slot leaves the table no pointer to freed memory.
  delete *slot;
  *slot = nullptr;
}

void ReleaseFontData(__BLFONTDATA** slot, void* owner) {
  __BLFONTDATA* data = *slot;
  // The temporary font file is deleted before the path that names it is freed.
  if (data->filePath && *data->filePath) DeleteFileW(data->filePath);
  delete[] data->filePath;
  CBLResource* resources = static_cast<CBLResource*>(owner);
  // The raw bytes are freed only while the owning book still has its implementation; otherwise
  // they are left.
  if (resources && resources->book && resources->book->impl) FreeRawData(data->bytes);
  delete data;
  *slot = nullptr;
}

void ReleaseImage(__BLIMAGEDATA** slot, void* owner) {
  CBLResource* resources = static_cast<CBLResource*>(owner);
  if (resources && resources->book && resources->book->impl) FreeRawData((*slot)->bytes);
  delete *slot;
  *slot = nullptr;
}

// Writes the record's bytes into a new uniquely named file of the book's
// temporary folder. The bytes go into the very file the system created for
// the name, so nothing can be planted under the name in between.
void WriteFontFile(__BLFONTDATA* data, CBLResource* resources) {
  BLBookData* book = resources->book;
  // Nothing is written without a temporary folder or without bytes, so filePath stays null.
  if (!book || book->tempFolder.IsEmpty() || !data->bytes) return;
  wchar_t name[MAX_PATH + 1] = {};
  if (!GetTempFileNameW(book->tempFolder.GetText(), L"BL", 0, name)) return;
  // TRUNCATE_EXISTING fails unless the file already exists, so this opens only the file
  // GetTempFileNameW just created. Share mode 0 keeps other openers out while the bytes are
  // written.
  HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool written = false;
  if (file != INVALID_HANDLE_VALUE) {
    DWORD done = 0;
    // A short write counts as a failure, and so does a failed CloseHandle.
    written = WriteFile(file, data->bytes->data, static_cast<DWORD>(data->bytes->size), &done, nullptr) &&
              done == static_cast<DWORD>(data->bytes->size);
    written = CloseHandle(file) && written;
  }
  if (written) data->filePath = CopyText(name);
  // Without a kept path nobody would delete the file later.
  if (!data->filePath) DeleteFileW(name);
}

}  // namespace

// Each table gets its release callback with this resource set as owner; ReleaseFontData and
// ReleaseImage use that owner to reach the book.
CBLResource::CBLResource(BLBookData* owner)
    : book(owner),
      fontNodes(nullptr, &ReleaseFontNode, this),
      fontData(nullptr, &ReleaseFontData, this),
      images(nullptr, &ReleaseImage, this) {}

CBLResource::~CBLResource() {
  fontNodes.Clear();
  fontData.Clear();
  images.Clear();
}

// The kind picks the table; an unknown kind does nothing, and MoveNext/GetCurrent below answer
// false or null for it.
void CBLResource::Reset(int32_t kind) {
  switch (kind) {
    case BL_RESOURCE_IMAGE: images.Reset(); break;
    case BL_RESOURCE_FONT_NODE: fontNodes.Reset(); break;
    case BL_RESOURCE_FONT_DATA: fontData.Reset(); break;
    default: break;
  }
}

bool CBLResource::MoveNext(int32_t kind) {
  switch (kind) {
    case BL_RESOURCE_IMAGE: return images.MoveNext();
    case BL_RESOURCE_FONT_NODE: return fontNodes.MoveNext();
    case BL_RESOURCE_FONT_DATA: return fontData.MoveNext();
    default: return false;
  }
}

void* CBLResource::GetCurrent(int32_t kind) {
  switch (kind) {
    case BL_RESOURCE_IMAGE: return images.GetCurrent();
    case BL_RESOURCE_FONT_NODE: return fontNodes.GetCurrent();
    case BL_RESOURCE_FONT_DATA: return fontData.GetCurrent();
    default: return nullptr;
  }
}

void* CBLResource::Find(int32_t id, const int32_t* kind) {
  if (!kind) return nullptr;
  switch (*kind) {
    case BL_RESOURCE_IMAGE: return images.Find(id);
    case BL_RESOURCE_FONT_NODE: return fontNodes.Find(id);
    case BL_RESOURCE_FONT_DATA: {
      __BLFONTDATA* data = fontData.Find(id);
      // Font files are written lazily, on the first lookup. If the write fails, filePath stays
      // null and the next Find tries again.
      if (data && !data->filePath) WriteFontFile(data, this);
      return data;
    }
    default: return nullptr;
  }
}

int32_t CBLResource::Build() {
  // The tables are cleared first, so a second Build replaces everything rather than adding to it.
  fontNodes.Clear();
  fontData.Clear();
  images.Clear();
  if (!book || !book->impl || !book->idCounter) return 1;
  CBLBookImpl* impl = book->impl;
  for (const auto& entry : impl->styleTables.fontFamilies) {
    const BLFontFamily* family = entry.second;
    if (!family) continue;
    for (const __BLFONTFACE* face : family->faces) {
      if (!face) continue;
      __BLFONTNODE* node = new (std::nothrow) __BLFONTNODE();
      if (!node) return BL_E_NO_MEMORY;
      // Nodes keep the face's own id; font data and images take fresh ids from the counter.
      node->id = face->id;
      node->familyName = face->name;
      node->genericFamily = face->genericFamily;
      node->style = face->style;
      node->weight = face->weight;
      node->hasSources = face->hasSources;
      if (face->hasSources) {
        // Only a face's first source is read.
        const ManifestItem* source = face->sources.count > 0 ? face->sources.items[0] : nullptr;
        if (!source) {
          delete node;
          return BL_E_NO_MEMORY;
        }
        __BLFONTDATA* data = new (std::nothrow) __BLFONTDATA();
        if (!data) {
          delete node;
          return BL_E_NO_MEMORY;
        }
        data->id = book->idCounter->Take();
        // ReadResource may return null; the record is still added, and WriteFontFile then skips
        // it.
        data->bytes = impl->ReadResource(source->href.GetText());
        fontData.Add(data, data->id);
        // emplace does not overwrite, so when two faces share a source href, pathMap keeps the id
        // of the first.
        pathMap.emplace(source->href, data->id);
        node->fontDataId = data->id;
      }
      fontNodes.Add(node, node->id);
    }
  }
  // The images the content documents show, in the order of their first use.
  for (const ManifestItem* item : impl->images) {
    // Manifest items that are not images are skipped without taking an id.
    if (!item || item->kind != BL_ITEM_IMAGE) continue;
    __BLIMAGEDATA* image = new (std::nothrow) __BLIMAGEDATA();
    if (!image) return BL_E_NO_MEMORY;
    image->id = book->idCounter->Take();
    image->bytes = impl->ReadResource(item->href.GetText());
    pathMap.emplace(item->href, image->id);
    images.Add(image, image->id);
  }
  return 0;
}

int32_t FindResourceIdByPath(const wchar_t* path, CBLResource* resources) {
  if (!path || !resources || resources->pathMap.empty()) return 0;
  auto it = resources->pathMap.find(CWideString(path));
  return it == resources->pathMap.end() ? 0 : it->second;
}

int32_t FindOrAddFontNode(CBLResource* resources, const wchar_t* path, const wchar_t* face, int32_t weight,
                          int32_t style) {
  if (!resources || !path || !face) return 0;
  CWideString key;
  // The key joins weight, style, path and face: weight 700, style 1, path "a.ttf" and face "Serif"
  // give "#_700_1_#a.ttfSerif".
  key.Format(L"#_%d_%d_#", static_cast<int>(weight), static_cast<int>(style));
  key.Append(path);
  key.Append(face);
  auto it = resources->fontNodeKeys.find(key);
  if (it != resources->fontNodeKeys.end()) return it->second->id;
  __BLFONTNODE* node = new (std::nothrow) __BLFONTNODE();
  if (!node) return 0;
  node->style = style;
  node->weight = weight;
  node->filePath = CopyText(path);
  node->faceName = CopyText(face);
  if (!node->filePath || !node->faceName) {
    delete[] node->filePath;
    delete[] node->faceName;
    delete node;
    return 0;
  }
  // familyName shares faceName's buffer, which ReleaseFontNode frees once, through faceName.
  node->familyName = node->faceName;
  // Without a book or counter the node's id is 0, the same value as this function's failure
  // result.
  node->id = resources->book && resources->book->idCounter ? resources->book->idCounter->Take() : 0;
  resources->fontNodeKeys[key] = node;
  resources->fontNodes.Add(node, node->id);
  return node->id;
}

// ---------------------------------------------------------------- style table

namespace {

const __BLSTYLEEXT kDefaultEntry{};

void ReleaseStyleEntry(__BLSTYLEEXT** slot, void*) {
  delete *slot;
  *slot = nullptr;
}

}  // namespace

const __BLSTYLEEXT* CBLStyleTable::DefaultEntry() { return &kDefaultEntry; }

// The shared default entry is handed out only as const.
CBLStyleTable::CBLStyleTable(BLBookData* book)
    : entries_(const_cast<__BLSTYLEEXT*>(&kDefaultEntry), &ReleaseStyleEntry, nullptr), book_(book) {}

double CBLStyleTable::StyleFontSize(const __BLLENGTH& size, int32_t keyword, int32_t step) const {
  // Without a book, the base is 16 and the basis keeps its defaults.
  const double base = book_ ? book_->defaultFontSize : 16.0;
  BLLengthBasis basis;
  if (book_) {
    basis.resolution = book_->resolution;
    basis.defaultFontSize = book_->defaultFontSize;
  }
  double result = base;
  switch (keyword) {
    case 2: result = base / 1.728; break;
    case 3: result = base / 1.44; break;
    case 4: result = base / 1.2; break;
    case 5: result = base; break;
    case 6: result = base * 1.2; break;
    case 7: result = base * 1.2 * 1.2; break;
    case 8: result = base * 1.2 * 1.2 * 1.2; break;
    case 1:
    case 9:
    case 10: result = size.unit != 0 ? ResolveLength(base, basis, size) : base; break;
    default: break;
  }
  // A non-positive result becomes 20 before the step is applied.
  if (result <= 0) result = 20.0;
  // Step 2 enlarges by 1.2 and step 3 shrinks by it, so keyword 6 with step 2 gives 16 × 1.2 × 1.2
  // = 23.04.
  if (step == 2) result *= 1.2;
  if (step == 3) result /= 1.2;
  return result;
}

// Font size, line height, margins and paddings resolve against the default font size; indent,
// width and height resolve against the page width.
int32_t CBLStyleTable::Build() {
  entries_.Clear();
  if (!book_ || !book_->impl) return 1;
  BLLengthBasis basis;
  basis.resolution = book_->resolution;
  basis.defaultFontSize = book_->defaultFontSize;
  const double fontBase = book_->defaultFontSize;
  const double pageWidth = book_->PageWidth();
  for (const auto& pair : book_->impl->styleTables.computedById) {
    const __BLSTYLE* style = pair.second;
    if (!style) continue;
    __BLSTYLEEXT* entry = new (std::nothrow) __BLSTYLEEXT();
    if (!entry) return BL_E_NO_MEMORY;
    entry->id = style->id;
    entry->style = style;
    if (const __BLFONTSTYLE* font = style->Font()) {
      if (!font->faces.empty() && font->faces[0]) entry->fontNodeId = font->faces[0]->id;
      entry->fontSize = StyleFontSize(font->size, font->sizeKind, font->sizeStep);
      entry->colour = font->colour;
      entry->fontStyle = font->style;
      entry->fontWeight = font->weight;
      entry->lineHeight = ResolveLength(fontBase, basis, font->lineHeight);
    }
    if (const __BLTEXTSTYLE* text = style->Text()) {
      // A negative align is stored as left.
      entry->align = text->align < 0 ? BL_ALIGN_LEFT : text->align;
      entry->indent = ResolveLength(pageWidth, basis, text->indent);
    }
    if (const __BLBOXSTYLE* box = style->Box()) {
      // Box sizes are truncated to whole pixels by the cast.
      entry->width = static_cast<int32_t>(ResolveLength(pageWidth, basis, box->width));
      entry->height = static_cast<int32_t>(ResolveLength(pageWidth, basis, box->height));
    }
    if (const __BLEDGES* margin = style->Margin()) {
      entry->margins[0] = ResolveLength(fontBase, basis, margin->top);
      entry->margins[1] = ResolveLength(fontBase, basis, margin->bottom);
      entry->margins[2] = ResolveLength(fontBase, basis, margin->left);
      entry->margins[3] = ResolveLength(fontBase, basis, margin->right);
    }
    if (const __BLEDGES* padding = style->Padding()) {
      entry->paddings[0] = ResolveLength(fontBase, basis, padding->top);
      entry->paddings[1] = ResolveLength(fontBase, basis, padding->bottom);
      entry->paddings[2] = ResolveLength(fontBase, basis, padding->left);
      entry->paddings[3] = ResolveLength(fontBase, basis, padding->right);
    }
    entries_.Add(entry, entry->id);
  }
  return 0;
}
