/*
 * Keyword groups and colours are ordered maps searched by the exact span of a word. Tags sit in an
 * ordered map, with a side index of pointers to its entries that FindTagRecord probes. Pointers
 * into a std::map survive later inserts, so the index is remade only to resize it and take in the
 * new tag.
 */
#include "style_vocabulary.h"

#include "style_tables.h"

namespace {

// Hash of a name as the tag map compares it ('A'..'Z' folded); its length
// through *length.
uint32_t FoldedHash(const wchar_t* name, size_t* length) {
  // FNV-1a over folded characters, so names that differ only in 'A'..'Z' case hash to the same
  // slot, as FindTagRecord's probe needs.
  uint32_t h = 2166136261u;
  const wchar_t* at = name;
  for (; *at; ++at) h = (h ^ static_cast<uint32_t>(FoldCase(*at))) * 16777619u;
  *length = static_cast<size_t>(at - name);
  return h;
}

}  // namespace

CBLStyleVocabulary::~CBLStyleVocabulary() {
  for (auto& entry : tags_) {
    if (entry.second.action) entry.second.action->DeletingDestructor();
  }
}

void CBLStyleVocabulary::BuildKeywordTables() {
  AddNamedColours(this);
  AddStyleKeywords(this);
}

bool CBLStyleVocabulary::LookupKeyword(const wchar_t* begin, const wchar_t* end, int group,
                                       int32_t* value) const {
  if (group < 0 || group >= kGroupCount || !begin || !end || end <= begin) return false;
  const WordMap& map = groups_[group];
  auto it = map.find(std::wstring_view(begin, static_cast<size_t>(end - begin)));
  if (it == map.end()) return false;
  if (value) *value = it->second;
  return true;
}

int32_t CBLStyleVocabulary::LookupPropertyId(const wchar_t* begin, const wchar_t* end) const {
  int32_t id = 0;
  return LookupKeyword(begin, end, kPropertyGroup, &id) ? id : 0;
}

const BLTagRecord* CBLStyleVocabulary::FindTagRecord(const wchar_t* name) const {
  if (!name || !*name || tagIndex_.empty()) return nullptr;
  size_t length = 0;
  const size_t mask = tagIndex_.size() - 1;
  // The index has at least twice as many slots as tags, so a probe always meets an empty slot and
  // ends with null for an unknown name.
  for (size_t at = FoldedHash(name, &length) & mask;; at = (at + 1) & mask) {
    TagMap::value_type* entry = tagIndex_[at];
    if (!entry) return nullptr;
    // The length test rejects most slot collisions before the full compare.
    if (static_cast<size_t>(entry->first.GetLength()) == length && CompareWide(entry->first.GetText(), name, true) == 0)
      return &entry->second;
  }
}

void CBLStyleVocabulary::IndexTags() {
  // The size is the smallest power of two, at least 16, that is not below twice the tag count: 92
  // tags go 16, 32, 64, 128, 256, so 256 slots.
  size_t size = 16;
  while (size < tags_.size() * 2) size *= 2;
  tagIndex_.assign(size, nullptr);
  size_t length = 0;
  for (auto& entry : tags_) {
    size_t at = FoldedHash(entry.first.GetText(), &length) & (size - 1);
    while (tagIndex_[at]) at = (at + 1) & (size - 1);
    tagIndex_[at] = &entry;
  }
}

bool CBLStyleVocabulary::LookupColour(const wchar_t* begin, const wchar_t* end,
                                      BLColour* colour) const {
  if (!begin || !end || end <= begin) return false;
  auto it = colours_.find(std::wstring_view(begin, static_cast<size_t>(end - begin)));
  if (it == colours_.end()) return false;
  if (colour) *colour = it->second;
  return true;
}

void CBLStyleVocabulary::AddNamedColour(uint32_t rgb, const wchar_t* name) {
  if (!name || !*name) return;
  // Example: 0xFF8000 gives alpha 255, red 255, green 128, blue 0.
  BLColour c{255, static_cast<int32_t>((rgb >> 16) & 0xFF), static_cast<int32_t>((rgb >> 8) & 0xFF),
             static_cast<int32_t>(rgb & 0xFF)};
  colours_[name] = c;
}

void CBLStyleVocabulary::AddKeyword(int group, const wchar_t* word, int32_t value) {
  if (group < 0 || group >= kGroupCount || !word || !*word) return;
  groups_[group][word] = value;
}

void CBLStyleVocabulary::AddTagRecord(const wchar_t* name, int32_t tagId,
                                      CBLXMLTagActionBase* action) {
  // A duplicate name makes emplace fail; the action is still deleted because the caller handed it
  // over.
  if (!name || !*name || !tags_.emplace(CWideString(name), BLTagRecord{tagId, action}).second) {
    if (action) action->DeletingDestructor();
    return;
  }
  IndexTags();
}

void CBLStyleVocabulary::SetTagAction(const wchar_t* name, CBLXMLTagActionBase* action) {
  auto it = name && *name ? tags_.find(CWideString(name)) : tags_.end();
  if (it == tags_.end()) {
    if (action) action->DeletingDestructor();
    return;
  }
  // Passing the action already stored must not delete it, or the record would keep a freed
  // pointer.
  if (it->second.action && it->second.action != action) it->second.action->DeletingDestructor();
  it->second.action = action;
}
