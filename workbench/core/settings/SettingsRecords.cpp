/*
 * Constructors clear each record's text buffers and set its starting values. CBatchSettings owns
 * the mapping objects its array points to, and deletes them on removal and on destruction.
 */
#include "BatchSettings.h"
#include "ZelvoTavikOptions.h"

#include <cwchar>

CZelvoTavikOptions::CZelvoTavikOptions()
    : Directory(), UnbindResultDirectory(), FileName(), ResetFontDir(), AddFontDir(), ParamTpl(), LUMXTpl(),
      ConvertToLumx(1), BatchToLumx(1) {
  wcscpy(ParamTpl, L"\u6807\u51c6\u6a21\u677f");  // the standard template's Chinese name
  wcscpy(LUMXTpl, L"LUMX");
}

CDirTemplateItem::CDirTemplateItem() : Directory(), Destination(), Template(), LUMXTemplate(0) {}

CBatchSettings::CBatchSettings()
    : Directory(), FileName(), ResetFontDir(), AddFontDir(), ParamTpl(), WatchFolder(0) {}

CBatchSettings::~CBatchSettings() { RemoveAllMappings(); }

void CBatchSettings::RemoveMapping(int index) {
  // The object is deleted before its slot is removed, while the index still reaches it.
  delete GetMapping(index);
  mappings_.RemoveAt(index);
}

void CBatchSettings::RemoveAllMappings() {
  // Each pointer is freed before the array is emptied.
  for (int i = 0; i < mappings_.GetSize(); ++i) delete GetMapping(i);
  mappings_.RemoveAll();
}
