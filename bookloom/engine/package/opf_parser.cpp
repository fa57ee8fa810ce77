/*
 * Handles the parse events of a package document. StartElement pushes one state per element,
 * chosen from the parent's state and the element's name, and EndElement pops it, so unrecognised
 * elements nest as kOther and their content is ignored. Metadata leaves set slot_, CharacterData
 * gathers their text per slot, and FlushText copies it into the book afterwards. Manifest items,
 * itemrefs and guide or tour references enter the book's maps and lists as their start tags
 * arrive. Call Begin before parsing and ResetState after it.
 */
#include "opf_parser.h"

#include <new>

#include "compare_wide.h"
#include "path_helpers.h"

namespace {

// kItemRef, kReference, kSite and kLeaf have no case below, so any child of them gets kOther.
enum OPFState : int32_t {
  kDocument, kPackage, kMetadata, kManifest, kSpine, kGuide, kTour,
  kLeaf, kItemRef, kReference, kSite, kOther,
};

const wchar_t kPackageNamespace[] = L"http://www.idpf.org/2007/opf";
const wchar_t kDublinCoreNamespace[] = L"http://purl.org/dc/elements/1.1/";

struct SlotName {
  const wchar_t* name;
  int32_t slot;
};

// Dublin Core local names and their slots. Creator is handled apart, because its role attribute
// chooses between two slots.
const SlotName kSlots[] = {
    {L"title", BL_META_TITLE},         {L"language", BL_META_LANGUAGE},
    {L"subject", BL_META_SUBJECT},     {L"publisher", BL_META_PUBLISHER},
    {L"identifier", BL_META_IDENTIFIER}, {L"description", BL_META_DESCRIPTION},
    {L"coverage", BL_META_COVERAGE},   {L"source", BL_META_SOURCE},
    {L"date", BL_META_DATE},           {L"rights", BL_META_RIGHTS},
    {L"contributor", BL_META_CONTRIBUTOR}, {L"type", BL_META_TYPE},
    {L"format", BL_META_FORMAT},       {L"relation", BL_META_RELATION},
    {L"builder", BL_META_BUILDER},     {L"builder_version", BL_META_BUILDER_VERSION},
};

}  // namespace

void CBLOPFParser::Begin(BLPackage* book, const CWideString& documentPath) {
  ResetState();
  book_ = book;
  documentPath_ = documentPath;
}

void CBLOPFParser::ResetState() {
  // The stack starts with kDocument, so the first element is examined as the root.
  states_.assign(1, kDocument);
  book_ = nullptr;
  documentPath_.Empty();
  packagePrefix_.Empty();
  dcPrefix_.Empty();
  coverId_.Empty();
  slot_ = 0;
  for (std::wstring& t : texts_) t.clear();
  spineSeen_ = false;
}

void CBLOPFParser::RecordPrefixes(const wchar_t** attributes) {
  if (!attributes) return;
  for (; attributes[0]; attributes += 2) {
    const wchar_t* prefix = nullptr;
    // Only attributes that StripPrefix splits on xmlns with a non-empty remainder declare a
    // prefix. A later declaration of the same namespace replaces an earlier prefix.
    if (!StripPrefix(L"xmlns", attributes[0], &prefix) || !*prefix) continue;
    if (CompareWide(attributes[1], kPackageNamespace, true) == 0) {
      packagePrefix_ = prefix;
    } else if (CompareWide(attributes[1], kDublinCoreNamespace, true) == 0) {
      dcPrefix_ = prefix;
    }
  }
}

