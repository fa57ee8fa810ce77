// Containers of the class layer: a string array, a string list and an array
// of untyped pointers. The pointer array never owns what it points to.
#pragma once

#include <list>
#include <vector>

#include "TavikString.h"

class CStringArray {
 public:
  int GetSize() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  int Add(const CString& text) { items_.push_back(text); return GetSize() - 1; }
  const CString& GetAt(int index) const { return items_[index]; }
  CString& operator[](int index) { return items_[index]; }
  const CString& operator[](int index) const { return items_[index]; }
  void RemoveAll() { items_.clear(); }

 private:
  std::vector<CString> items_;
};

// Iteration follows the standard list: for (const CString& s : list).
class CStringList {
 public:
  using const_iterator = std::list<CString>::const_iterator;
  int GetCount() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  void AddTail(const CString& text) { items_.push_back(text); }
  void AddTail(const CStringList& other) { items_.insert(items_.end(), other.items_.begin(), other.items_.end()); }
  bool Contains(const wchar_t* text) const {
    for (const CString& s : items_) if (s == text) return true;
    return false;
  }
  void RemoveAll() { items_.clear(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

 private:
  std::list<CString> items_;
};

class CPtrArray {
 public:
  int GetSize() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  int Add(void* item) { items_.push_back(item); return GetSize() - 1; }
  void* GetAt(int index) const { return items_[index]; }
  void InsertAt(int index, void* item) { items_.insert(items_.begin() + index, item); }
  void RemoveAt(int index) { items_.erase(items_.begin() + index); }
  void RemoveAll() { items_.clear(); }

 private:
  std::vector<void*> items_;
};
