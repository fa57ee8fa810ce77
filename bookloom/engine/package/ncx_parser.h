// CBLNCXParser: reads the first navMap of a navigation document into the
// book's outline tree. A navPoint joins its parent (or the outline roots)
// when it closes; points left open at the end of the document are dropped
// with their children.
#pragma once

#include <string>
#include <vector>

#include "package_records.h"
#include "wide_string.h"
#include "xml_parser.h"

class CBLNCXParser final : public CBLXMLParser {
 public:
  CBLNCXParser() = default;
  void DeletingDestructor() override { delete this; }
  int StartElement(const wchar_t* name, const wchar_t** attributes) override;
  int EndElement(const wchar_t* name) override;
  int CharacterData(const wchar_t* text, int length) override;

  void Begin(BLPackage* book, const CWideString& documentPath);
  // Destroys points still open and clears the state.
  void ResetState();
  bool NavMapSeen() const { return navMapSeen_; }

  // Where new points come from (default: the heap, null when memory is
  // short). A point that cannot be made still takes its place among the
  // open points; its text and children are dropped. Failure injection
  // replaces the source.
  using PointSource = NavPoint* (*)(void* context);
  void SetPointSource(PointSource source, void* context);

 private:
  ~CBLNCXParser();

  void OpenPoint(const wchar_t** attributes);
  void ClosePoint();

  std::vector<int32_t> states_;
  // Open points, innermost last; null where a point could not be made.
  std::vector<NavPoint*> open_;
  BLPackage* book_ = nullptr;
  CWideString documentPath_;
  CWideString prefix_;
  int32_t sequence_ = 0;
  // Label text of each open point, stored in the point when it closes.
  std::vector<std::wstring> texts_;
  PointSource pointSource_ = nullptr;
  void* pointContext_ = nullptr;
  bool navMapSeen_ = false;
};
