// Inkforge stand-in. Slot tables as its caller uses them:
//   engine:   0 AddDoc, 3 release
//   document: 1 BeginDoc, 2 EndDoc, 7 SetConvertParams, 9 AddNewPage, 10 MD5Ex
//   page:     2 BeginPage, 3 EndPage, 5 AddTextNode, 6 AddTextFont,
//             8 AddImageNode, 10 AddPathNode
// Every other slot is a placeholder that logs "Slot <object> <n>". The
// engine's int32 at byte offset 20 is its language, from the control key
// "language" (default 1).
//
// Control keys (Inkforge.ctl): language=<n>; AddDoc=null and AddNewPage=null
// return no object; quiet=1 (read by PrintToLUMX) leaves the page's drawing
// calls unlogged, for timing runs. Log lines: the call name, decoded fields, "hex=" with
// the record's bytes.
#include <windows.h>
#include <wincrypt.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "drawing_records.h"
#include "job_records.h"
#include "standin.h"

namespace {

// Component name passed to every standin::Log and standin::Control call in this file, so all its
// log lines and control keys belong to one component.
const wchar_t kName[] = L"Inkforge";
// Set only by PrintToLUMX from the quiet key; when true the four page drawing calls return before
// logging, while AddTextFont still hands out its next id.
bool g_quiet = false;

// Renders size bytes as two lowercase hex digits each, high nibble first, with no separators; the
// byte 0xA3 becomes "a3" and size 0 gives an empty string.
std::wstring Hex(const void* data, size_t size) {
  static const wchar_t digits[] = L"0123456789abcdef";
  std::wstring out;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// A null pointer prints as "" so records with unset string fields can still be logged.
std::wstring Quoted(const wchar_t* text) { return std::wstring(L"\"") + (text ? text : L"") + L"\""; }

std::wstring Num(long long v) { return std::to_wstring(v); }

// Hashes the bytes with MD5 through the CryptoAPI and returns the 16-byte digest as 32 hex digits;
// a length of zero or below hashes nothing, and if the provider or hash cannot be created the
// digest keeps its zero fill.
std::wstring Md5(const uint8_t* data, int32_t length) {
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  uint8_t digest[16] = {};
  DWORD size = sizeof digest;
  if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
    if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
      CryptHashData(hash, data, length > 0 ? static_cast<DWORD>(length) : 0, 0);
      CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0);
      CryptDestroyHash(hash);
    }
    CryptReleaseContext(provider, 0);
  }
  return Hex(digest, sizeof digest);
}

// True only when the key is present in the control file and its value equals value exactly; a
// missing key gives false.
bool ControlSays(const wchar_t* key, const wchar_t* value) {
  std::wstring v;
  return standin::Control(kName, key, &v) && v == value;
}

// Page object handed out by AddNewPage; its virtual methods are declared in slot order, so the
// Slot placeholders keep each named method at the table index its caller uses, and moving or
// removing one shifts every later slot.
class CPage final {
 public:
  virtual void Slot0() { standin::Log(kName, L"Slot page 0"); }
  virtual void Slot1() { standin::Log(kName, L"Slot page 1"); }
  virtual void BeginPage() { standin::Log(kName, L"BeginPage page=" + Num(id_)); }
  virtual void EndPage() { standin::Log(kName, L"EndPage page=" + Num(id_)); }
  virtual void Slot4() { standin::Log(kName, L"Slot page 4"); }
  virtual void AddTextNode(printer::TextNodeRecord* n) {
    if (g_quiet) return;
    std::wstring next = n->pNext ? Num(*n->pNext) : L"null";
    standin::Log(kName, L"AddTextNode page=" + Num(id_) + L" text=" + Quoted(n->szText) + L" font=" +
                            Num(n->nFontID) + L" next=" + next + L" hex=" + Hex(n, sizeof *n));
  }
  virtual int32_t AddTextFont(printer::TextFontRecord* f) {
    static int32_t fontIds = 0;  // increasing over the whole process
    int32_t id = ++fontIds;
    // The id is taken before the quiet check, so quiet runs return the same ids as logged ones.
    if (g_quiet) return id;
    standin::Log(kName, L"AddTextFont page=" + Num(id_) + L" face=" + Quoted(f->szFaceName) + L" id=" + Num(id) +
                            L" hex=" + Hex(f, sizeof *f));
    return id;
  }
  virtual void Slot7() { standin::Log(kName, L"Slot page 7"); }
  virtual void AddImageNode(printer::ImageNodeRecord* r) {
    if (g_quiet) return;
    std::wstring clips;
    int count = 0;
    // Walks the clip list to its null end, counting nodes and logging 32 bytes of each node's
    // adValue followed by a semicolon.
    for (const printer::ClipNode* c = r->pClip; c; c = c->pNext, ++count) clips += Hex(c->adValue, 32) + L";";
    standin::Log(kName, L"AddImageNode page=" + Num(id_) + L" info=" +
                            (r->pBitmapInfo ? Hex(r->pBitmapInfo, r->nBmpInfoSize) : L"null") + L" data=" +
                            (r->pBitmapData ? Hex(r->pBitmapData, r->nBmpDataSize) : L"null") + L" clips=" +
                            Num(count) + L" clip=" + clips + L" hex=" + Hex(r, sizeof *r));
  }
  virtual void Slot9() { standin::Log(kName, L"Slot page 9"); }
  virtual void AddPathNode(printer::PathNodeRecord* r) {
    if (g_quiet) return;
    auto list = [](const printer::SegmentNode* s, int* count) {
      std::wstring out;
      // Each segment logs 48 bytes of abData, a colon and the 4 bytes of nValue; count ends as the
      // list length, 0 for a null list.
      for (; s; s = s->pNext, ++*count) out += Hex(s->abData, 48) + L":" + Hex(&s->nValue, 4) + L";";
      return out;
    };
    int paths = 0, clips = 0;
    std::wstring path = list(r->pPath, &paths), clip = list(r->pClip, &clips);
    standin::Log(kName, L"AddPathNode page=" + Num(id_) + L" segments=" + Num(paths) + L" path=" + path +
                            L" clips=" + Num(clips) + L" clip=" + clip + L" hex=" + Hex(r, sizeof *r));
  }

