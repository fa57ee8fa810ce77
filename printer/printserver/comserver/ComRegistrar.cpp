/*
 * Builds a list of key and value entries and replays it against a registry root: Register creates
 * each key in list order and sets its value, and Unregister deletes the listed keys, longest path
 * first.
 */
#include "ComRegistrar.h"

#include <objbase.h>

#include <algorithm>

namespace comserver {
namespace {

// Closes its key when it goes out of scope, so each entry in Register opens and closes its own
// handle.
class CWriteKey {
 public:
  ~CWriteKey() {
    if (key_) RegCloseKey(key_);
  }
  LONG Create(HKEY root, const std::wstring& path) {
    return RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_, nullptr);
  }
  LONG Set(const std::wstring& name, const std::wstring& value) {
    // An empty name writes the default value; the size counts the terminating null, so "abc" takes
    // (3 + 1) * 2 = 8 bytes.
    return RegSetValueExW(key_, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

void CRegistrar::AddKey(const std::wstring& path, const wchar_t* defaultValue) {
  // With a null default, hasValue is false and Register only creates the key.
  entries_.push_back({path, true, std::wstring(), defaultValue ? defaultValue : L"", defaultValue != nullptr});
}

void CRegistrar::AddValue(const std::wstring& path, const std::wstring& name, const std::wstring& value) {
  entries_.push_back({path, false, name, value, true});
}

HRESULT CRegistrar::Register(HKEY root, const std::wstring& prefix) const {
  for (const Entry& e : entries_) {
    CWriteKey key;
    LONG rc = key.Create(root, prefix + e.path);
    if (rc == ERROR_SUCCESS && e.hasValue) rc = key.Set(e.name, e.value);
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  }
  return S_OK;
}

HRESULT CRegistrar::Unregister(HKEY root, const std::wstring& prefix) const {
  std::vector<std::wstring> keys;
  for (const Entry& e : entries_) {
    if (e.isKey) keys.push_back(prefix + e.path);
  }
  // Deepest first, so a parent never goes before a key inside it.
  std::sort(keys.begin(), keys.end(), [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
  for (const std::wstring& path : keys) {
    LONG rc = RegDeleteTreeW(root, path.c_str());
    if (rc == ERROR_SUCCESS) rc = RegDeleteKeyW(root, path.c_str());
    // A key already gone, after either call, gives ERROR_FILE_NOT_FOUND and is passed over; any
    // other failure stops at once.
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return HRESULT_FROM_WIN32(rc);
  }
  return S_OK;
}

std::wstring GuidText(REFGUID guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

}  // namespace comserver
