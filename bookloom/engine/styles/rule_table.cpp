/*
 * Builds and queries a book's rule table and cascade. RegisterRule files a rule's style under each
 * selector, either merging it into an existing entry with the same sheet and ancestors or adding a
 * new entry that owns a style registered by id. ComputeElementStyle gathers the entries that match
 * an element from its key buckets, its tag bucket and the universal list, then merges them into
 * one style, cached by the list of style pointers. ComputeInheritedStyle folds the styles along an
 * element path and fills gaps from the default style, cached by the id list. Whenever merging may
 * change font families, faces are resolved again through ResolveFontFaces.
 */
#include "rule_table.h"

#include <algorithm>
#include <new>

#include "font_faces.h"
#include "package_records.h"
#include "style_tables_lifetime.h"

namespace {

// Equal only with the same length and, part by part in order, the same tag and key.
bool SameAncestors(const std::vector<__BLSELECTORPART>& a, const std::vector<__BLSELECTORPART>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].tag != b[i].tag || !(a[i].key == b[i].key)) return false;
  }
  return true;
}

// A key wins over a tag: a selector with key ".a" and a tag goes to keyBuckets[".a"].tags[tag].
// operator[] creates the bucket when it is missing.
BLRuleList& ListFor(BLStyleTables& t, const __BLSELECTOR& selector) {
  if (!selector.key.IsEmpty()) {
    BLKeyBucket& bucket = t.keyBuckets[selector.key];
    return selector.tag != 0 ? bucket.tags[selector.tag] : bucket.rules;
  }
  if (selector.tag != 0) return t.tagBuckets[selector.tag];
  return t.universalRules;
}

bool HasFamilies(const __BLSTYLE* s) { return s->Font() && !s->Font()->families.empty(); }

// Merges the source into the target; the face list of a target whose
// families may have changed is resolved again.
void MergeWithFonts(BLStyledPackage* book, __BLSTYLE* target, const __BLSTYLE* source) {
  // Read before merging. If the target had no font group, it receives the source's faces along
  // with its families. If both had one, the families may have been replaced, so the old faces are
  // dropped and resolved again.
  bool bothFonts = target->Font() && source->Font();
  MergeStyle(target, source, false);
  if (bothFonts && HasFamilies(target)) target->EditFont()->faces.clear();
  if (HasFamilies(target)) ResolveFontFaces(book, target->EditFont(), nullptr);
}

void Register(BLStyleTables& t, __BLSTYLE* style) {
  // stylesById owns the style. The one-element merge key lets a cached merge made of this style
  // alone find it.
  t.stylesById[style->id] = style;
  t.mergeCache[style->components] = style;
}

}  // namespace

BLStyleTables::~BLStyleTables() {
  // Only the owning maps are walked. The caches point at styles already freed through stylesById
  // or computedById, so they are not freed again.
  for (auto& entry : computedById) DestroyStyle(entry.second);
  for (auto& entry : stylesById) DestroyStyle(entry.second);
  for (auto& entry : sheets) delete entry.second;
  for (auto& entry : fontFamilies) DestroyFontFamily(entry.second);
}

// The first selector that needs a new entry takes the style itself; later ones get copies. When
// every selector merges into an existing entry, taken stays 0 and the caller keeps ownership.
bool RegisterRule(const std::vector<__BLSELECTOR>& selectors, BLStyledPackage* book, __BLSTYLE* style,
                  int32_t sheetKey) {
  if (!book || !style) return false;
  BLStyleTables& t = book->styleTables;
  int taken = 0;
  for (const __BLSELECTOR& selector : selectors) {
    try {
      BLRuleList& list = ListFor(t, selector);
      __BLRULEENTRY* entry = nullptr;
      // Searched from the end, so a style merges into the latest entry with the same sheet and
      // ancestors; its values replace the entry's (fillOnly false).
      for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->sheetKey == sheetKey && SameAncestors(it->ancestors, selector.ancestors)) {
          entry = &*it;
          break;
        }
      }
      if (entry) {
        MergeWithFonts(book, entry->style, style);
        continue;
      }
      __BLSTYLE* own = taken == 0 ? style : CopyStyle(style, 0);
      if (!own) continue;
      try {
        // A filed style is made only of itself: its components are just its own pointer.
        own->components.assign(1, reinterpret_cast<intptr_t>(own));
        list.push_back(__BLRULEENTRY{sheetKey, selector.ancestors, own});
      } catch (...) {
        if (own != style) DestroyStyle(own);
        throw;
      }
      own->id = NextId(book);
      ++taken;
      try {
        Register(t, own);
      } catch (...) {
        // Unregistered, the style would never be freed: the entry goes.
        list.pop_back();
        t.stylesById.erase(own->id);
        if (own != style) DestroyStyle(own);
        else --taken;
        throw;
      }
      if (HasFamilies(own)) ResolveFontFaces(book, own->EditFont(), nullptr);
    } catch (...) {
      // Memory ran out: this selector gets no entry.
    }
  }
  return taken > 0;
}

