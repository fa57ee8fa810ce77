// CDispatchDriver: calls an automation object through IDispatch::Invoke by
// dispatch identifier, with positional arguments, as the input plug-ins
// drive the Office applications. No type library is needed.
//
// A failed call throws CDispatchError (the caller turns it into its own
// failure code); creating the object does not throw. The driver owns one
// reference to its object and releases it when it goes or is replaced.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <exception>
#include <initializer_list>

// One VARIANT, cleared when the object goes.
class CVariant {
 public:
  CVariant() { VariantInit(&v_); }
  ~CVariant() { VariantClear(&v_); }
  CVariant(const CVariant&) = delete;
  CVariant& operator=(const CVariant&) = delete;

  VARIANT* get() { return &v_; }
  const VARIANT& value() const { return v_; }
  // The value as an int32 / a wide text / an object (a new reference, null
  // for an empty or null object); throws CDispatchError when it does not
  // convert.
  LONG AsLong() const;
  void AsText(wchar_t* buffer, int size) const;
  IDispatch* DetachDispatch();

 private:
  VARIANT v_;
};

// An argument as Invoke expects it; the texts are copied into BSTRs owned by
// the argument list of one call.
struct CDispatchArg {
  enum Kind { kOmitted, kLong, kShort, kBool, kText } kind;
  LONG number;
  const wchar_t* text;

  static CDispatchArg Omitted() { return {kOmitted, 0, nullptr}; }
  static CDispatchArg Long(LONG v) { return {kLong, v, nullptr}; }
  static CDispatchArg Short(SHORT v) { return {kShort, v, nullptr}; }
  static CDispatchArg Bool(bool v) { return {kBool, v ? 1 : 0, nullptr}; }
  static CDispatchArg Text(const wchar_t* v) { return {kText, 0, v}; }
};

class CDispatchError : public std::exception {
 public:
  explicit CDispatchError(HRESULT hr) : hr_(hr) {}
  HRESULT hr() const { return hr_; }
  const char* what() const noexcept override { return "automation call failed"; }

 private:
  HRESULT hr_;
};

class CDispatchDriver {
 public:
  CDispatchDriver() = default;
  explicit CDispatchDriver(IDispatch* adopted) : dispatch_(adopted) {}
  ~CDispatchDriver() { ReleaseDispatch(); }
  CDispatchDriver(const CDispatchDriver&) = delete;
  CDispatchDriver& operator=(const CDispatchDriver&) = delete;

  // Creates the object of a COM class name (local or in-process server);
  // false when the class is unknown or the object cannot be created.
  bool CreateDispatch(const wchar_t* progId);
  // Takes over a reference (null releases the current object).
  void AttachDispatch(IDispatch* adopted);
  void ReleaseDispatch();
  bool IsValid() const { return dispatch_ != nullptr; }

  // IDispatch::Invoke with DISPATCH_METHOD, DISPATCH_PROPERTYGET or
  // DISPATCH_PROPERTYPUT; args in the member's order. result may be null.
  void Invoke(DISPID id, WORD flags, VARIANT* result, std::initializer_list<CDispatchArg> args = {});

  // Shorthands: a property read, a property write, a method call.
  void Get(DISPID id, VARIANT* result, std::initializer_list<CDispatchArg> args = {}) {
    Invoke(id, DISPATCH_PROPERTYGET, result, args);
  }
  void Put(DISPID id, CDispatchArg value) { Invoke(id, DISPATCH_PROPERTYPUT, nullptr, {value}); }
  void Call(DISPID id, std::initializer_list<CDispatchArg> args = {}, VARIANT* result = nullptr) {
    Invoke(id, DISPATCH_METHOD, result, args);
  }
  // A property or method result that is an object: a new driver's object.
  void GetObject(DISPID id, CDispatchDriver* out, std::initializer_list<CDispatchArg> args = {},
                 WORD flags = DISPATCH_PROPERTYGET);
  LONG GetLong(DISPID id);

 private:
  IDispatch* dispatch_ = nullptr;
};
