/*
 * Turns the process into an out-of-process COM server. RegisterClassObjects gives COM one
 * CClassFactory per class, each passing requests to a shared creator function. Run then pumps the
 * thread's messages. Objects and LockServer calls raise and lower the module count through Lock
 * and Unlock, and the Unlock that brings it to 0 posts WM_QUIT to the thread that Run recorded.
 * RegisterLocalServer and UnregisterLocalServer write and delete the HKEY_CLASSES_ROOT keys that
 * COM uses to find and start the program.
 */
#include "ComLocalServer.h"

namespace {

class CClassFactory : public IClassFactory {
 public:
  CClassFactory(const CLSID& clsid, LocalServerCreator create) : clsid_(clsid), create_(create) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The factory lives as long as the process's registration.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Aggregation is refused, and the out pointer was cleared first, so a failing creator leaves
    // the caller a null.
    if (outer) return CLASS_E_NOAGGREGATION;
    return create_(clsid_, iid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    // Client server locks share the module count with live objects, so a lock alone keeps Run's
    // loop open.
    if (lock) {
      CLocalServerModule::Instance().Lock();
    } else {
      CLocalServerModule::Instance().Unlock();
    }
    return S_OK;
  }

 private:
  CLSID clsid_;
  LocalServerCreator create_;
};

bool SetValue(HKEY root, const wchar_t* subKey, const wchar_t* value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The size counts the terminating null: "abc" is (3+1)*2 = 8 bytes. A null value name writes the
  // key's default value.
  LONG r = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>((lstrlenW(value) + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

void ClsidKey(const CLSID& clsid, wchar_t* out, int size) {
  wchar_t text[64];
  StringFromGUID2(clsid, text, 64);
  // StringFromGUID2 gives the 38-character braced form, so the key is 6+38 = 44 characters and
  // fits the callers' 80.
  lstrcpynW(out, L"CLSID\\", size);
  lstrcatW(out, text);
}

}  // namespace

CLocalServerModule& CLocalServerModule::Instance() {
  static CLocalServerModule module;
  return module;
}

void CLocalServerModule::Lock() {
  used_ = true;
  InterlockedIncrement(&count_);
}

void CLocalServerModule::Unlock() {
  // Until Run has recorded its thread, reaching 0 posts nothing.
  if (InterlockedDecrement(&count_) == 0 && threadId_) PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
}

bool CLocalServerModule::RegisterClassObjects(const std::vector<CLSID>& classes, LocalServerCreator create) {
  for (const CLSID& clsid : classes) {
    auto* factory = new CClassFactory(clsid, create);
    DWORD cookie = 0;
    if (FAILED(CoRegisterClassObject(clsid, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie))) {
      return false;
    }
    cookies_.push_back(cookie);
  }
  return true;
}

void CLocalServerModule::Run(DWORD idleMs) {
  threadId_ = GetCurrentThreadId();
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here on
  // The idle timer fires once that matters. If no object has been made by then, the loop ends;
  // after any object the timer is only killed, and the loop waits for Unlock's WM_QUIT.
  const UINT_PTR idle = SetTimer(nullptr, 0, idleMs, nullptr);
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.wParam == idle) {
      KillTimer(nullptr, idle);
      if (!used_) break;
      continue;
    }
    DispatchMessageW(&msg);
  }
  for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
  cookies_.clear();
}

bool RegisterLocalServer(const wchar_t* progId, const CLSID& clsid, const wchar_t* commandLine) {
  wchar_t clsidKey[80], clsidText[64], key[400];
  ClsidKey(clsid, clsidKey, 80);
  StringFromGUID2(clsid, clsidText, 64);
  lstrcpynW(key, progId, 300);
  lstrcatW(key, L"\\CLSID");
  // Writing stops at the first failure, and keys already written stay.
  if (!SetValue(HKEY_CLASSES_ROOT, key, clsidText) || !SetValue(HKEY_CLASSES_ROOT, clsidKey, progId)) return false;
  lstrcpyW(key, clsidKey);
  lstrcatW(key, L"\\ProgID");
  if (!SetValue(HKEY_CLASSES_ROOT, key, progId)) return false;
  lstrcpyW(key, clsidKey);
  lstrcatW(key, L"\\LocalServer32");
  return SetValue(HKEY_CLASSES_ROOT, key, commandLine);
}

void UnregisterLocalServer(const wchar_t* progId, const CLSID& clsid) {
  wchar_t clsidKey[80];
  ClsidKey(clsid, clsidKey, 80);
  // Each tree is deleted with its subkeys, and any failure, such as a missing key, is ignored.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, progId);
  RegDeleteTreeW(HKEY_CLASSES_ROOT, clsidKey);
}