  int id_ = 0;
};

class CDocument final {
 public:
  virtual void Slot0() { standin::Log(kName, L"Slot document 0"); }
  virtual void BeginDoc() { standin::Log(kName, L"BeginDoc"); }
  virtual void EndDoc() { standin::Log(kName, L"EndDoc"); }
  virtual void Slot3() { standin::Log(kName, L"Slot document 3"); }
  virtual void Slot4() { standin::Log(kName, L"Slot document 4"); }
  virtual void Slot5() { standin::Log(kName, L"Slot document 5"); }
  virtual void Slot6() { standin::Log(kName, L"Slot document 6"); }
  virtual void SetConvertParams(printer::DocParams* p) {
    standin::Log(kName, L"SetConvertParams source=" + Quoted(p->szSrcFile) + L" title=" + Quoted(p->pszTitle) +
                            L" author=" + Quoted(p->pszAuthor) + L" subject=" + Quoted(p->pszSubject) +
                            L" keywords=" + Quoted(p->pszKeyWords) + L" hex=" + Hex(p, sizeof *p));
  }
  virtual void Slot8() { standin::Log(kName, L"Slot document 8"); }
  virtual CPage* AddNewPage(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    standin::Log(kName, L"AddNewPage left=" + Num(left) + L" top=" + Num(top) + L" right=" + Num(right) +
                            L" bottom=" + Num(bottom));
    // The request is logged before the null check, and the null return comes before pages_ grows,
    // so the next page still gets the next id.
    if (ControlSays(L"AddNewPage", L"null")) return nullptr;
    // Pages live as long as the process: the engine's callers never free them.
    CPage* page = new CPage();
    // Ids count per document from 1: the first page of each document is page 1.
    page->id_ = ++pages_;
    return page;
  }
  virtual void MD5Ex(const uint8_t* message, int32_t length, uint8_t* digest) {
    standin::Log(kName, L"MD5Ex length=" + Num(length) + L" input=" +
                            (message ? Hex(message, length > 0 ? length : 0) : L"null"));
    std::wstring hex = Md5(message, message ? length : 0);
    // A null message was hashed as empty whatever length says; the 32 hex digits are turned back
    // into 16 bytes, two digits per byte, so digest needs room for 16 bytes.
    for (size_t i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(wcstoul(hex.substr(i * 2, 2).c_str(), nullptr, 16));
  }

  int pages_ = 0;
};

class CEngine final {
 public:
  virtual CDocument* AddDoc(printer::JobDescriptor* job) {
    standin::Log(kName, L"AddDoc source=" + Quoted(job->szSrcFile) + L" destination=" + Quoted(job->szDestFile) +
                            L" template=" + Quoted(job->szTPLName) + L" cover=" + Quoted(job->szCoverFile) +
                            L" job=" + Num(job->dwJobID) + L" hex=" + Hex(job, sizeof *job));
    // Checked after logging, so the job fields are recorded even when no document is returned.
    if (ControlSays(L"AddDoc", L"null")) return nullptr;
    return new CDocument();
  }
  virtual void Slot1() { standin::Log(kName, L"Slot engine 1"); }
  virtual void Slot2() { standin::Log(kName, L"Slot engine 2"); }
  virtual void Release() {
    standin::Log(kName, L"Release");
    // The engine frees itself; the pointer from PrintToLUMX must not be used after Release.
    delete this;
  }

  // Pads the object so that, after the table pointer at offset 0, language_ starts at byte 20: 4 +
  // 16 in a 32-bit build, 8 + 12 in a 64-bit one.
  uint8_t reserved_[20 - sizeof(void*)] = {};
  int32_t language_ = 1;
};

}  // namespace

extern "C" CEngine* PrintToLUMX() {
  CEngine* engine = new CEngine();
  engine->language_ = static_cast<int32_t>(standin::ControlInt(kName, L"language", 1));
  // Set here, so the quiet key takes effect only once the factory has run, and each later call
  // resets it from the control file.
  g_quiet = standin::ControlInt(kName, L"quiet", 0) != 0;
  int32_t atOffset;
  // Reads the language back from raw byte offset 20 rather than the field, so the logged value
  // shows what a caller reading that offset sees.
  std::memcpy(&atOffset, reinterpret_cast<const char*>(engine) + 20, sizeof atOffset);
  standin::Log(kName, L"PrintToLUMX language=" + Num(atOffset));
  return engine;
}
