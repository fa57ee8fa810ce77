/*
 * Implements the template-manager dialog object that the TavikUI create functions return. Each
 * slot appends one line to the TavikUI log and answers from the TavikUI control file, which is
 * read again on every call, so a test may change answers between calls on one object. The creation
 * arguments are kept only so that DoModal can report them and GetTemplateName can fall back to the
 * name.
 */
#include "CStandinTemplateDlg.h"

#include <cstdint>

#include "standin.h"

namespace tavikui {

namespace {

const wchar_t kComponent[] = L"TavikUI";

// Builds lowercase hex digits from the low nibble upward, prepending each one. For example, 0x1001
// gives "1", "01", "001", "1001" and then "0x1001". The do-while emits at least one digit, so a
// null handle prints as "0x0".
std::wstring Hex(LumTemplateHandle handle) {
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  std::wstring digits;
  do {
    digits.insert(digits.begin(), L"0123456789abcdef"[value & 0xF]);
    value >>= 4;
  } while (value);
  return L"0x" + digits;
}

}  // namespace

// A null name is recorded as "<null>", so later log lines and the GetTemplateName fallback never
// read from a null pointer.
CStandinTemplateDlg::CStandinTemplateDlg(const wchar_t* name, int32_t packaged, int32_t type,
                                         LumTemplateHandle handle, LumTemplateHandle handle2)
    : createdName_(name ? name : L"<null>"), packaged_(packaged), type_(type), handle_(handle), handle2_(handle2) {}

// Reserved slots log their own slot number, which tells a test which vtable entry was reached. For
// example, slot 84 logs "slot 84".
int32_t CStandinTemplateDlg::Reserved(int slot) {
  standin::Logf(kComponent, L"slot %d", slot);
  return 0;
}

// The older templates' create function passes type -1, and any negative type is logged as "-". The
// LUMX function's real type is logged as a number.
int32_t CStandinTemplateDlg::DoModal() {
  std::wstring type = type_ < 0 ? std::wstring(L"-") : std::to_wstring(type_);
  standin::Log(kComponent, L"DoModal name=" + createdName_ + L" packaged=" + std::to_wstring(packaged_) +
                               L" type=" + type + L" handle=" + Hex(handle_) + L" handle2=" + Hex(handle2_));
  return static_cast<int32_t>(standin::ControlInt(kComponent, L"DoModal", 1));
}

int32_t CStandinTemplateDlg::TemplatesChanged() {
  standin::Log(kComponent, L"TemplatesChanged");
  return static_cast<int32_t>(standin::ControlInt(kComponent, L"TemplatesChanged", 0));
}

int32_t CStandinTemplateDlg::TemplateFilesChanged() {
  standin::Log(kComponent, L"TemplateFilesChanged");
  return static_cast<int32_t>(standin::ControlInt(kComponent, L"TemplateFilesChanged", 0));
}

// The ".null" key is checked first and wins over a "GetTemplateName" value. The text lives in the
// member answer_, so the returned pointer stays valid until the next call or until the dialog is
// released.
const wchar_t* CStandinTemplateDlg::GetTemplateName() {
  standin::Log(kComponent, L"GetTemplateName");
  if (standin::ControlInt(kComponent, L"GetTemplateName.null", 0)) return nullptr;
  if (!standin::Control(kComponent, L"GetTemplateName", &answer_)) answer_ = createdName_;
  return answer_.c_str();
}

}  // namespace tavikui
