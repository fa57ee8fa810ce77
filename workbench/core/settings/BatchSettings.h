// The batch settings of the application object: folder mappings of the batch
// and watch-folder page and the batch page's view of [FileHistory].
#pragma once

#include <windows.h>

#include "TavikContainers.h"

// One folder mapping; a new item is all empty and 0.
class CDirTemplateItem {
 public:
  CDirTemplateItem();

  wchar_t Directory[MAX_PATH];    // watched or scanned source folder
  wchar_t Destination[MAX_PATH];  // its output folder
  wchar_t Template[128];          // display name of the parameter template
  int LUMXTemplate;               // the template is a packaged-e-book template
};

class CBatchSettings {
 public:
  CBatchSettings();
  ~CBatchSettings();
  CBatchSettings(const CBatchSettings&) = delete;
  CBatchSettings& operator=(const CBatchSettings&) = delete;

  // The mappings are owned: AddMapping takes the item over.
  int GetMappingCount() const { return mappings_.GetSize(); }
  CDirTemplateItem* GetMapping(int index) const { return static_cast<CDirTemplateItem*>(mappings_.GetAt(index)); }
  void AddMapping(CDirTemplateItem* item) { mappings_.Add(item); }
  // Removes the mapping at index and deletes it.
  void RemoveMapping(int index);
  void RemoveAllMappings();

  wchar_t Directory[MAX_PATH];
  wchar_t FileName[MAX_PATH];
  wchar_t ResetFontDir[MAX_PATH];
  wchar_t AddFontDir[MAX_PATH];
  wchar_t ParamTpl[128];
  int WatchFolder;

 private:
  CPtrArray mappings_;
};
