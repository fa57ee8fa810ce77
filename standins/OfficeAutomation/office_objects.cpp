// The automation objects of the four applications. Each answers Invoke for
// exactly the members the plug-in uses (any other id: member not found),
// logs every call with its typed arguments, and takes its answers from the
// control file:
//   <App>.create=fail          creating the application fails
//   <App>.version=8.0          Application.Version (default 16.0)
//   <App>.printer=<name>       the active printer at start ("Office Printer")
//   <App>.open=none            Open returns nothing
//   Word.paragraphs=N, Word.pages=N       (3 and 2)
//   Excel.sheets=N, Excel.hidden=2,3      (1 sheet, none hidden)
//   PowerPoint.slides=N, PowerPoint.others=N   (2 slides, no other presentation)
//   Visio.pages=N                          (1)
//   fail=<App>.<Object>.0x<ID>             that member answers DISP_E_EXCEPTION
// When the last object of an application goes, the application ends and
// logs whether Quit came first and its active printer.
#include <windows.h>
#include <oleauto.h>

#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "ComLocalServer.h"
#include "office_classes.h"
#include "standin.h"
#include "virtual_printer.h"

namespace office_standin {

// The four classes the server exposes. FindClass matches a client's CLSID against them, and each
// entry's short name is the prefix of that application's control keys and log lines.
const AppClass kAppClasses[4] = {
    {App::kWord, L"Word", L"Word.Application",
     {0x6f1c2a10, 0x0b4e, 0x4c2b, {0x9a, 0x31, 0x5d, 0x7e, 0x10, 0xa0, 0xc0, 0x01}}},
    {App::kExcel, L"Excel", L"Excel.Application",
     {0x6f1c2a10, 0x0b4e, 0x4c2b, {0x9a, 0x31, 0x5d, 0x7e, 0x10, 0xa0, 0xc0, 0x02}}},
    {App::kPowerPoint, L"PowerPoint", L"PowerPoint.Application",
     {0x6f1c2a10, 0x0b4e, 0x4c2b, {0x9a, 0x31, 0x5d, 0x7e, 0x10, 0xa0, 0xc0, 0x03}}},
    {App::kVisio, L"Visio", L"Visio.Application",
     {0x6f1c2a10, 0x0b4e, 0x4c2b, {0x9a, 0x31, 0x5d, 0x7e, 0x10, 0xa0, 0xc0, 0x04}}},
};

// Linear search over the four entries. It returns null for any other CLSID, which
// CreateApplication turns into CLASS_E_CLASSNOTAVAILABLE.
const AppClass* FindClass(const CLSID& clsid) {
  for (const AppClass& c : kAppClasses) {
    if (IsEqualCLSID(c.clsid, clsid)) return &c;
  }
  return nullptr;
}

// Case-insensitive match on the short name, so "word" finds the same entry as "Word"; null when no
// entry matches.
const AppClass* FindClassByName(const wchar_t* name) {
  for (const AppClass& c : kAppClasses) {
    if (lstrcmpiW(c.name, name) == 0) return &c;
  }
  return nullptr;
}

namespace {

// Component under which every control key here is read and every call is logged; the virtual
// printer uses the same name.
const wchar_t kComponent[] = L"OfficeAutomation";

// The enumerator values index the names array in KindName, so each kind needs a name at the same
// position there.
enum class Kind {
  kApplication, kDocuments, kDocument, kParagraphs, kParagraph, kRange, kWorkbooks, kWorkbook, kWorksheets,
  kWorksheet, kPresentations, kPresentation, kPrintOptions, kSlides,
};

const wchar_t* KindName(Kind k) {
  static const wchar_t* const names[] = {
      L"Application", L"Documents", L"Document",  L"Paragraphs",    L"Paragraph",    L"Range",        L"Workbooks",
      L"Workbook",    L"Worksheets", L"Worksheet", L"Presentations", L"Presentation", L"PrintOptions", L"Slides"};
  // Indexes by the enumerator's value; the fourteen names line up one to one with the fourteen
  // kinds, e.g. kWorkbook is 7 and names[7] is "Workbook".
  return names[static_cast<int>(k)];
}

// The members each object answers, with the one way each is called.
struct Member {
  App app;
  Kind kind;
  // The dispatch id a client passes to Invoke; ids repeat across kinds and applications, so only
  // the whole row identifies a member.
  DISPID id;
  // Exactly one of G, P or M. Known compares for equality, so a member called with combined flags
  // such as get|method is not found.
  WORD flags;
};
const WORD G = DISPATCH_PROPERTYGET, P = DISPATCH_PROPERTYPUT, M = DISPATCH_METHOD;
// The table Known searches. A member that is both read and written, such as Word Application 0x42
// or Visio Application 0x60020070, has one row for get and one for put.
const Member kMembers[] = {
    {App::kWord, Kind::kApplication, 0x6, G},          {App::kWord, Kind::kApplication, 0x42, G},
    {App::kWord, Kind::kApplication, 0x42, P},         {App::kWord, Kind::kApplication, 0x451, M},
    {App::kWord, Kind::kDocuments, 0xC, M},            {App::kWord, Kind::kDocument, 0x10, G},
    {App::kWord, Kind::kDocument, 0x6D, M},            {App::kWord, Kind::kDocument, 0x451, M},
    {App::kWord, Kind::kParagraphs, 0x2, G},           {App::kWord, Kind::kParagraphs, 0x0, M},
    {App::kWord, Kind::kParagraph, 0x0, G},            {App::kWord, Kind::kRange, 0x139, G},
    {App::kExcel, Kind::kApplication, 0x188, G},       {App::kExcel, Kind::kApplication, 0x23C, G},
    {App::kExcel, Kind::kApplication, 0x12E, M},       {App::kExcel, Kind::kWorkbooks, 0x2AA, M},
    {App::kExcel, Kind::kWorkbook, 0x1E5, G},          {App::kExcel, Kind::kWorkbook, 0x115, M},
    {App::kExcel, Kind::kWorksheets, 0x76, G},         {App::kExcel, Kind::kWorksheets, 0xAA, G},
    {App::kExcel, Kind::kWorksheets, 0x6EC, M},        {App::kExcel, Kind::kWorksheet, 0x22E, G},
    {App::kExcel, Kind::kWorksheet, 0x6EC, M},         {App::kPowerPoint, Kind::kApplication, 0x7D1, G},
    {App::kPowerPoint, Kind::kApplication, 0x7E5, M},  {App::kPowerPoint, Kind::kPresentations, 0xB, G},
    {App::kPowerPoint, Kind::kPresentations, 0x7D4, M}, {App::kPowerPoint, Kind::kPresentation, 0x7F1, G},
    {App::kPowerPoint, Kind::kPresentation, 0x7DB, G}, {App::kPowerPoint, Kind::kPresentation, 0x7F2, M},
    {App::kPowerPoint, Kind::kPresentation, 0x7F7, M}, {App::kPowerPoint, Kind::kPrintOptions, 0x7DF, P},
    {App::kPowerPoint, Kind::kSlides, 0xB, G},         {App::kVisio, Kind::kApplication, 0x43, P},
    {App::kVisio, Kind::kApplication, 0xE, G},         {App::kVisio, Kind::kApplication, 0x4, G},
    {App::kVisio, Kind::kApplication, 0x60020070, G},  {App::kVisio, Kind::kApplication, 0x60020070, P},
    {App::kVisio, Kind::kApplication, 0x9, M},         {App::kVisio, Kind::kDocuments, 0x5, M},
    {App::kVisio, Kind::kDocument, 0x600200D0, M},     {App::kVisio, Kind::kDocument, 0x17, M},
};

// Builds a key such as "Excel.sheets" from the class's short name and the suffix.
std::wstring Key(const AppClass* c, const wchar_t* what) { return std::wstring(c->name) + L"." + what; }

// Reads the per-application integer key, passing the fallback through to ControlInt.
long ControlOf(const AppClass* c, const wchar_t* what, long fallback) {
  return standin::ControlInt(kComponent, Key(c, what).c_str(), fallback);
}

// v starts as the fallback and is handed to Control to overwrite; Control's result is ignored.
std::wstring TextOf(const AppClass* c, const wchar_t* what, const wchar_t* fallback) {
  std::wstring v = fallback;
  standin::Control(kComponent, Key(c, what).c_str(), &v);
  return v;
}

// One running application: lives while any of its objects does.
struct CAppState {
  const AppClass* cls;
  // Number of live CObjects of this application; each constructor adds one and each final Release
  // takes one off through Drop.
  LONG objects = 0;
  // Set by the application's quit member and only reported in the end log line.
  bool quit = false;
  // The active printer answered by the printer get, changed by printer puts and by PowerPoint
  // PrintOptions.
  std::wstring printer;
  // PrintOuts made so far. It is passed to PrintToFile as the ordinal before being incremented, so
  // the first print gets 0 and "emptyfirst" affects only that one.
  int printOuts = 0;
  // PowerPoint only: whether a presentation opened here is still open; it adds one to the
  // Presentations count.
  bool presentationOpen = false;

