// CBLRootParser: reads META-INF/container.xml into the list of package
// document paths (the rootfile full-path attributes of the first rootfiles
// element, in document order).
#pragma once

#include <vector>

#include "wide_string.h"
#include "xml_parser.h"

class CBLRootParser final : public CBLXMLParser {
 public:
  CBLRootParser() = default;
  void DeletingDestructor() override { delete this; }
  int StartElement(const wchar_t* name, const wchar_t** attributes) override;
  int EndElement(const wchar_t* name) override;

  // Where found paths go (not owned); clears the state of a previous run.
  void Begin(std::vector<CWideString>* paths);
  bool FoundRootFile() const { return found_; }
  void ResetState();

 private:
  ~CBLRootParser() = default;

  std::vector<int32_t> states_;
  std::vector<CWideString>* paths_ = nullptr;
  bool found_ = false;
};
