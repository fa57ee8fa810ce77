// A minimal owning holder of one COM interface pointer for the tests.
#pragma once

#include <unknwn.h>

namespace pstest {

template <class I>
class CPtr {
 public:
  CPtr() = default;
  ~CPtr() { Reset(); }
  CPtr(const CPtr&) = delete;
  CPtr& operator=(const CPtr&) = delete;
  I* operator->() const { return p_; }
  I* Get() const { return p_; }
  I** Out() {
    Reset();
    return &p_;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  void Reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  I* p_ = nullptr;
};

}  // namespace pstest
