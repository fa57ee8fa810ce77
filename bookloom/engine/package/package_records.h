// Records of a book's package: manifest items, spine records, link targets,
// guide references and navigation points, and the package model that the
// package readers fill.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "id_generator.h"
#include "ocf_container.h"
#include "wide_string.h"

// Item kinds.
enum BLItemKind : int32_t {
  BL_ITEM_PLAIN = 0,
  BL_ITEM_STYLE_SHEET = 2,
  BL_ITEM_NAVIGATION = 3,
  BL_ITEM_SPINE = 4,
  BL_ITEM_FRAME = 5,
  BL_ITEM_IMAGE = 6,
};

// One per distinct resolved href; owned by the path map.
struct ManifestItem {
  CWideString href;           // resolved against the package document
  int32_t kind = BL_ITEM_PLAIN;
  int32_t spinePosition = 0;  // 1-based position of its latest itemref; 0 not in the spine
  std::vector<CWideString> ids;
};

struct DocumentStructure;  // the parsed content of a spine document
struct __BLRAWDATA;

// One per distinct spine document; owned by the spine map, listed in the
// spine vector once per itemref.
struct SpineRecord {
  ManifestItem* item = nullptr;
  DocumentStructure* structure = nullptr;  // owned
  int32_t loadStatus = -1;  // -1 not loaded yet
};

struct LinkTarget {
  CWideString path;             // resolved; keeps its "#fragment"
  int32_t targetKind = 0;       // hyperlinks only: 1 _blank, 2 _parent, 3 _self, 4 _top
  ManifestItem* item = nullptr; // the item of the path without its fragment
  CWideString fragment;         // text after the first "#"
};

enum BLGuideType : int32_t {
  BL_GUIDE_OTHER = 0,
  BL_GUIDE_TEXT = 1,
  BL_GUIDE_COVER = 2,
  BL_GUIDE_COVER_IMAGE = 3,
};

struct GuideReference {
  CWideString title;
  int32_t type = BL_GUIDE_OTHER;
  LinkTarget target;
};

// A point of the navigation tree. Its children belong to it; destroy a
// point with DestroyNavPoint, never with delete.
struct NavPoint {
  std::vector<NavPoint*>* children = nullptr;  // created with the first child
  CWideString label;
  LinkTarget target;
  int32_t playOrder = 0;
  int32_t sequence = 0;  // 1, 2, 3... in the order the points start
};

// Destroys a point with all its descendants. Iterative, so any depth of
// nesting is torn down without deep recursion. Null is ignored.
void DestroyNavPoint(NavPoint* point);
// Destroys every point of the range and empties the vector.
void DestroyNavPoints(std::vector<NavPoint*>* points);

using BLPathMap = std::map<CWideString, ManifestItem*, CWideStringLess>;

// Frees a parsed content document; see BLPackage::destroyStructure.
using BLStructureDestroyer = void (*)(DocumentStructure* structure);

// The opened package of a book: the records its package documents fill.
// Owns every record held in its maps, its guide list and its outline
// roots; the cover candidates, the navigation item and the spine vector
// only refer to records the maps own. Later rooms add to it: the style
// tables (BLStyledPackage), the readers and the loading (CBLBookImpl).
class BLPackage {
 public:
  static constexpr int kMetadataSlots = 21;

  BLPackage() = default;
  ~BLPackage();
  BLPackage(const BLPackage&) = delete;
  BLPackage& operator=(const BLPackage&) = delete;

  // Grows the metadata vector to its 21 slots.
  void EnsureMetadataSlots();

  std::vector<CWideString> metadata;      // slots 1..20, empty until a text is stored
  std::vector<NavPoint*> outlineRoots;
  std::vector<GuideReference*> guideList;
  ManifestItem* guideCoverImage = nullptr;
  ManifestItem* guideCoverPage = nullptr;
  ManifestItem* metadataCover = nullptr;
  ManifestItem* manifestCoverPage = nullptr;
  ManifestItem* manifestCoverImage = nullptr;
  std::vector<SpineRecord*> spine;
  BLPathMap pathMap;
  std::map<CWideString, ManifestItem*, CWideStringLess> idMap;
  std::map<CWideString, SpineRecord*, CWideStringLess> spineMap;
  ManifestItem* navigationItem = nullptr;
  // Images met in content documents, each once (items owned by the path map).
  std::vector<ManifestItem*> images;
  // Documents named by frames, read after the document that names them
  // (records owned by the spine map).
  std::vector<SpineRecord*> frameDocuments;
  CBLIDGenerator* idCounter = nullptr;  // borrowed from the book; null: the fallback counts
  int32_t fallbackId = 0;
  // Frees the spine records' structures. The content parser, which makes
  // them, sets it: their type belongs to a later room than the package.
  BLStructureDestroyer destroyStructure = nullptr;
  CWideString epubPath;
  int32_t packageState = -1;  // -1 not opened, 0 opened, else the failure code
  int32_t spare = 0;          // from Prepare; read by nothing
  // The book's archive; declared last, so it goes first.
  OCFContainerPtr container;
};

// Fills the target's item and fragment from its path: the part before the
// first "#" is looked up in the book's path map.
void ResolveLink(BLPackage* book, LinkTarget* target);
