/*
 * Supplies the host callbacks for a book. The progress sink and the font provider write each call
 * they receive as a text line in calls while record is set. The provider answers font lookups with
 * paths under its fonts folder and image sizes through ReadImageSize. Returned paths and face
 * names point into path_ and face_, and each later call overwrites them. nullPaths and noSizes
 * make the provider leave its answers unset.
 */
#include "host_interfaces.h"

#include <cstdio>
#include <cwchar>

#include "image_size.h"

namespace {

// Face name given for charset 134; a static array keeps the pointer valid after the call returns.
const wchar_t kCjkFace[] = L"WenQuanYi Micro Hei";

// Compares without regard to case; a null name never matches.
bool NameIs(const wchar_t* name, const wchar_t* word) { return name && _wcsicmp(name, word) == 0; }

// 1 serif, 2 sans-serif, 5 monospace: the face's generic family, else the
// generic name it carries, else 0.
int32_t GenericOf(const __BLFONTFACE* face) {
  // A nonzero generic family on the face takes precedence over its name.
  if (face->genericFamily) return face->genericFamily;
  if (NameIs(face->name, L"serif")) return 1;
  if (NameIs(face->name, L"sans-serif")) return 2;
  if (NameIs(face->name, L"monospace")) return 5;
  return 0;
}

}  // namespace

void CHostProgressSink::SetPhase(int32_t phase, int32_t step) {
  if (record) calls.push_back(L"SetPhase " + std::to_wstring(phase) + L" " + std::to_wstring(step));
}

void CHostProgressSink::SetProgress(float fraction) {
  if (!record) return;
  wchar_t text[40];
  std::swprintf(text, 40, L"SetProgress %.4f", static_cast<double>(fraction));
  calls.push_back(text);
}

CHostFontProvider::CHostFontProvider(const std::wstring& fontsFolder, const std::wstring& cjkFont)
    : fontsFolder_(fontsFolder), cjkFont_(cjkFont) {}

void CHostFontProvider::OnNewPage(int32_t page) {
  if (record) newPages.push_back(page);
}

const wchar_t* CHostFontProvider::GetFontPath(const wchar_t* face, int32_t charset) {
  // The call is recorded before the nullPaths check, so null answers are logged too.
  if (record) calls.push_back(L"GetFontPath " + std::wstring(face ? face : L"(null)") + L" " + std::to_wstring(charset));
  if (nullPaths) return nullptr;
  // Charset 134 gets the CJK font's full path; any other charset gets DejaVuSans.ttf from the
  // folder, whatever face was asked for.
  path_ = charset == 134 ? cjkFont_ : fontsFolder_ + L"DejaVuSans.ttf";
  return path_.c_str();
}

void CHostFontProvider::ChooseFont(FontChoice* answer, __BLFONTFACE** faces, int32_t count, int32_t charset) {
  if (record) {
    std::wstring call = L"ChooseFont " + std::to_wstring(charset);
    for (int32_t i = 0; i < count; ++i)
      if (faces && faces[i]) call += L" " + std::wstring(faces[i]->name ? faces[i]->name : L"(null)");
    calls.push_back(call);
  }
  // A null answer or nullPaths leaves the answer untouched, after the call has been recorded.
  if (!answer || nullPaths) return;
  if (charset == 134) {
    path_ = cjkFont_;
    answer->path = path_.c_str();
    answer->faceName = kCjkFace;
    return;
  }
  // Style 1 and weight 4 are the defaults when no face sets them.
  int32_t generic = 0, style = 1, weight = 4;
  for (int32_t i = 0; faces && i < count; ++i) {
    const __BLFONTFACE* face = faces[i];
    if (!face) continue;
    // The first face with sources ends the search: only fontNodeId is set, with no path or face
    // name.
    if (face->hasSources) {  // the book's own font
      answer->fontNodeId = face->id;
      return;
    }
    // The first face sets style and weight, and later faces override them only while no earlier
    // face has given a generic family; a 0 in either value never overrides.
    if (i == 0 || generic == 0) {
      if (face->style) style = face->style;
      if (face->weight) weight = face->weight;
    }
    if (!generic) generic = GenericOf(face);
  }
  // Weight 6 or more means bold, and style 2 or 3 means slanted, e.g. generic 2, weight 7, style 2
  // gives DejaVuSans-BoldOblique.ttf.
  const bool bold = weight >= 6, slanted = style == 2 || style == 3;
  std::wstring file, name;
  if (generic == 5) {
    file = L"DejaVuSansMono";
    name = L"DejaVu Sans Mono";
  } else if (generic == 2) {
    file = L"DejaVuSans";
    name = L"DejaVu Sans";
  } else {
    file = L"DejaVuSerif";
    name = L"DejaVu Serif";
  }
  const wchar_t* slant = generic == 2 || generic == 5 ? L"Oblique" : L"Italic";
  if (bold || slanted) file += std::wstring(L"-") + (bold ? L"Bold" : L"") + (slanted ? slant : L"");
  path_ = fontsFolder_ + file + L".ttf";
  face_ = name;
  answer->path = path_.c_str();
  answer->faceName = face_.c_str();
}

void CHostFontProvider::GetImageSize(__BLRAWDATA* image, int32_t* width, int32_t* height) {
  // Recorded even when the size is then left alone.
  Record(L"GetImageSize");
  // With noSizes or any missing input, width and height keep whatever values the library passed
  // in.
  if (noSizes || !image || !width || !height || !image->data || image->size <= 0) return;
  ReadImageSize(image->data, static_cast<size_t>(image->size), width, height);
}
