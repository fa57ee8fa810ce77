// Font faces of a book: every family name a style names becomes a family
// record of the book's font-family table, with one face per distinct style
// and weight asked for. @font-face rules attach their font files (manifest
// items) to faces; a face without files borrows those of a sibling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bookloom_host.h"  // __BLFONTFACE
#include "wide_string.h"

struct ManifestItem;
struct BLFontFamily;
struct __BLFONTSTYLE;
class BLStyledPackage;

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
void ResolveFontFaces(BLStyledPackage* book, __BLFONTSTYLE* group, const std::vector<ManifestItem*>* sources);
