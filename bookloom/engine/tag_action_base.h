// CBLXMLTagActionBase: what an element does in the content parser. The
// style vocabulary owns one per tag record and deletes it through slot 0.
#pragma once

#include <cstdint>

class CBLXMLTagActionBase {
 public:
  explicit CBLXMLTagActionBase(int32_t tagId) : tagId_(tagId) {}
  // Each action class frees itself: `delete this`.
  virtual void DeletingDestructor() = 0;  // 0

  int32_t TagId() const { return tagId_; }

 protected:
  ~CBLXMLTagActionBase() = default;

 private:
  int32_t tagId_;
};
