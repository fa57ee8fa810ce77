// Font faces of a book: every family name a style names becomes a family
// record of the book's font-family table, with one face per distinct style
// and weight asked for. @font-face rules attach their font files (manifest
// items) to faces; a face without files borrows those of a sibling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wide_string.h"

struct ManifestItem;
struct BLFontFamily;
struct __BLFONTSTYLE;
class CBLBookImpl;

// The font files of a face (internal to the library; 24 bytes in the
// 32-bit library).
struct BLFaceSources {
  ManifestItem** items;
  int32_t count;
  int32_t capacity;
  int32_t reserved[3];
};

// Handed to the host (fixed 32-bit layout, 52 bytes).
struct __BLFONTFACE {
  int32_t id;
  const wchar_t* name;     // the family's normalised name
  int32_t genericFamily;   // 0 none, 1 serif, 2 sans-serif, 3 cursive, 4 fantasy, 5 monospace
  int32_t style;           // 1 normal, 2 italic, 3 oblique, 0 unset
  int32_t weight;          // 1..9, 0 unset
  uint8_t hasSources;
  uint8_t padding[3];
  BLFaceSources sources;
  BLFontFamily* family;
};

#if !defined(_WIN64)
static_assert(sizeof(BLFaceSources) == 24, "face sources are 24 bytes");
static_assert(sizeof(__BLFONTFACE) == 52, "__BLFONTFACE is 52 bytes");
static_assert(offsetof(__BLFONTFACE, name) == 4 && offsetof(__BLFONTFACE, genericFamily) == 8 &&
                  offsetof(__BLFONTFACE, style) == 12 && offsetof(__BLFONTFACE, weight) == 16 &&
                  offsetof(__BLFONTFACE, hasSources) == 20 && offsetof(__BLFONTFACE, sources) == 24 &&
                  offsetof(__BLFONTFACE, family) == 48,
              "__BLFONTFACE layout");
#endif

struct BLFontFamily {
  CWideString name;
  std::vector<__BLFONTFACE*> faces;  // owned, in creation order
};

// Frees the family with its faces and their source lists.
void DestroyFontFamily(BLFontFamily* family);

// The family-name normal form: each run of code units 1..32 becomes one
// blank (a leading run is dropped), soft hyphens are removed.
CWideString NormaliseFamilyName(const CWideString& name);

// Resolves each family of the group into a face of the book's font-family
// table (made when none matches); the faces are appended to the group's
// face list when it was empty. With sources (an @font-face rule) the items
// are attached to each face; without, a face with no files borrows a
// sibling's. Memory running out leaves the name unresolved.
void ResolveFontFaces(CBLBookImpl* book, __BLFONTSTYLE* group, const std::vector<ManifestItem*>* sources);
