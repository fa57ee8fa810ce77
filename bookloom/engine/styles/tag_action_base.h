// CBLXMLTagActionBase: what an element does in the content parser. The
// style vocabulary owns one per tag record and deletes it through slot 0.
// Actions keep no state of their own: one set serves every book.
#pragma once

#include <cstdint>

// What an action may read and do while its element is parsed; the content
// parser is one (content_site.h, a later room).
class CBLContentSite;

class CBLXMLTagActionBase {
 public:
  explicit CBLXMLTagActionBase(int32_t tagId) : tagId_(tagId) {}
  // Each action class frees itself: `delete this`.
  virtual void DeletingDestructor() = 0;  // 0
  // Called in the body after the element's record was opened; the base
  // does nothing.
  virtual void OnStart(CBLContentSite* /*parser*/, const wchar_t** /*attributes*/) {}  // 1
  // Called before the element's record is closed; the base does nothing.
  virtual void OnEnd(CBLContentSite* /*parser*/) {}  // 2

  int32_t TagId() const { return tagId_; }

 protected:
  ~CBLXMLTagActionBase() = default;

 private:
  int32_t tagId_;
};
