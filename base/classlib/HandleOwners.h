// Owners of Win32 handles that are opened and closed in one scope: each
// closes its handle when it goes, so no early return leaks it.
#pragma once

#include <windows.h>

// A kernel handle (file, process, thread, event, snapshot). Null and
// INVALID_HANDLE_VALUE both mean none: the calls that open handles differ in
// which of the two they fail with.
class CKernelHandle {
 public:
  explicit CKernelHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~CKernelHandle() {
    if (IsValid()) CloseHandle(handle_);
  }
  CKernelHandle(const CKernelHandle&) = delete;
  CKernelHandle& operator=(const CKernelHandle&) = delete;

  bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The printer's payload files name it by what they hold.
using CFileHandle = CKernelHandle;

// A GDI object this code created (font, pen, brush, bitmap, region), deleted
// when it goes. Declare it before any CSelection of it, so that it is
// selected out of the DC before it is deleted.
template <typename T>
class CGdiObject {
 public:
  explicit CGdiObject(T object = nullptr) : object_(object) {}
  ~CGdiObject() {
    if (object_) DeleteObject(object_);
  }
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  T Get() const { return object_; }
  operator T() const { return object_; }

 private:
  T object_;
};

// A memory DC compatible with like (null: with the screen), deleted when it
// goes.
class CMemoryDC {
 public:
  explicit CMemoryDC(HDC like) : dc_(CreateCompatibleDC(like)) {}
  ~CMemoryDC() {
    if (dc_) DeleteDC(dc_);
  }
  CMemoryDC(const CMemoryDC&) = delete;
  CMemoryDC& operator=(const CMemoryDC&) = delete;

  operator HDC() const { return dc_; }

 private:
  HDC dc_;
};

// A window's client-area DC (GetDC), released when it goes.
class CClientDC {
 public:
  explicit CClientDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~CClientDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  CClientDC(const CClientDC&) = delete;
  CClientDC& operator=(const CClientDC&) = delete;

  operator HDC() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects object into dc and the earlier object back when it goes.
class CSelection {
 public:
  CSelection(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~CSelection() {
    if (old_) SelectObject(dc_, old_);
  }
  CSelection(const CSelection&) = delete;
  CSelection& operator=(const CSelection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};
