// The host's side of a book: a progress sink and a font provider that
// record every call. The provider answers from a fonts folder: DejaVu
// Serif, Sans and Sans Mono by generic family, style and weight for Latin
// text, WenQuanYi Micro Hei for character set 134, and a face the book
// embeds by its id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bookloom_host.h"

class CHostProgressSink final : public IBLProgressSink {
 public:
  void Reserved0() override { Record(L"Reserved0"); }
  void SetPhase(int32_t phase, int32_t step) override;
  void Reserved2() override { Record(L"Reserved2"); }
  void Begin() override { Record(L"Begin"); }
  void SetProgress(float fraction) override;

  bool record = true;  // false: calls are answered, not written down
  std::vector<std::wstring> calls;

 private:
  void Record(const wchar_t* call) {
    if (record) calls.push_back(call);
  }
};

class CHostFontProvider final : public IBLFontProvider {
 public:
  // fontsFolder ends with a backslash; cjkFont is a full path.
  CHostFontProvider(const std::wstring& fontsFolder, const std::wstring& cjkFont);

  void Reserved0() override { Record(L"Reserved0"); }
  void Reserved1() override { Record(L"Reserved1"); }
  void OnNewPage(int32_t page) override;
  const wchar_t* GetFontPath(const wchar_t* face, int32_t charset) override;
  void ChooseFont(FontChoice* answer, __BLFONTFACE** faces, int32_t count, int32_t charset) override;
  void GetImageSize(__BLRAWDATA* image, int32_t* width, int32_t* height) override;

  // Told so, the provider answers null paths, or leaves image sizes alone.
  bool nullPaths = false;
  bool noSizes = false;
  bool record = true;  // false: calls are answered, not written down

  std::vector<std::wstring> calls;
  std::vector<int32_t> newPages;

 private:
  void Record(const wchar_t* call) {
    if (record) calls.push_back(call);
  }

  std::wstring fontsFolder_;
  std::wstring cjkFont_;
  std::wstring path_;  // the last answer's texts, alive until the next call
  std::wstring face_;
};