  // The printer key is read once at creation; later puts change only this copy.
  explicit CAppState(const AppClass* c) : cls(c), printer(TextOf(c, L"printer", L"Office Printer")) {
    standin::Logf(kComponent, L"%ls create", cls->name);
  }
  void Hold() { ++objects; }
  // When the last object goes, the application logs its end and deletes itself, so no object may
  // touch it after its own Drop.
  void Drop() {
    if (--objects > 0) return;
    standin::Logf(kComponent, L"%ls end, Quit first: %ls, printer \"%ls\"", cls->name, quit ? L"yes" : L"no",
                  printer.c_str());
    delete this;
  }
};

// Turns one argument into log text. For example, VT_I4 5 gives "I4 5", an optional argument left
// out (VT_ERROR with DISP_E_PARAMNOTFOUND) gives "omitted", and a null BSTR logs as an empty
// string.
std::wstring Describe(const VARIANT& v) {
  wchar_t buf[64];
  switch (v.vt) {
    case VT_I4:
      swprintf(buf, 64, L"I4 %ld", static_cast<long>(v.lVal));
      return buf;
    case VT_I2:
      swprintf(buf, 64, L"I2 %d", v.iVal);
      return buf;
    case VT_BOOL:
      return v.boolVal ? L"BOOL TRUE" : L"BOOL FALSE";
    case VT_BSTR:
      return L"BSTR \"" + std::wstring(v.bstrVal ? v.bstrVal : L"") + L"\"";
    case VT_ERROR:
      if (v.scode == DISP_E_PARAMNOTFOUND) return L"omitted";
      swprintf(buf, 64, L"ERROR 0x%08lX", static_cast<unsigned long>(v.scode));
      return buf;
    default:
      swprintf(buf, 64, L"VT %d", v.vt);
      return buf;
  }
}

// One automation object of any kind. It starts with one reference owned by its creator and is
// reached only by DISPID, because name lookup always fails.
class CObject final : public IDispatch {
 public:
  // Each object keeps its application state alive and holds a server lock; both are given back in
  // Release when the count reaches zero.
  CObject(CAppState* app, Kind kind, int index = 0) : app_(app), kind_(kind), index_(index) {
    app_->Hold();
    CLocalServerModule::Instance().Lock();
  }

