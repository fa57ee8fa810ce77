// The rule table, cascade and style-sheet registry of a book.
//
// Every CSS rule's style is filed under each of its selectors: in the key
// bucket of the subject's class or id key (by tag within it), else in the
// tag bucket of the subject's tag, else among the universal rules. An
// element then gets the merge of the rules that match it
// (ComputeElementStyle), and its computed style from the styles of its
// element path (ComputeInheritedStyle). Both are cached by what they were
// made from, so equal situations share one style and one id.
//
// Ownership: the book owns every style filed, merged or computed, every
// sheet and every font family (its style tables free them).
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "package_records.h"
#include "style_record.h"
#include "wide_string.h"

class BLStyledPackage;

// One compound part of a selector.
struct __BLSELECTORPART {
  int32_t tag = 0;  // 0 none or "*", 1 not a known tag, else the tag id
  CWideString key;  // from the first "." or "#" on; empty for none
};

struct __BLSELECTOR {
  int32_t tag = 0;
  CWideString key;
  std::vector<__BLSELECTORPART> ancestors;  // nearest first
};

struct __BLRULEENTRY {
  int32_t sheetKey = 0;  // the sheet's id; 0 for the built-in sheet
  std::vector<__BLSELECTORPART> ancestors;
  __BLSTYLE* style = nullptr;  // registered in the book's styles by id
};

using BLRuleList = std::vector<__BLRULEENTRY>;

struct BLKeyBucket {
  BLRuleList rules;                   // the key without a tag
  std::map<int32_t, BLRuleList> tags;  // the key with a tag
};

struct __BLSHEET {
  int32_t id = 0;
  CWideString path;
  std::vector<__BLSHEET*> imports;  // not owned
  bool loaded = false;
};

// One open element of a document: its tag id and its keys ("." + each
// class, the inline-style class, then "#" + the id). The content parser
// also keeps there what it needs while the element is open.
struct ElementRecord {
  int32_t tag = 0;
  std::vector<CWideString> keys;
  int32_t styleHeight = 0;          // size of the style stack when it started
  int32_t flags = 0;                // context bits, its parent's included
  const __BLSTYLE* style = nullptr; // what the rules give it, once asked for
};

// Files the style under each selector; true when the style itself was taken
// into the table (else the caller destroys it).
bool RegisterRule(const std::vector<__BLSELECTOR>& selectors, BLStyledPackage* book, __BLSTYLE* style,
                  int32_t sheetKey);
// The style the matching rules give the last element of the path; the
// empty style when nothing matches, the path is empty or memory ran out.
const __BLSTYLE* ComputeElementStyle(BLStyledPackage* book, const std::vector<ElementRecord>& path,
                                     const std::vector<int32_t>& activeSheets);
// The computed style of an element whose style id is the last of the list,
// its ancestors' before it (root first); null when no id names a style.
const __BLSTYLE* ComputeInheritedStyle(BLStyledPackage* book, const std::vector<int32_t>& styleIds);
// The sheet of a path, created (with a new id) when unknown.
__BLSHEET* RegisterSheet(BLStyledPackage* book, const CWideString& path, bool* created);
// Appends the sheet's id and, depth first, those of its imports (to depth
// 5); a sheet already listed is not listed again.
void CollectSheetIds(const __BLSHEET* sheet, std::vector<int32_t>* ids, int depth);

// Appends the styles of the bucket's entries that apply to the last element
// of the path, highest score first (equal scores in bucket order).
void CollectMatchingRules(const BLRuleList& bucket, std::vector<__BLSTYLE*>* out,
                          const std::vector<ElementRecord>& path, const std::vector<int32_t>& activeSheets);

// Hash of a cache key (style ids or pointers), taken once per lookup: the
// caches are asked for every element and text item of a book.
struct BLStyleKeyHash {
  size_t operator()(const std::vector<intptr_t>& key) const {
    uint64_t h = 1469598103934665603ull;
    for (intptr_t v : key) h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// The book's style tables.
struct BLStyleTables {
  BLStyleTables() = default;
  ~BLStyleTables();
  BLStyleTables(const BLStyleTables&) = delete;
  BLStyleTables& operator=(const BLStyleTables&) = delete;

  std::map<CWideString, BLKeyBucket, CWideStringLess> keyBuckets;
  BLRuleList universalRules;
  std::map<int32_t, BLRuleList> tagBuckets;
  std::map<int32_t, __BLSTYLE*> stylesById;  // owns
  std::unordered_map<std::vector<intptr_t>, __BLSTYLE*, BLStyleKeyHash> mergeCache;
  std::unordered_map<std::vector<intptr_t>, __BLSTYLE*, BLStyleKeyHash> inheritanceCache;
  std::map<int32_t, __BLSTYLE*> computedById;  // owns
  std::map<CWideString, __BLSHEET*, CWideStringLess> sheets;  // owns
  std::map<CWideString, struct BLFontFamily*, CWideStringLess> fontFamilies;  // owns
  // Scratch of the cascade, kept so that styling an element allocates
  // nothing once the caches hold its answer.
  std::vector<__BLSTYLE*> matchScratch;
  std::vector<intptr_t> mergeKeyScratch;
  std::vector<intptr_t> inheritKeyScratch;
};

// The opened package with its style tables: what the style-sheet reader,
// the cascade and the font faces work on.
class BLStyledPackage : public BLPackage {
 public:
  BLStyleTables styleTables;
};
