// Objects of the COM local server: a dual-interface object whose IDispatch
// goes through the type information of the embedded type library, and the
// class object that creates it.
//
// Every live object holds one lock of CComModule, so the server ends only
// after its last object. No exception leaves a COM method: a failed
// allocation answers E_OUTOFMEMORY.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>
#include <unknwn.h>

#include <new>

#include "ComModule.h"

namespace comserver {

// Implements IUnknown and IDispatch for one dual interface I with IID *Iid;
// the derived class implements I's own methods.
template <class I, const IID* Iid>
class CDispatchObject : public I {
 public:
  CDispatchObject() { CComModule::Instance().Lock(); }
  virtual ~CDispatchObject() {
    if (typeInfo_) typeInfo_->Release();
    CComModule::Instance().Unlock();
  }
  CDispatchObject(const CDispatchObject&) = delete;
  CDispatchObject& operator=(const CDispatchObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, *Iid)) {
      *ppv = static_cast<I*>(this);
      this->AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    ITypeInfo* own = Info();
    if (!own) return TYPE_E_ELEMENTNOTFOUND;
    own->AddRef();
    *info = own;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    ITypeInfo* own = Info();
    return own ? DispGetIDsOfNames(own, names, count, ids) : TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excep, UINT* argError) override {
    ITypeInfo* own = Info();
    return own ? DispInvoke(static_cast<I*>(this), own, id, flags, params, result, excep, argError)
               : TYPE_E_ELEMENTNOTFOUND;
  }

  // Creates an object and hands out `riid` of it.
  template <class T>
  static HRESULT Create(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    T* object = new (std::nothrow) T();
    if (!object) return E_OUTOFMEMORY;
    object->AddRef();
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }

 private:
  ITypeInfo* Info() {
    if (!typeInfo_) typeInfo_ = CComModule::Instance().TypeInfo(*Iid);
    return typeInfo_;
  }

  LONG refs_ = 0;
  ITypeInfo* typeInfo_ = nullptr;
};

// The class object of T. Registered class objects live as long as the server
// runs and hold no module lock themselves; LockServer does.
template <class T>
class CClassFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv) *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return T::template Create<T>(riid, ppv);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      CComModule::Instance().Lock();
    } else {
      CComModule::Instance().Unlock();
    }
    return S_OK;
  }
};

}  // namespace comserver