int CBLOPFParser::StartElement(const wchar_t* name, const wchar_t** attributes) {
  // The package prefix is stripped from every element name in every state; StripPrefix's result is
  // not checked here.
  if (!packagePrefix_.IsEmpty()) StripPrefix(packagePrefix_, name, &name);
  // An empty stack, as after more end tags than start tags, treats the element as unknown.
  int32_t top = states_.empty() ? kOther : states_.back();
  int32_t next = kOther;
  switch (top) {
    case kDocument:
      // The root is matched by local name; deeper levels compare the stripped name whole.
      if (LocalNameIs(name, L"package")) {
        next = kPackage;
        RecordPrefixes(attributes);
      }
      break;
    case kPackage:
      if (NameEquals(name, L"metadata")) {
        next = kMetadata;
        RecordPrefixes(attributes);
      } else if (NameEquals(name, L"manifest")) {
        next = kManifest;
      } else if (NameEquals(name, L"spine")) {
        next = kSpine;
        spineSeen_ = true;
        // The toc id is looked up in idMap, which holds only items from a manifest already read,
        // so a manifest after the spine leaves no navigation item.
        const wchar_t* toc = GetAttribute(attributes, L"toc");
        if (toc && *toc && book_) {
          auto it = book_->idMap.find(CWideString(toc));
          if (it != book_->idMap.end()) {
            it->second->kind = BL_ITEM_NAVIGATION;
            book_->navigationItem = it->second;
          }
        }
      } else if (NameEquals(name, L"guide")) {
        next = kGuide;
      } else if (NameEquals(name, L"tour")) {
        next = kTour;
      }
      break;
    case kMetadata:
      // dc-metadata adds another metadata level and may declare prefixes of its own.
      if (NameEquals(name, L"dc-metadata")) {
        next = kMetadata;
        RecordPrefixes(attributes);
      } else {
        // Every other child of metadata becomes a leaf, even when Classify picks no slot. With
        // slot_ at 0, CharacterData ignores its text.
        next = kLeaf;
        Classify(name, attributes);
      }
      break;
    case kManifest:
      if (NameEquals(name, L"item")) {
        next = kLeaf;
        AddManifestItem(attributes);
      }
      break;
    case kSpine:
      if (NameEquals(name, L"itemref")) {
        next = kItemRef;
        AddSpineEntry(attributes);
      }
      break;
    case kGuide:
      if (NameEquals(name, L"reference")) {
        next = kReference;
        AddGuideReference(attributes);
      }
      break;
    case kTour:
      if (NameEquals(name, L"site")) {
        next = kSite;
        AddGuideReference(attributes);
      }
      break;
    default:
      break;
  }
  // A state is pushed for each start tag, matched or not, which keeps the stack in step with
  // EndElement.
  states_.push_back(next);
  return 0;
}

int CBLOPFParser::EndElement(const wchar_t*) {
  if (states_.empty()) return 0;
  int32_t top = states_.back();
  // Closing the package element stops the parse, so nothing after it is read.
  if (top == kPackage) SetStop();
  // Text between a leaf's end and the next leaf must not land in the old slot.
  if (top == kLeaf) slot_ = 0;
  states_.pop_back();
  return 0;
}

void CBLOPFParser::Classify(const wchar_t* name, const wchar_t** attributes) {
  const wchar_t* local = nullptr;
  // Only names carrying the Dublin Core prefix reach the slot table; an unknown name of that
  // namespace leaves slot_ at 0.
  if (!dcPrefix_.IsEmpty() && StripPrefix(dcPrefix_, name, &local)) {
    if (NameEquals(local, L"creator")) {
      const wchar_t* role = GetAttribute(attributes, L"role");
      // A role whose local name is aut files the text as author; any other role, or none, files it
      // as creator.
      slot_ = (role && LocalNameIs(role, L"aut")) ? BL_META_AUTHOR : BL_META_CREATOR;
      return;
    }
    for (const SlotName& s : kSlots) {
      if (NameEquals(local, s.name)) {
        slot_ = s.slot;
        return;
      }
    }
    return;
  }
  // Outside Dublin Core, only meta name="cover" with a content counts; a later one replaces the
  // recorded id. ParseOPFDocument resolves it once the whole manifest is known.
  if (NameEquals(name, L"meta")) {
    const wchar_t* metaName = GetAttribute(attributes, L"name");
    const wchar_t* content = GetAttribute(attributes, L"content");
    if (metaName && content && NameEquals(metaName, L"cover")) coverId_ = content;
  }
}

