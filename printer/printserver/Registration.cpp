// Where the registration lands, for checking an installer on 64-bit Windows.
//
// The shipping server is a 32-bit program; its client KivInkforgeBridge is
// 64-bit. Run from the 32-bit program, the machine-wide keys below are
// written through the 32-bit registry view:
//  - CLSID\{class} (with LocalServer32, ProgID, TypeLib) lands in the 32-bit
//    view (Classes\Wow6432Node\CLSID). A 64-bit client's local-server
//    activation also searches the 32-bit view, so the class is found there;
//    check that CoCreateInstance(CLSCTX_LOCAL_SERVER) from a 64-bit process
//    starts the 32-bit server.
//  - AppID\{appid} and AppID\KivPrintCom.EXE are shared between the views.
//  - The ProgIDs are shared; they only name the class.
//  - RegisterTypeLib writes TypeLib\{lib}\1.0\409\win32 (shared key, 32-bit
//    subkey; the script adds the same path under 1.0\0\win32) and
//    Interface\{iid} for the four interfaces with ProxyStubClsid32 = the
//    automation marshaller and TypeLib = {lib}.
//    Interface keys are redirected: the 64-bit client needs them in the
//    64-bit view too (Classes\Interface\{iid}) to marshal its calls, and its
//    marshaller must find the type library through the win32 entry (or a
//    win64 one). Check that both views hold the four Interface keys after
//    installation; an installer that runs only the 32-bit registration may
//    need to register the type library from a 64-bit process as well.
// The per-user form writes the same under HKEY_CURRENT_USER\Software\Classes.
#include "Registration.h"

#include <objbase.h>
#include <oleauto.h>

#include "ComRegistrar.h"
#include "KivPrintCom.h"

extern "C" {
// Declared here: the SDK headers at hand leave the per-user forms out.
HRESULT WINAPI RegisterTypeLibForUser(ITypeLib* lib, OLECHAR* path, OLECHAR* helpDir);
HRESULT WINAPI UnRegisterTypeLibForUser(REFGUID libId, WORD major, WORD minor, LCID lcid, SYSKIND kind);
}

namespace printserver {
namespace {

// The AppID of the server; the class and library identifiers come from the IDL.
const GUID kAppId = {0xC36CCDFF, 0x9298, 0x44D2, {0xB4, 0x0C, 0x0B, 0x85, 0xD7, 0x99, 0x7A, 0xD6}};

struct ClassEntry {
  const CLSID* clsid;
  const wchar_t* name;  // ProgID without "KivPrintCom." and ".1"
};

const ClassEntry kClasses[] = {
    {&CLSID_InkforgeExt, L"InkforgeExt"},
    {&CLSID_LUMXBuilderProxy, L"LUMXBuilderProxy"},
    {&CLSID_PrnDocProxy, L"PrnDocProxy"},
    {&CLSID_PrnPageProxy, L"PrnPageProxy"},
};

comserver::CRegistrar Script(const std::wstring& programPath) {
  comserver::CRegistrar r;
  const std::wstring appId = comserver::GuidText(kAppId);
  r.AddKey(L"AppID\\" + appId, L"KivPrintCom");
  r.AddKey(L"AppID\\KivPrintCom.EXE", nullptr);
  r.AddValue(L"AppID\\KivPrintCom.EXE", L"AppID", appId);
  const std::wstring libId = comserver::GuidText(LIBID_KivPrintComLib);
  for (const ClassEntry& c : kClasses) {
    const std::wstring clsid = comserver::GuidText(*c.clsid);
    const std::wstring doc = std::wstring(c.name) + L" Class";
    const std::wstring progId = std::wstring(L"KivPrintCom.") + c.name;
    const std::wstring versioned = progId + L".1";
    r.AddKey(versioned, doc.c_str());
    r.AddKey(versioned + L"\\CLSID", clsid.c_str());
    r.AddKey(progId, doc.c_str());
    r.AddKey(progId + L"\\CLSID", clsid.c_str());
    r.AddKey(progId + L"\\CurVer", versioned.c_str());
    const std::wstring key = L"CLSID\\" + clsid;
    r.AddKey(key, doc.c_str());
    r.AddKey(key + L"\\ProgID", versioned.c_str());
    r.AddKey(key + L"\\VersionIndependentProgID", progId.c_str());
    r.AddKey(key + L"\\Programmable", nullptr);
    r.AddKey(key + L"\\LocalServer32", LocalServerCommand(programPath).c_str());
    r.AddKey(key + L"\\TypeLib", libId.c_str());
  }
  // The library's locale is 1033, and RegisterTypeLib files it under "409".
  // The automation marshaller looks it up under the neutral locale, so the
  // path is filed there too.
  // Version 1.0 of the library is the server's own: unregistration removes
  // all of it, also what an earlier, partial removal left behind.
  const std::wstring version = L"TypeLib\\" + libId + L"\\1.0";
  r.AddKey(version, nullptr);
  const std::wstring neutral = version + L"\\0";
  r.AddKey(neutral, nullptr);
  r.AddKey(neutral + (sizeof(void*) == 8 ? L"\\win64" : L"\\win32"), programPath.c_str());
  return r;
}

void ClassesRoot(bool perUser, HKEY* root, std::wstring* prefix) {
  *root = perUser ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT;
  *prefix = perUser ? L"Software\\Classes\\" : L"";
}

}  // namespace

std::wstring LocalServerCommand(const std::wstring& programPath) { return L"\"" + programPath + L"\""; }

HRESULT RegisterServer(const std::wstring& programPath, bool perUser) {
  HKEY root;
  std::wstring prefix;
  ClassesRoot(perUser, &root, &prefix);
  HRESULT hr = Script(programPath).Register(root, prefix);
  if (FAILED(hr)) return hr;
  ITypeLib* lib = nullptr;
  hr = LoadTypeLibEx(programPath.c_str(), REGKIND_NONE, &lib);
  if (FAILED(hr)) return hr;
  std::wstring path = programPath;
  hr = perUser ? RegisterTypeLibForUser(lib, &path[0], nullptr) : RegisterTypeLib(lib, &path[0], nullptr);
  lib->Release();
  return hr;
}

HRESULT UnregisterServer(const std::wstring& programPath, bool perUser) {
  HKEY root;
  std::wstring prefix;
  ClassesRoot(perUser, &root, &prefix);
  // The library first: its removal reads the entries the script removes.
  // A library that is not registered is nothing to remove.
  ITypeLib* lib = nullptr;
  if (SUCCEEDED(LoadTypeLibEx(programPath.c_str(), REGKIND_NONE, &lib))) {
    TLIBATTR* attr = nullptr;
    if (SUCCEEDED(lib->GetLibAttr(&attr))) {
      if (perUser) {
        UnRegisterTypeLibForUser(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind);
      } else {
        UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind);
      }
      lib->ReleaseTLibAttr(attr);
    }
    lib->Release();
  }
  HRESULT hr = Script(programPath).Unregister(root, prefix);
  // The library's identifier key goes once no other version is filed under
  // it (RegDeleteKey leaves a key that still has subkeys).
  RegDeleteKeyW(root, (prefix + L"TypeLib\\" + comserver::GuidText(LIBID_KivPrintComLib)).c_str());
  return hr;
}

}  // namespace printserver