  // Only IUnknown and IDispatch are answered, both with the same pointer.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  // app_ is copied before delete this because the member is gone afterwards. Drop may then delete
  // the application state, and the server lock is released last.
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      CAppState* app = app_;
      delete this;
      app->Drop();
      CLocalServerModule::Instance().Unlock();
    }
    return left;
  }
  // Reports no type information, consistent with GetTypeInfo refusing.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Names never resolve, so callers must invoke by the DISPIDs in kMembers.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    // DISPPARAMS stores positional arguments last first. Reversing them puts the first argument in
    // the member's order at index 0. The pointers stay valid only for this call.
    args_.clear();
    for (UINT i = params ? params->cArgs : 0; i > 0; --i) args_.push_back(&params->rgvarg[i - 1]);
    wchar_t head[160];
    // Any flag combination other than exactly G, P or M logs as "flags" and is then refused by
    // Known.
    const wchar_t* how = flags == G ? L"get" : flags == P ? L"put" : flags == M ? L"method" : L"flags";
    // Produces a head such as "Word Document 0x6D method", followed by each argument's Describe
    // text.
    swprintf(head, 160, L"%ls %ls 0x%lX %ls", app_->cls->name, KindName(kind_), static_cast<unsigned long>(id), how);
    std::wstring line = head;
    for (size_t i = 0; i < args_.size(); ++i) line += (i ? L", " : L" ") + Describe(*args_[i]);
    // Unknown members are logged and refused before the fail key is consulted, so a scripted
    // failure can only hit a known member.
    if (!Known(id, flags)) {
      standin::Log(kComponent, line + L" -> member not found");
      return DISP_E_MEMBERNOTFOUND;
    }
    std::wstring fail;
    wchar_t target[120];
    // The target has the form "Excel.Worksheets.0xAA". %lX writes uppercase hex digits after a
    // lowercase "0x", so the fail key must be written the same way to match.
    swprintf(target, 120, L"%ls.%ls.0x%lX", app_->cls->name, KindName(kind_), static_cast<unsigned long>(id));
    // The fail key is read on every call, so a scripted failure applies to each call of that
    // member, whatever the flags.
    if (standin::Control(kComponent, L"fail", &fail) && fail == target) {
      standin::Log(kComponent, line + L" -> failed");
      return DISP_E_EXCEPTION;
    }
    standin::Log(kComponent, line);
    // Cleared first so members that answer nothing return VT_EMPTY.
    if (result) VariantInit(result);
    // When the caller wants no result, the answer lands in scratch and VariantClear releases it,
    // so an ignored new object or string is not leaked.
    VARIANT scratch;
    VariantInit(&scratch);
    HRESULT hr = Answer(id, flags, result ? result : &scratch);
    VariantClear(&scratch);
    return hr;
  }

 private:
  // Private so that only Release destroys an object.
  ~CObject() = default;

  // Matches application, kind, id and exact flags against every row of kMembers.
  bool Known(DISPID id, WORD flags) const {
    for (const Member& m : kMembers) {
      if (m.app == app_->cls->app && m.kind == kind_ && m.id == id && m.flags == flags) return true;
    }
    return false;
  }

  // The i-th argument in the member's order as an integer / a text.
  long Long(size_t i, long fallback = 0) const {
    // A missing argument, or one that cannot become VT_I4, gives the fallback; a BSTR "3" converts
    // to 3.
    if (i >= args_.size()) return fallback;
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantChangeType(&v, args_[i], 0, VT_I4))) return fallback;
    return v.lVal;
  }
  std::wstring Text(size_t i) const {
    // Only a non-null BSTR counts; any other type gives empty text, with no conversion.
    if (i >= args_.size() || args_[i]->vt != VT_BSTR || !args_[i]->bstrVal) return std::wstring();
    return args_[i]->bstrVal;
  }

  // Hands over the caller's reference: a new CObject starts at one reference, which the VARIANT
  // then owns.
  static HRESULT Object(VARIANT* out, IDispatch* object) {
    out->vt = VT_DISPATCH;
    out->pdispVal = object;
    return S_OK;
  }
  HRESULT New(VARIANT* out, Kind kind, int index = 0) { return Object(out, new CObject(app_, kind, index)); }
  static HRESULT Int(VARIANT* out, long v) {
    out->vt = VT_I4;
    out->lVal = v;
    return S_OK;
  }
  static HRESULT Str(VARIANT* out, const std::wstring& s) {
    out->vt = VT_BSTR;
    // The string belongs to the VARIANT and is freed by whoever clears it.
    out->bstrVal = SysAllocString(s.c_str());
    return S_OK;
  }
  // Open: a new object, or nothing when the control file says so.
  HRESULT Open(VARIANT* out, Kind kind) {
    // With "<App>.open=none" this returns S_OK with the result left VT_EMPTY.
    if (TextOf(app_->cls, L"open", L"") == L"none") return S_OK;
    return New(out, kind);
  }
  void Print(size_t fileArg, const char* unit, const std::vector<int>& numbers) {
    // fileArg is the position of the argument naming the output file; the printed numbers go into
    // it under the given unit label.
    PrintToFile(app_->cls->name, Text(fileArg), unit, numbers, app_->printOuts++);
  }
  std::set<int> HiddenSheets() const {
    std::set<int> hidden;
    std::wstring list;
    // The key is read in full, not through Key, and read again on every call, so changes apply to
    // the next call.
    if (!standin::Control(kComponent, L"Excel.hidden", &list)) return hidden;
    // wcstol takes each number and the inner loop skips separators, so "2,3" or "2 3" both give
    // {2, 3}.
    for (const wchar_t* p = list.c_str(); *p;) {
      hidden.insert(static_cast<int>(wcstol(p, const_cast<wchar_t**>(&p), 10)));
      while (*p && (*p < L'0' || *p > L'9')) ++p;
    }
    return hidden;
  }
  // Range(1, 3) gives {1, 2, 3}; when first is above last, e.g. 5 and 2, the result is empty.
  static std::vector<int> Range(int first, int last) {
    std::vector<int> r;
    for (int i = first; i <= last; ++i) r.push_back(i);
    return r;
  }

  // Dispatches on application, then kind. Known has already filtered the id and flags, so a
  // branch's last case covers the one member left, e.g. Word Paragraphs without 0x2 is the 0x0
  // method.
  HRESULT Answer(DISPID id, WORD flags, VARIANT* out) {
    const AppClass* c = app_->cls;
    switch (c->app) {
      case App::kWord:
        switch (kind_) {
          case Kind::kApplication:
            if (id == 0x6) return New(out, Kind::kDocuments);
            if (id == 0x42 && flags == G) return Str(out, app_->printer);
            // A put sets the printer from the first argument; a non-BSTR argument sets it empty.
            if (id == 0x42) app_->printer = Text(0);
            if (id == 0x451) app_->quit = true;
            return S_OK;
          case Kind::kDocuments:
            return Open(out, Kind::kDocument);
          case Kind::kDocument:
            if (id == 0x10) return New(out, Kind::kParagraphs);
            // Prints pages 1 to Word.pages (default 2) into the file named by the fourth argument.
            if (id == 0x6D) Print(3, "Word page", Range(1, ControlOf(c, L"pages", 2)));
            return S_OK;
          case Kind::kParagraphs:
            if (id == 0x2) return Int(out, ControlOf(c, L"paragraphs", 3));
            // The paragraph index comes from the first argument, defaulting to 0.
            return New(out, Kind::kParagraph, Long(0));
          case Kind::kParagraph:
            return New(out, Kind::kRange);
          case Kind::kRange:
            // The Range member answers the page count, not a paragraph-specific value.
            return Int(out, ControlOf(c, L"pages", 2));
          default:
            return S_OK;
        }
      case App::kExcel: {
        // Read on each call into an Excel object; it bounds the Item index and the pages printed.
        const int sheets = ControlOf(c, L"sheets", 1);
        switch (kind_) {
          case Kind::kApplication:
            if (id == 0x188) return Str(out, TextOf(c, L"version", L"16.0"));
            if (id == 0x23C) return New(out, Kind::kWorkbooks);
            // The only other Excel application member is the 0x12E method, which marks quit.
            app_->quit = true;
            return S_OK;
          case Kind::kWorkbooks:
            return Open(out, Kind::kWorkbook);
          case Kind::kWorkbook:
            if (id == 0x1E5) return New(out, Kind::kWorksheets);
            return S_OK;
          case Kind::kWorksheets:
            if (id == 0x76) return Int(out, sheets);
            if (id == 0xAA) {
              const long index = Long(0);
              // One-based: with sheets=3, index 4 or 0 gives DISP_E_BADINDEX, and no object is
              // made.
              if (index < 1 || index > sheets) return DISP_E_BADINDEX;
              return New(out, Kind::kWorksheet, index);
            }
            {
              // The 0x6EC method prints the visible sheets. For example, sheets=4 with hidden 2,3
              // prints {1, 4} into the file named by the eighth argument.
              std::vector<int> visible;
              const std::set<int> hidden = HiddenSheets();
              for (int i = 1; i <= sheets; ++i) {
                if (!hidden.count(i)) visible.push_back(i);
              }
              Print(7, "Excel sheet", visible);
            }
            return S_OK;
          case Kind::kWorksheet:
            // Answers 0 for a hidden sheet and -1, the VARIANT_TRUE value, otherwise, as VT_I4.
            if (id == 0x22E) return Int(out, HiddenSheets().count(index_) ? 0 : -1);
            // Prints only this sheet's own index, even when it is hidden.
            Print(7, "Excel sheet", {index_});
            return S_OK;
          default:
            return S_OK;
        }
      }
      case App::kPowerPoint:
        switch (kind_) {
          case Kind::kApplication:
            if (id == 0x7D1) return New(out, Kind::kPresentations);
            app_->quit = true;
            return S_OK;
          case Kind::kPresentations:
            // Counts the "others" key plus one while a presentation opened here is open; e.g.
            // others=1 after an open gives 2. A single flag means two opens still add only one.
            if (id == 0xB) return Int(out, ControlOf(c, L"others", 0) + (app_->presentationOpen ? 1 : 0));
            // Same check as Open, but the open flag is set only when an object is actually
            // returned.
            if (TextOf(c, L"open", L"") == L"none") return S_OK;
            app_->presentationOpen = true;
            return New(out, Kind::kPresentation);
          case Kind::kPresentation:
            if (id == 0x7F1) return New(out, Kind::kPrintOptions);
            if (id == 0x7DB) return New(out, Kind::kSlides);
            // Prints slides from the first argument to the second. Arguments 2 and 4 give {2, 3,
            // 4}; if both are missing, Range(0, 0) prints {0}.
            if (id == 0x7F2) Print(2, "PowerPoint slide", Range(Long(0), Long(1)));
            // Closing clears the flag, so the Presentations count drops back to "others".
            if (id == 0x7F7) app_->presentationOpen = false;
            return S_OK;
          case Kind::kPrintOptions:
            // The PrintOptions put changes the application's printer, which is reported when the
            // application ends.
            app_->printer = Text(0);
            return S_OK;
          case Kind::kSlides:
            return Int(out, ControlOf(c, L"slides", 2));
          default:
            return S_OK;
        }
      case App::kVisio:
        switch (kind_) {
          case Kind::kApplication:
            if (id == 0xE) return Str(out, TextOf(c, L"version", L"16.0"));
            if (id == 0x4) return New(out, Kind::kDocuments);
            if (id == 0x60020070 && flags == G) return Str(out, app_->printer);
            // Visio's 0x60020070 gets and puts the printer, as Word's 0x42 does.
            if (id == 0x60020070) app_->printer = Text(0);
            if (id == 0x9) app_->quit = true;
            return S_OK;
          case Kind::kDocuments:
            return Open(out, Kind::kDocument);
          case Kind::kDocument:
            // Prints pages 1 to Visio.pages (default 1) into the file named by the seventh
            // argument.
            if (id == 0x600200D0) Print(6, "Visio page", Range(1, ControlOf(c, L"pages", 1)));
            return S_OK;
          default:
            return S_OK;
        }
    }
    // Not reached for the four App values, which all return inside the switch.
    return S_OK;
  }

  // Starts at one for the creator, which either hands the reference to a VARIANT or releases it.
  LONG refs_ = 1;
  CAppState* app_;
  Kind kind_;
  int index_;
  // Points into the current Invoke's DISPPARAMS; it is refilled on each call.
  std::vector<VARIANT*> args_;
};

}  // namespace

// Creates the application state and its Application object. QueryInterface adds the caller's
// reference and Release drops the creator's. If QueryInterface fails, that Release deletes the
// object and, through Drop, its state.
HRESULT CreateApplication(const CLSID& clsid, REFIID iid, void** object) {
  const AppClass* c = FindClass(clsid);
  if (!c) return CLASS_E_CLASSNOTAVAILABLE;
  // A refusal comes before any state is made, so nothing is logged as created or ended.
  if (TextOf(c, L"create", L"") == L"fail") {
    standin::Logf(kComponent, L"%ls create refused", c->name);
    return E_FAIL;
  }
  CAppState* app = new CAppState(c);
  CObject* application = new CObject(app, Kind::kApplication);
  HRESULT hr = application->QueryInterface(iid, object);
  application->Release();
  return hr;
}

}  // namespace office_standin