int CBLOPFParser::CharacterData(const wchar_t* text, int length) {
  // Only text directly inside a slotted leaf counts. Without memory, the piece is dropped without
  // an error.
  if (states_.empty() || states_.back() != kLeaf || slot_ == 0 || !book_ || length <= 0) return 0;
  try {
    // Slots run from 1 to 20, all within the 21 texts.
    texts_[slot_].append(text, static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

void CBLOPFParser::FlushText() {
  // Slot 0 is never filled. Texts are appended to what the book already holds, so values flushed
  // earlier into the same book are extended, not replaced.
  for (int slot = 0; slot < BLPackage::kMetadataSlots; ++slot) {
    std::wstring& t = texts_[slot];
    if (t.empty()) continue;
    if (book_) {
      book_->EnsureMetadataSlots();
      book_->metadata[static_cast<size_t>(slot)].Append(t.c_str());
    }
    t.clear();
  }
}

void CBLOPFParser::ApplyCoverId(ManifestItem* item, const wchar_t* id) {
  // The first matching item stays the candidate for each kind. Because of the else-if, an item
  // matched as cover page is not also taken as cover image.
  if (!book_->manifestCoverPage && (NameEquals(id, L"coverpage") || NameEquals(id, L"cover-page"))) {
    book_->manifestCoverPage = item;
  } else if (!book_->manifestCoverImage &&
             (NameEquals(id, L"coverimage") || NameEquals(id, L"cover-image") || NameEquals(id, L"cover"))) {
    book_->manifestCoverImage = item;
  }
}

void CBLOPFParser::AddManifestItem(const wchar_t** attributes) {
  const wchar_t* href = GetAttribute(attributes, L"href");
  if (!href || !*href || !book_) return;
  CWideString resolved;
  // Items are keyed by their resolved href. Two item elements naming the same file share one
  // record, which collects both ids.
  ResolveRelativePath(documentPath_, CWideString(href), &resolved);
  ManifestItem* item;
  auto found = book_->pathMap.find(resolved);
  if (found != book_->pathMap.end()) {
    item = found->second;
  } else {
    item = new (std::nothrow) ManifestItem;
    if (!item) return;
    item->href = resolved;
    try {
      book_->pathMap.emplace(item->href, item);
    } catch (const std::bad_alloc&) {
      delete item;
      return;
    }
  }
  const wchar_t* id = GetAttribute(attributes, L"id");
  // An item without an id is kept in the path map, but no itemref or toc can name it.
  if (!id || !*id) return;
  ApplyCoverId(item, id);
  try {
    item->ids.push_back(CWideString(id));
    // For a repeated id, emplace keeps the first item in idMap, while this item still lists the
    // id.
    book_->idMap.emplace(CWideString(id), item);
  } catch (const std::bad_alloc&) {
  }
}

void CBLOPFParser::AddSpineEntry(const wchar_t** attributes) {
  const wchar_t* idref = GetAttribute(attributes, L"idref");
  if (!idref || !*idref || !book_) return;
  auto it = book_->idMap.find(CWideString(idref));
  if (it == book_->idMap.end()) return;
  ManifestItem* item = it->second;
  try {
    SpineRecord* record;
    // A document named by several itemrefs shares one record, which is pushed once per itemref.
    // Example: itemrefs a, b, a give a spine of three entries, and a's spinePosition ends at 3.
    auto known = book_->spineMap.find(item->href);
    if (known != book_->spineMap.end()) {
      record = known->second;
    } else {
      record = new SpineRecord;
      record->item = item;
      try {
        book_->spineMap.emplace(item->href, record);
      } catch (const std::bad_alloc&) {
        delete record;
        // Rethrowing reaches the outer catch, so the itemref is dropped without a record that no
        // map owns.
        throw;
      }
    }
    book_->spine.push_back(record);
    item->kind = BL_ITEM_SPINE;
    item->spinePosition = static_cast<int32_t>(book_->spine.size());
  } catch (const std::bad_alloc&) {
  }
}

void CBLOPFParser::AddGuideReference(const wchar_t** attributes) {
  if (!book_) return;
  auto* ref = new (std::nothrow) GuideReference;
  if (!ref) return;
  ref->title = GetAttribute(attributes, L"title");
  const wchar_t* href = GetAttribute(attributes, L"href");
  // Without an href, the target path stays empty.
  if (href && *href) ResolveRelativePath(documentPath_, CWideString(href), &ref->target.path);
  const wchar_t* type = GetAttribute(attributes, L"type");
  if (type) {
    if (NameEquals(type, L"text")) ref->type = BL_GUIDE_TEXT;
    else if (NameEquals(type, L"cover")) ref->type = BL_GUIDE_COVER;
    else if (NameEquals(type, L"other.ms-coverimage-standard")) ref->type = BL_GUIDE_COVER_IMAGE;
  }
  ResolveLink(book_, &ref->target);
  try {
    book_->guideList.push_back(ref);
  } catch (const std::bad_alloc&) {
    delete ref;
    return;
  }
  ManifestItem* item = ref->target.item;
  // A cover reference counts as cover page only if its item is already in the spine, which needs
  // the spine to precede the guide.
  if (ref->type == BL_GUIDE_COVER && !book_->guideCoverPage && item && item->spinePosition > 0) {
    book_->guideCoverPage = item;
  } else if (ref->type == BL_GUIDE_COVER_IMAGE && !book_->guideCoverImage && item) {
    book_->guideCoverImage = item;
  }
}
