#include "style_vocabulary.h"

#include "style_tables.h"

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
  if (!name || !*name) return nullptr;
  auto it = tags_.find(name);
  return it == tags_.end() ? nullptr : &it->second;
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
  if (!name || !*name || !tags_.emplace(CWideString(name), BLTagRecord{tagId, action}).second) {
    if (action) action->DeletingDestructor();
  }
}

void CBLStyleVocabulary::SetTagAction(const wchar_t* name, CBLXMLTagActionBase* action) {
  auto it = name && *name ? tags_.find(CWideString(name)) : tags_.end();
  if (it == tags_.end()) {
    if (action) action->DeletingDestructor();
    return;
  }
  if (it->second.action && it->second.action != action) it->second.action->DeletingDestructor();
  it->second.action = action;
}
