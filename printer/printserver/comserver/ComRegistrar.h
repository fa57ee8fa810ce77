// Registration script of a COM server: the keys and values it writes under a
// classes root, and removes again.
//
// Keys added with AddKey belong to the server: unregistration deletes each of
// them with everything below it (deepest first). Values added with AddValue
// land in a key of the script. The same script serves the machine-wide root
// (HKEY_CLASSES_ROOT) and the per-user one (HKEY_CURRENT_USER\Software\Classes).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace comserver {

class CRegistrar {
 public:
  // A key under the root with its default value (none when null).
  void AddKey(const std::wstring& path, const wchar_t* defaultValue);
  // A named string value in a key of the script.
  void AddValue(const std::wstring& path, const std::wstring& name, const std::wstring& value);

  // Writes every key and value under root\prefix; stops at the first failure
  // and returns it as an HRESULT.
  HRESULT Register(HKEY root, const std::wstring& prefix) const;
  // Deletes the script's keys; missing ones are not an error.
  HRESULT Unregister(HKEY root, const std::wstring& prefix) const;

 private:
  struct Entry {
    std::wstring path;
    bool isKey;
    std::wstring name;   // value name; empty for the default value
    std::wstring value;
    bool hasValue;
  };
  std::vector<Entry> entries_;
};

// "{XXXXXXXX-XXXX-...}" of a GUID.
std::wstring GuidText(REFGUID guid);

}  // namespace comserver
