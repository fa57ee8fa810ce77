/*
 * Turns the installed edition into the updater's product text and runs the updater proxy with it.
 * The 64-bit edition key is tried first, and its opening alone marks the product as x64. The same
 * text then serves as both the product name and the only module.
 */
#include "UpdateCommand.h"

#include "DataFolders.h"
#include "ProfileRoot.h"
#include "RegKey.h"
#include "UpwellProxy.h"

std::wstring UpdateProductText(const wchar_t* edition, bool x64) {
  std::wstring text = L"Zelvo Tavik Std";
  if (edition) {
    if (lstrcmpiW(edition, L"Home") == 0) text = L"Zelvo Tavik Home";
    if (lstrcmpiW(edition, L"Pro") == 0) text = L"Zelvo Tavik Pro";
    if (lstrcmpiW(edition, L"OCR") == 0) text = L"Zelvo Tavik OCR";
  }
  if (x64) text += L"(x64)";
  return text;
}

bool RunUpdateCommand() {
  UpwellProxy proxy;
  proxy.SetLanguage(IsEnglishUi() ? 1 : 0);

  CRegKey key;
  bool x64 = key.Open(HKEY_LOCAL_MACHINE, ProfileMachineKey(kEditionKey64));
  if (!x64 && !key.Open(HKEY_LOCAL_MACHINE, ProfileMachineKey(kEditionKey))) return false;
  wchar_t edition[16] = {};  // 32 bytes
  // A failed read, for example of a longer value, leaves an empty edition, which yields the Std
  // text.
  if (!key.QueryString(L"Version", edition, sizeof(edition))) edition[0] = L'\0';
  key.Close();

  std::wstring product = UpdateProductText(edition, x64);
  proxy.SetProductName(product.c_str());
  proxy.AddModule(product.c_str());
  proxy.Run();
  return true;
}
