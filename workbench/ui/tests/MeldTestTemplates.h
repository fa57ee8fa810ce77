// Fixed template lists per output type for the merge page's tests (type 3
// has none), and a template manager that answers "Edited".
#pragma once

#include "MeldPageModel.h"

class FixedTemplates : public IMeldTemplates {
 public:
  void ListTemplatesOfType(int type, CStringArray& names) override {
    switch (type) {
      case 1: names.Add(L"Standard template"); names.Add(L"Best quality"); break;
      case 2: names.Add(L"LUMX"); names.Add(L"LUMX compact"); break;
      case 4: names.Add(L"LUMX image"); break;
      default: break;
    }
  }
  void EditLumxTemplates(wchar_t* name, int, int type) override {
    lstrcpynW(name, L"Edited", 128);
    editedType = type;
  }
  int editedType = 0;
};