// Scoring: the sheet index is the 1-based position of the entry's sheet in activeSheets (0 for the
// built-in sheet); entries of inactive sheets are skipped. Ancestor parts are matched nearest
// first against the path from the parent toward the root, and elements may be skipped between
// matches. After each match, score = sheetIndex + 10 * (m + 10 * i + 10), where i is that match's
// path index. Example: sheet 2, one part matched at path index 3 gives 2 + 10 * (1 + 30 + 10) =
// 412.
void CollectMatchingRules(const BLRuleList& bucket, std::vector<__BLSTYLE*>* out,
                          const std::vector<ElementRecord>& path, const std::vector<int32_t>& activeSheets) {
  if (!out || path.empty()) return;
  std::vector<std::pair<int64_t, __BLSTYLE*>> working;
  for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
    if (!it->style) continue;
    int64_t sheetIndex = 0;
    if (it->sheetKey != 0) {
      auto at = std::find(activeSheets.begin(), activeSheets.end(), it->sheetKey);
      if (at == activeSheets.end()) continue;
      sheetIndex = (at - activeSheets.begin()) + 1;
    }
    int64_t score = sheetIndex;
    const size_t m = it->ancestors.size();
    if (m > 0) {
      // An entry with ancestors needs at least one element above the subject.
      if (path.size() < 2) continue;
      size_t k = 0;
      // i runs from path.size() - 2 down to 0; the subject itself is never matched against a part.
      for (size_t i = path.size() - 1; i-- > 0 && k < m;) {
        const __BLSELECTORPART& part = it->ancestors[k];
        const ElementRecord& ancestor = path[i];
        bool match = part.tag == 0 || part.tag == ancestor.tag;
        if (match && !part.key.IsEmpty()) {
          match = false;
          for (const CWideString& key : ancestor.keys) {
            if (key == part.key) {
              match = true;
              break;
            }
          }
        }
        if (match) {
          score = sheetIndex + 10 * (static_cast<int64_t>(m) + 10 * static_cast<int64_t>(i) + 10);
          ++k;
        }
      }
      if (k < m) continue;
    }
    // The entry is inserted before the first score equal or lower, so the list runs from high to
    // low. Because the bucket is walked backwards, equal scores come out in bucket order.
    auto place = std::find_if(working.begin(), working.end(),
                              [score](const std::pair<int64_t, __BLSTYLE*>& w) { return w.first <= score; });
    working.insert(place, {score, it->style});
  }
  for (const auto& w : working) out->push_back(w.second);
}

// Key buckets are visited from the element's last key to its first, then the tag bucket, then
// universal rules. The merge at 364 runs from the last match to the first, so the first match is
// applied last and wins; the cache key is built in that same order.
const __BLSTYLE* ComputeElementStyle(BLStyledPackage* book, const std::vector<ElementRecord>& path,
                                     const std::vector<int32_t>& activeSheets) {
  const __BLSTYLE* empty = EmptyStyle();
  if (!book || path.empty()) return empty;
  BLStyleTables& t = book->styleTables;
  const ElementRecord& element = path.back();
  try {
    std::vector<__BLSTYLE*> matches;
    for (auto key = element.keys.rbegin(); key != element.keys.rend(); ++key) {
      auto bucket = t.keyBuckets.find(*key);
      if (bucket == t.keyBuckets.end()) continue;
      if (element.tag != 0 && !bucket->second.tags.empty()) {
        auto list = bucket->second.tags.find(element.tag);
        if (list != bucket->second.tags.end() && !list->second.empty())
          CollectMatchingRules(list->second, &matches, path, activeSheets);
      }
      if (!bucket->second.rules.empty()) CollectMatchingRules(bucket->second.rules, &matches, path, activeSheets);
    }
    if (element.tag != 0) {
      auto list = t.tagBuckets.find(element.tag);
      if (list != t.tagBuckets.end() && !list->second.empty())
        CollectMatchingRules(list->second, &matches, path, activeSheets);
    }
    if (!t.universalRules.empty()) CollectMatchingRules(t.universalRules, &matches, path, activeSheets);
    if (matches.empty()) return empty;
    // A single match is returned as filed, with no merge and no new id.
    if (matches.size() == 1) return matches[0];
    std::vector<intptr_t> key;
    for (auto m = matches.rbegin(); m != matches.rend(); ++m) key.push_back(reinterpret_cast<intptr_t>(*m));
    auto cached = t.mergeCache.find(key);
    if (cached != t.mergeCache.end()) return cached->second;
    // The id is consumed even when the merge below fails.
    __BLSTYLE* merged = CreateStyle(NextId(book));
    if (!merged) return empty;
    try {
      for (auto m = matches.rbegin(); m != matches.rend(); ++m) MergeWithFonts(book, merged, *m);
      merged->components = key;
      // Registering in stylesById gives the tables ownership, so the destructor frees it even if
      // the cache insert fails.
      t.stylesById[merged->id] = merged;
    } catch (...) {
      DestroyStyle(merged);
      return empty;
    }
    try {
      t.mergeCache[merged->components] = merged;
    } catch (...) {
      // Owned by styles by id; only the cache entry is missing.
    }
    return merged;
  } catch (...) {
    return empty;
  }
}

