// CBLStyleVocabulary: the CSS and HTML words the engine understands, built
// once when the library starts and read-only afterwards (any number of
// readers, no lock).
//
//   keyword groups 0..29  word -> int32 (group 0: property names 1..80,
//                         group 5: at-rules, group 14: element names, the
//                         rest: keyword values of properties, units, fonts)
//   colour map            name -> {alpha, red, green, blue}
//   tag map               element name -> tag record (case-insensitive)
//
// Words and colour names match in full, folding only 'A'..'Z'.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "compare_wide.h"
#include "tag_action_base.h"
#include "wide_string.h"

struct BLTagRecord {
  int32_t tagId;
  CBLXMLTagActionBase* action;  // owned by the vocabulary; null for none
};

struct BLColour {
  int32_t alpha;
  int32_t red;
  int32_t green;
  int32_t blue;
};

class CBLStyleVocabulary {
 public:
  static constexpr int kGroupCount = 30;
  static constexpr int kPropertyGroup = 0;
  static constexpr int kTagNameGroup = 14;

  CBLStyleVocabulary() = default;
  // Deletes every tag record's action, then the tables.
  ~CBLStyleVocabulary();
  CBLStyleVocabulary(const CBLStyleVocabulary&) = delete;
  CBLStyleVocabulary& operator=(const CBLStyleVocabulary&) = delete;

  // Fills the colour map, then the property names and keyword groups. The
  // tag map and group 14 are filled by the tag vocabulary's builder.
  void BuildKeywordTables();

  // False for a group of 30 or more, a null or empty word, or a word the
  // group does not hold; else true and *value (value may be null).
  bool LookupKeyword(const wchar_t* begin, const wchar_t* end, int group, int32_t* value) const;
  // The property's id 1..80, or 0.
  int32_t LookupPropertyId(const wchar_t* begin, const wchar_t* end) const;
  // Null for a null or empty name or an unknown element.
  const BLTagRecord* FindTagRecord(const wchar_t* name) const;
  // False when the name is not a colour.
  bool LookupColour(const wchar_t* begin, const wchar_t* end, BLColour* colour) const;

  // Inserts (or overwrites) a colour: alpha 255, 0xRRGGBB.
  void AddNamedColour(uint32_t rgb, const wchar_t* name);
  // Inserts (or overwrites) a word of a group; groups 0..29 only.
  void AddKeyword(int group, const wchar_t* word, int32_t value);
  // Enters a tag record (the vocabulary takes the action over); a name
  // already present keeps its first record and the new action is deleted.
  void AddTagRecord(const wchar_t* name, int32_t tagId, CBLXMLTagActionBase* action);
  // Gives an entered tag its action (the vocabulary takes it over and
  // deletes an action it replaces); an unknown name deletes the action.
  void SetTagAction(const wchar_t* name, CBLXMLTagActionBase* action);

  size_t ColourCount() const { return colours_.size(); }

 private:
  using WordMap = std::map<std::wstring, int32_t, WordLess>;

  using TagMap = std::map<CWideString, BLTagRecord, CompareWideNoCaseLess>;
  // Remakes the hash index of the tag map (open addressing, a power of two
  // at least twice the tags): every element is looked up twice by name,
  // and the map's walk of folded compares was a visible share of parsing.
  void IndexTags();

  TagMap tags_;
  std::vector<TagMap::value_type*> tagIndex_;
  WordMap groups_[kGroupCount];
  std::map<std::wstring, BLColour, WordLess> colours_;
};
