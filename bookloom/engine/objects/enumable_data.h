// CBLEnumableData: records kept in insertion order, indexed by id, walked
// with a 1-based cursor (0 = before the first record). A release callback,
// when given, frees each record on Clear and destruction.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

template <typename T>
class CBLEnumableData {
 public:
  typedef void (*ReleaseCallback)(T** slot, void* owner);

  CBLEnumableData(T* defaultRecord, ReleaseCallback release, void* owner)
      : defaultRecord_(defaultRecord), release_(release), owner_(owner) {}
  virtual void DeletingDestructor() { delete this; }
  virtual ~CBLEnumableData() { Clear(); }
  CBLEnumableData(const CBLEnumableData&) = delete;
  CBLEnumableData& operator=(const CBLEnumableData&) = delete;

  // A second record with the same id takes over the index entry; both stay listed.
  void Add(T* record, int32_t id) {
    records_.push_back(record);
    index_[id] = record;
  }
  void Clear() {
    if (release_) {
      for (T*& slot : records_)
        if (slot) release_(&slot, owner_);
    }
    records_.clear();
    index_.clear();
    cursor_ = 0;
  }
  void Reset() { cursor_ = 0; }
  // False on the last record or an empty list; else the cursor advances.
  bool MoveNext() {
    if (cursor_ >= records_.size()) return false;
    ++cursor_;
    return true;
  }
  T* GetCurrent() const {
    if (cursor_ >= 1 && cursor_ <= records_.size()) return records_[cursor_ - 1];
    return defaultRecord_;
  }
  T* Find(int32_t id) const {
    auto it = index_.find(id);
    return it != index_.end() && it->second ? it->second : defaultRecord_;
  }
  uint32_t Count() const { return static_cast<uint32_t>(records_.size()); }
  uint32_t Cursor() const { return cursor_; }
  const std::vector<T*>& Records() const { return records_; }

 private:
  std::vector<T*> records_;
  std::map<int32_t, T*> index_;
  uint32_t cursor_ = 0;
  T* defaultRecord_;
  ReleaseCallback release_;
  void* owner_;
};