// Walks from the element (last id) toward the root with fillOnly true: the nearer style's values
// win and ancestors only fill gaps. Only the font, text, list and table groups are inherited. Id 0
// stands for the empty style, ids not found are skipped, and the first style reached is copied
// under a new id.
const __BLSTYLE* ComputeInheritedStyle(BLStyledPackage* book, const std::vector<int32_t>& styleIds) {
  if (!book) return nullptr;
  BLStyleTables& t = book->styleTables;
  try {
    std::vector<intptr_t> key(styleIds.begin(), styleIds.end());
    auto cached = t.inheritanceCache.find(key);
    if (cached != t.inheritanceCache.end()) return cached->second;
    __BLSTYLE* result = nullptr;
    int reached = 0;
    for (auto id = styleIds.rbegin(); id != styleIds.rend(); ++id) {
      const __BLSTYLE* style = nullptr;
      if (*id == 0) {
        style = EmptyStyle();
      } else {
        auto found = t.stylesById.find(*id);
        if (found != t.stylesById.end()) style = found->second;
      }
      if (!style) continue;
      ++reached;
      if (!result) {
        result = CopyStyle(style, NextId(book));
        if (!result) return nullptr;
        continue;
      }
      bool bothFonts = result->Font() && style->Font();
      InheritStyle(result, style, true);
      // Faces are dropped when the result and the ancestor both had fonts, because the inherited
      // families may differ. They are resolved again at 413 only if more than one style was
      // reached.
      if (bothFonts && !result->Font()->faces.empty()) result->EditFont()->faces.clear();
    }
    if (!result) return nullptr;
    try {
      result->components = key;
      if (reached > 1 && HasFamilies(result) && result->Font()->faces.empty())
        ResolveFontFaces(book, result->EditFont(), nullptr);
      // With the base set, each group the result lacks becomes the default style's own group
      // object rather than a copy. Groups it has are filled field by field, and the Edit methods
      // copy a shared group before writing.
      result->SetBase(DefaultStyle());
      MergeStyle(result, DefaultStyle(), true);
      t.computedById[result->id] = result;
    } catch (...) {
      DestroyStyle(result);
      return nullptr;
    }
    try {
      t.inheritanceCache[result->components] = result;
    } catch (...) {
    }
    return result;
  } catch (...) {
    return nullptr;
  }
}

__BLSHEET* RegisterSheet(BLStyledPackage* book, const CWideString& path, bool* created) {
  // *created is true only when a new record is made; the id is taken after insertion succeeds, so
  // a failed insert uses none.
  if (created) *created = false;
  if (!book) return nullptr;
  auto& sheets = book->styleTables.sheets;
  auto found = sheets.find(path);
  if (found != sheets.end()) return found->second;
  auto* sheet = new (std::nothrow) __BLSHEET();
  if (!sheet) return nullptr;
  try {
    sheet->path = path;
    sheets.emplace(path, sheet);
  } catch (...) {
    delete sheet;
    return nullptr;
  }
  sheet->id = NextId(book);
  if (created) *created = true;
  return sheet;
}

void CollectSheetIds(const __BLSHEET* sheet, std::vector<int32_t>* ids, int depth) {
  if (!sheet || !ids) return;
  // Each sheet once, where it is first reached: a sheet that imports itself
  // (or a cycle of sheets) would otherwise multiply the list at every level.
  if (std::find(ids->begin(), ids->end(), sheet->id) != ids->end()) return;
  ids->push_back(sheet->id);
  // The top sheet is depth 0 in the usual call, so sheets down to depth 5 are listed but the
  // imports of a depth-5 sheet are not.
  if (depth >= 5) return;
  for (const __BLSHEET* imported : sheet->imports) CollectSheetIds(imported, ids, depth + 1);
}
