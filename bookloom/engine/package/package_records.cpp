/*
 * Frees and resolves package records. Navigation trees are torn down with an explicit stack,
 * BLPackage's destructor frees what its container, maps and lists own, and ResolveLink splits a
 * path at its first "#" and looks the part before it up in the path map.
 */
#include "package_records.h"


void DestroyNavPoint(NavPoint* point) {
  // A hostile navigation document may nest points arbitrarily deep: walk
  // the tree with an explicit stack.
  std::vector<NavPoint*> pending;
  if (point) pending.push_back(point);
  while (!pending.empty()) {
    NavPoint* p = pending.back();
    pending.pop_back();
    if (p->children) {
      // Each child is queued before its parent is deleted, so every point of the tree is reached
      // once.
      for (NavPoint* child : *p->children) {
        if (child) pending.push_back(child);
      }
      delete p->children;
    }
    delete p;
  }
}

void DestroyNavPoints(std::vector<NavPoint*>* points) {
  if (!points) return;
  for (NavPoint* p : *points) DestroyNavPoint(p);
  points->clear();
}

BLPackage::~BLPackage() {
  // The archive goes before the records it fed.
  container.reset();
  DestroyNavPoints(&outlineRoots);
  for (GuideReference* g : guideList) delete g;
  // Records are freed through the map, not the spine vector, because the vector may list one
  // record several times.
  for (auto& entry : spineMap) {
    if (entry.second->structure && destroyStructure) destroyStructure(entry.second->structure);
    delete entry.second;
  }
  // Items go last, after the records that point to them; idMap and the cover fields refer to these
  // same items and free nothing.
  for (auto& entry : pathMap) delete entry.second;
}

void BLPackage::EnsureMetadataSlots() {
  // Only grows the vector, so stored texts are kept.
  if (metadata.size() < static_cast<size_t>(kMetadataSlots)) metadata.resize(kMetadataSlots);
}

void ResolveLink(BLPackage* book, LinkTarget* target) {
  if (!target) return;
  target->item = nullptr;
  int32_t length = target->path.GetLength();
  const wchar_t* text = target->path.GetText();
  int32_t hash = 0;
  while (hash < length && text[hash] != L'#') ++hash;
  CWideString key;
  if (hash < length) {
    target->fragment = target->path.Mid(static_cast<uint32_t>(hash + 1), static_cast<uint32_t>(length - hash - 1));
    if (hash == 0) return;
    key = target->path.Left(static_cast<uint32_t>(hash));
  } else {
    target->fragment.Empty();
    key = target->path;
  }
  // Without a book, the fragment is still set and the item stays null.
  if (!book) return;
  auto it = book->pathMap.find(key);
  if (it != book->pathMap.end()) target->item = it->second;
}
