/*
 * Drives an automation object through IDispatch. CVariant holds one result and converts it or
 * hands it on. CArgList turns a call's CDispatchArg list into the reversed VARIANT array that
 * DISPPARAMS takes. CDispatchDriver::Invoke builds that array, adds the named argument a property
 * write needs, and throws CDispatchError on any failed HRESULT. Get, Put, Call, GetObject and
 * GetLong all go through Invoke, so each needs an object from CreateDispatch, AttachDispatch or
 * the adopting constructor first; GetObject moves the object a call returns, with its reference,
 * into another driver.
 */
#include "DispatchDriver.h"

#include <oleauto.h>

#include <vector>

LONG CVariant::AsLong() const {
  VARIANT converted;
  VariantInit(&converted);
  // VariantChangeType takes a non-const source; with a separate destination the source is left as
  // it is. An int32 result holds no resource, so converted needs no clearing.
  HRESULT hr = VariantChangeType(&converted, const_cast<VARIANT*>(&v_), 0, VT_I4);
  if (FAILED(hr)) throw CDispatchError(hr);
  return converted.lVal;
}

void CVariant::AsText(wchar_t* buffer, int size) const {
  VARIANT converted;
  VariantInit(&converted);
  HRESULT hr = VariantChangeType(&converted, const_cast<VARIANT*>(&v_), 0, VT_BSTR);
  if (FAILED(hr)) throw CDispatchError(hr);
  // Copies at most size-1 characters and a NUL; a null BSTR reads as empty text.
  lstrcpynW(buffer, converted.bstrVal ? converted.bstrVal : L"", size);
  VariantClear(&converted);
}

IDispatch* CVariant::DetachDispatch() {
  if (v_.vt != VT_DISPATCH) return nullptr;
  IDispatch* d = v_.pdispVal;
  // Emptying the variant hands the reference to the caller, so the destructor's VariantClear does
  // not release it.
  v_.vt = VT_EMPTY;
  v_.pdispVal = nullptr;
  return d;
}

bool CDispatchDriver::CreateDispatch(const wchar_t* progId) {
  // The old object goes first, so a failed creation leaves the driver empty.
  ReleaseDispatch();
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(progId, &clsid))) return false;
  IDispatch* d = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&d))) ||
      !d) {
    return false;
  }
  dispatch_ = d;
  return true;
}

void CDispatchDriver::AttachDispatch(IDispatch* adopted) {
  ReleaseDispatch();
  dispatch_ = adopted;
}

void CDispatchDriver::ReleaseDispatch() {
  if (dispatch_) dispatch_->Release();
  dispatch_ = nullptr;
}

namespace {

// The VARIANTs of one call, last argument first as DISPPARAMS wants them.
class CArgList {
 public:
  explicit CArgList(std::initializer_list<CDispatchArg> args) : vars_(args.size()) {
    // Filled from the back: arguments (a, b, c) land as vars_[2]=a, vars_[1]=b, vars_[0]=c.
    size_t i = args.size();
    for (const CDispatchArg& a : args) {
      VARIANT& v = vars_[--i];
      VariantInit(&v);
      switch (a.kind) {
        case CDispatchArg::kOmitted:
          // The standard automation marker for an optional argument left out.
          v.vt = VT_ERROR;
          v.scode = DISP_E_PARAMNOTFOUND;
          break;
        case CDispatchArg::kLong:
          v.vt = VT_I4;
          v.lVal = a.number;
          break;
        case CDispatchArg::kShort:
          v.vt = VT_I2;
          v.iVal = static_cast<SHORT>(a.number);
          break;
        case CDispatchArg::kBool:
          v.vt = VT_BOOL;
          v.boolVal = a.number ? VARIANT_TRUE : VARIANT_FALSE;
          break;
        case CDispatchArg::kText:
          v.vt = VT_BSTR;
          v.bstrVal = SysAllocString(a.text ? a.text : L"");
          if (!v.bstrVal) throw CDispatchError(E_OUTOFMEMORY);
          break;
      }
    }
  }
  ~CArgList() {
    for (VARIANT& v : vars_) VariantClear(&v);
  }
  // No arguments give a null array with a count of zero.
  VARIANT* data() { return vars_.empty() ? nullptr : vars_.data(); }
  UINT size() const { return static_cast<UINT>(vars_.size()); }

 private:
  std::vector<VARIANT> vars_;
};

}  // namespace

void CDispatchDriver::Invoke(DISPID id, WORD flags, VARIANT* result, std::initializer_list<CDispatchArg> args) {
  if (!dispatch_) throw CDispatchError(E_POINTER);
  CArgList list(args);
  DISPPARAMS params = {list.data(), nullptr, list.size(), 0};
  DISPID named = DISPID_PROPERTYPUT;
  // A property write passes its value as one named argument with DISPID_PROPERTYPUT, as IDispatch
  // requires for puts.
  if (flags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  EXCEPINFO info = {};
  UINT argError = 0;
  HRESULT hr = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &info, &argError);
  // The exception strings the object may fill are freed whether or not the call failed;
  // SysFreeString ignores null.
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  if (FAILED(hr)) throw CDispatchError(hr);
}

void CDispatchDriver::GetObject(DISPID id, CDispatchDriver* out, std::initializer_list<CDispatchArg> args,
                                WORD flags) {
  CVariant v;
  Invoke(id, flags, v.get(), args);
  // A result that is not an object detaches as null, which releases whatever out held.
  out->AttachDispatch(v.DetachDispatch());
}

LONG CDispatchDriver::GetLong(DISPID id) {
  CVariant v;
  Get(id, v.get());
  return v.AsLong();
}
