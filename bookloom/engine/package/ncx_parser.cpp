/*
 * Drives a stack of states through the elements of a navigation document. Each start pushes the
 * state its element earns and each end pops one, so an unknown element pushes kOther and
 * everything beneath it is ignored until it closes. OpenPoint makes a point with a matching text
 * slot, and label text gathers while a text element inside a navLabel is open. ClosePoint hands
 * the point to its parent or to the book's outline roots. Begin runs before parsing, and ending
 * the ncx or navMap element calls SetStop.
 */
#include "ncx_parser.h"

#include <cwchar>
#include <new>

#include "compare_wide.h"
#include "path_helpers.h"

namespace {

enum NCXState : int32_t { kDocument, kNcx, kNavMap, kNavPoint, kNavLabel, kContent, kLabelText, kOther };

const wchar_t kNcxNamespace[] = L"http://www.daisy.org/z3986/2005/ncx/";

// C-style integer (decimal, 0x hexadecimal, leading-0 octal); negative or
// missing gives 0.
int32_t ReadPlayOrder(const wchar_t* text) {
  if (!text) return 0;
  // Base 0 lets wcstol read the prefix: "0x1A" gives 26, "017" gives 15, "12abc" gives 12, and
  // text with no number gives 0.
  long value = std::wcstol(text, nullptr, 0);
  return value < 0 ? 0 : static_cast<int32_t>(value);
}

}  // namespace

CBLNCXParser::~CBLNCXParser() { ResetState(); }

void CBLNCXParser::Begin(BLPackage* book, const CWideString& documentPath) {
  ResetState();
  book_ = book;
  documentPath_ = documentPath;
}

void CBLNCXParser::ResetState() {
  for (NavPoint* p : open_) DestroyNavPoint(p);
  open_.clear();
  texts_.clear();
  // One kDocument entry at the bottom means the first element is judged as the document's root.
  states_.assign(1, kDocument);
  book_ = nullptr;
  documentPath_.Empty();
  prefix_.Empty();
  sequence_ = 0;
  navMapSeen_ = false;
}

int CBLNCXParser::StartElement(const wchar_t* name, const wchar_t** attributes) {
  // Once the root has bound the NCX namespace to a prefix, that prefix is stripped from each later
  // name before it is compared.
  if (!prefix_.IsEmpty()) StripPrefix(prefix_, name, &name);
  // An empty stack, reached after more ends than starts, treats the element as unknown.
  int32_t top = states_.empty() ? kOther : states_.back();
  int32_t next = kOther;
  switch (top) {
    case kDocument:
      if (LocalNameIs(name, L"ncx")) {
        next = kNcx;
        // Attributes come as name, value pairs and end at a null name.
        for (const wchar_t** a = attributes; a && a[0]; a += 2) {
          const wchar_t* p = nullptr;
          // Only an xmlns attribute with a non-empty rest and a value equal to the namespace,
          // ignoring case, sets the prefix; a default declaration leaves it empty.
          if (StripPrefix(L"xmlns", a[0], &p) && *p && CompareWide(a[1], kNcxNamespace, true) == 0)
            prefix_ = p;
        }
      }
      break;
    case kNcx:
      if (NameEquals(name, L"navMap")) {
        next = kNavMap;
        navMapSeen_ = true;
      }
      break;
    case kNavMap:
      if (NameEquals(name, L"navPoint")) {
        next = kNavPoint;
        OpenPoint(attributes);
      }
      break;
    case kNavPoint:
      if (NameEquals(name, L"navLabel")) {
        // A label is taken only while some point is open.
        if (!open_.empty()) next = kNavLabel;
      } else if (NameEquals(name, L"content")) {
        next = kContent;
        const wchar_t* src = GetAttribute(attributes, L"src");
        NavPoint* point = open_.empty() ? nullptr : open_.back();
        if (src && point) {
          // The src is resolved against the navigation document's own path, then ResolveLink
          // matches the target against the book.
          ResolveRelativePath(documentPath_, CWideString(src), &point->target.path);
          ResolveLink(book_, &point->target);
        }
      } else if (NameEquals(name, L"navPoint")) {
        next = kNavPoint;
        OpenPoint(attributes);
      }
      break;
    case kNavLabel:
      if (NameEquals(name, L"text")) next = kLabelText;
      break;
    default:
      break;
  }
  // Every start pushes exactly one state and EndElement pops exactly one, so the stack follows the
  // document's depth.
  states_.push_back(next);
  return 0;
}

void CBLNCXParser::SetPointSource(PointSource source, void* context) {
  pointSource_ = source;
  pointContext_ = context;
}

void CBLNCXParser::OpenPoint(const wchar_t** attributes) {
  // sequence_ rises even when no point could be made, so the numbers keep document order: the
  // first point gets 1.
  NavPoint* point = pointSource_ ? pointSource_(pointContext_) : new (std::nothrow) NavPoint;
  ++sequence_;
  if (point) {
    point->playOrder = ReadPlayOrder(GetAttribute(attributes, L"playOrder"));
    point->sequence = sequence_;
  }
  // texts_ and open_ must grow together: if the second push fails, the first is undone and the
  // point is destroyed.
  try {
    texts_.emplace_back();
    open_.push_back(point);
  } catch (const std::bad_alloc&) {
    if (texts_.size() > open_.size()) texts_.pop_back();
    DestroyNavPoint(point);
  }
}

void CBLNCXParser::ClosePoint() {
  if (open_.empty()) return;
  NavPoint* point = open_.back();
  open_.pop_back();
  // The gathered label is copied in only when non-empty, and the slot is popped either way, so
  // texts_ stays aligned with open_.
  if (point && !texts_.back().empty()) point->label.Append(texts_.back().c_str());
  texts_.pop_back();
  if (!point) return;
  try {
    if (!open_.empty()) {
      NavPoint* parent = open_.back();
      if (!parent) {
        // The parent could not be made: its children go with it.
        DestroyNavPoint(point);
        return;
      }
      // The children list is made only when a first child arrives.
      if (!parent->children) parent->children = new std::vector<NavPoint*>;
      parent->children->push_back(point);
    } else if (book_) {
      book_->outlineRoots.push_back(point);
    } else {
      DestroyNavPoint(point);
    }
  } catch (const std::bad_alloc&) {
    // A point that cannot be attached is destroyed rather than lost.
    DestroyNavPoint(point);
  }
}

int CBLNCXParser::EndElement(const wchar_t*) {
  if (states_.empty()) return 0;
  int32_t top = states_.back();
  // Only a navPoint's end closes a point; its state is still on top, so open_.back() is that
  // point.
  if (top == kNavPoint) ClosePoint();
  // Ending the ncx or the first navMap calls SetStop, so a later navMap is never read.
  if (top == kNcx || top == kNavMap) SetStop();
  states_.pop_back();
  return 0;
}

int CBLNCXParser::CharacterData(const wchar_t* text, int length) {
  // Text counts only directly inside a label's text element of an open point. Chunks of one label
  // are appended, so split character data joins up.
  if (states_.empty() || states_.back() != kLabelText || open_.empty() || length <= 0) return 0;
  if (!open_.back()) return 0;  // a point that could not be made: its text has nowhere to go
  try {
    texts_.back().append(text, static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
  }
  return 0;
}
