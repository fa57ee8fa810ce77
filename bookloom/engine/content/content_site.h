// CBLContentSite: what the tag actions may read and do while the content
// parser reads an element of theirs. The content parser is the one site;
// the actions know only this, so calls run from the parser to the actions
// and, through these few operations, back without the actions knowing the
// parser.
#pragma once

#include <cstdint>
#include <vector>

#include "document_structure.h"
#include "package_records.h"
#include "rule_table.h"
#include "wide_string.h"
#include "xml_parser.h"

class CBLContentSite : public CBLXMLParser {
 public:
  enum StyleMode : int32_t { kWithoutFlush = 1, kWithFlush = 2 };

  // Finishes the current item when it is a text with text or an image.
  virtual void FlushItem(bool closing, bool inside, bool keepEmpty) = 0;
  // Computes the style of the element on top of the element stack.
  virtual void ApplyElementStyle(StyleMode mode) = 0;
  // Adds a non-text item; the payload is taken over (kept for types 3, 11,
  // 15 and 17, destroyed otherwise). Null when memory ran out.
  virtual StructureItem* AddItem(int32_t type, int32_t tag, void* payload) = 0;
  // The attribute reference resolved against the base href and the
  // document's path.
  virtual void ResolveReference(const wchar_t* reference, CWideString* out) const = 0;
  // The current item turned into an image item; its payload and image
  // reference exist (null when memory ran out).
  virtual ImageReference* MakeCurrentImage() = 0;

  BLStyledPackage* Book() const { return book_; }
  const std::vector<int32_t>& SheetList() const { return sheetList_; }
  std::vector<int32_t>& StyleStack() { return styleStack_; }
  std::vector<ElementRecord>& Elements() { return elements_; }
  std::vector<LinkTarget*>& LinkStack() { return linkStack_; }
  int32_t CurrentType() const { return currentType_; }
  void ClearSpaceCarry() { spaceCarry_ = false; }

 protected:
  CBLContentSite() = default;
  ~CBLContentSite() = default;

  BLStyledPackage* book_ = nullptr;
  std::vector<int32_t> sheetList_;
  std::vector<int32_t> styleStack_;
  std::vector<ElementRecord> elements_;
  std::vector<LinkTarget*> linkStack_;  // owned by the parser; null slots allowed
  int32_t currentType_ = BL_SI_NONE;    // the current item's type
  bool spaceCarry_ = false;
};
