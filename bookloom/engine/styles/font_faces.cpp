/*
 * Keeps the book's font-family table. ResolveFontFaces normalises each family name of a font
 * group, finds or creates the family record keyed by that normal form, and picks the first face
 * whose style and weight match the group, or makes one with the next book id. When sources are
 * passed, their manifest items are appended to each face; otherwise a face without files copies
 * the item pointers of a sibling chosen by FindLender. Families own their faces and each face owns
 * its source array, which DestroyFontFamily frees, but the manifest items themselves are never
 * freed here.
 */
#include "font_faces.h"

#include <new>

#include "package_records.h"
#include "rule_table.h"
#include "style_record.h"
#include "style_tables_lifetime.h"

namespace {

// Keyword group of the generic family names (serif is 1 through monospace 5 in the keyword table);
// a written name that is not one of them gets generic 0.
constexpr int kGroupGenericFamily = 22;

// Grows by doubling from 4 (4, 8, 16, …) and copies the pointers across; on allocation failure the
// list is left as it was and false is returned.
bool AddSource(BLFaceSources* s, ManifestItem* item) {
  if (s->count == s->capacity) {
    int32_t capacity = s->capacity ? s->capacity * 2 : 4;
    auto* grown = new (std::nothrow) ManifestItem*[static_cast<size_t>(capacity)];
    if (!grown) return false;
    for (int32_t i = 0; i < s->count; ++i) grown[i] = s->items[i];
    delete[] s->items;
    s->items = grown;
    s->capacity = capacity;
  }
  s->items[s->count++] = item;
  return true;
}

// Italic (2 in the keyword table) matches only italic; any other pair counts as a match, so (1, 3)
// is true and (2, 3) false.
bool StylesMatch(int32_t a, int32_t b) { return (a == 2 || b == 2) ? a == b : true; }
// Unset (0) and normal (4) count as one weight; every other weight must be equal.
bool WeightsMatch(int32_t a, int32_t b) { return a == b || (a == 4 && b == 0) || (a == 0 && b == 4); }
// Weights 7 to 9 (700, bold, 800, 900, bolder) are bold.
bool Bold(int32_t weight) { return weight > 6; }

__BLFONTFACE* NewFace(BLStyledPackage* book, BLFontFamily* family, int32_t generic, const __BLFONTSTYLE& group) {
  auto* face = new (std::nothrow) __BLFONTFACE();
  if (!face) return nullptr;
  try {
    // The face joins the family before its fields are set, so a failing push_back leaves only the
    // face to delete and uses no id.
    family->faces.push_back(face);
  } catch (...) {
    delete face;
    return nullptr;
  }
  face->id = NextId(book);
  face->name = family->name.GetText();
  face->genericFamily = generic;
  face->style = group.style;
  face->weight = group.weight;
  face->family = family;
  return face;
}

// A sibling face with files whose boldness matches (and, in the first pass,
// whose style matches where italic is concerned).
const __BLFONTFACE* FindLender(const BLFontFamily& family, const __BLFONTSTYLE& group) {
  // Because the second pass drops the italic check, an italic face can still borrow from an
  // upright one of the same boldness.
  for (int pass = 0; pass < 2; ++pass) {
    for (const __BLFONTFACE* f : family.faces) {
      if (f->sources.count == 0 || Bold(f->weight) != Bold(group.weight)) continue;
      if (pass == 0 && (f->style == 2 || group.style == 2) && f->style != group.style) continue;
      return f;
    }
  }
  return nullptr;
}

}  // namespace

void DestroyFontFamily(BLFontFamily* family) {
  if (!family) return;
  for (__BLFONTFACE* face : family->faces) {
    delete[] face->sources.items;
    delete face;
  }
  delete family;
}

// Example: "  Times<tab>New  Roman " becomes "Times New Roman ". The leading run is dropped, but a
// trailing run still leaves one blank, and a soft hyphen inside a run does not break it.
CWideString NormaliseFamilyName(const CWideString& name) {
  std::wstring out;
  bool inRun = false;
  for (const wchar_t* p = name.GetText(); p && *p; ++p) {
    if (*p == 0x00AD) continue;
    if (*p <= 32) {
      inRun = true;
      continue;
    }
    if (inRun && !out.empty()) out += L' ';
    inRun = false;
    out += *p;
  }
  if (inRun && !out.empty()) out += L' ';
  return CWideString(out.c_str());
}

void ResolveFontFaces(BLStyledPackage* book, __BLFONTSTYLE* group, const std::vector<ManifestItem*>* sources) {
  if (!book || !group) return;
  // Read before the loop: otherwise the face pushed for the first family would keep every later
  // family out of the list.
  const bool listWasEmpty = group->faces.empty();
  const CBLStyleVocabulary* vocabulary = StyleVocabulary();
  auto& families = book->styleTables.fontFamilies;
  for (const CWideString& written : group->families) {
    try {
      int32_t generic = 0;
      if (!vocabulary || !vocabulary->LookupKeyword(written.GetText(), written.GetText() + written.GetLength(),
                                                    kGroupGenericFamily, &generic))
        generic = 0;
      CWideString key = NormaliseFamilyName(written);
      auto found = families.find(key);
      if (found == families.end()) {
        // A failing plain new throws to the outer catch; if emplace throws, the family is deleted
        // before rethrowing so it does not leak.
        auto* family = new BLFontFamily();
        family->name = key;
        try {
          found = families.emplace(key, family).first;
        } catch (...) {
          delete family;
          throw;
        }
      }
      BLFontFamily* family = found->second;
      __BLFONTFACE* face = nullptr;
      for (__BLFONTFACE* f : family->faces) {
        if (StylesMatch(f->style, group->style) && WeightsMatch(f->weight, group->weight)) {
          face = f;
          break;
        }
      }
      if (!face) face = NewFace(book, family, generic, *group);
      if (!face) continue;
      if (listWasEmpty) group->faces.push_back(face);
      if (sources) {
        for (ManifestItem* item : *sources) AddSource(&face->sources, item);
      } else if (face->sources.count == 0 && family->faces.size() >= 2) {
        if (const __BLFONTFACE* lender = FindLender(*family, *group)) {
          for (int32_t i = 0; i < lender->sources.count; ++i) AddSource(&face->sources, lender->sources.items[i]);
        }
      }
      if (face->sources.count > 0) face->hasSources = 1;
    } catch (...) {
      // Memory ran out: this name stays unresolved.
    }
  }
}
