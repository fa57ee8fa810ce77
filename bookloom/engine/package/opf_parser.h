// CBLOPFParser: reads a package document into the book's package model:
// metadata slots, manifest (path and id maps), spine, guide and tour, and
// the cover candidates.
//
// Dublin Core elements count only when written with a prefix declared for
// the Dublin Core namespace on package, metadata or dc-metadata; a prefix
// declared for the package namespace is stripped from element names. Texts
// of one metadata slot are joined with nothing between them.
#pragma once

#include <string>
#include <vector>

#include "package_records.h"
#include "wide_string.h"
#include "xml_parser.h"

// Metadata slots.
enum BLMetadataSlot : int32_t {
  BL_META_TITLE = 1,
  BL_META_LANGUAGE = 2,
  BL_META_SUBJECT = 3,
  BL_META_CREATOR = 4,
  BL_META_AUTHOR = 5,
  BL_META_PUBLISHER = 6,
  BL_META_IDENTIFIER = 7,
  BL_META_DESCRIPTION = 10,
  BL_META_COVERAGE = 11,
  BL_META_SOURCE = 12,
  BL_META_DATE = 13,
  BL_META_RIGHTS = 14,
  BL_META_CONTRIBUTOR = 15,
  BL_META_TYPE = 16,
  BL_META_FORMAT = 17,
  BL_META_RELATION = 18,
  BL_META_BUILDER = 19,
  BL_META_BUILDER_VERSION = 20,
};

class CBLOPFParser final : public CBLXMLParser {
 public:
  CBLOPFParser() = default;
  void DeletingDestructor() override { delete this; }
  int StartElement(const wchar_t* name, const wchar_t** attributes) override;
  int EndElement(const wchar_t* name) override;
  int CharacterData(const wchar_t* text, int length) override;

  void Begin(BLPackage* book, const CWideString& documentPath);
  void ResetState();
  // Stores the metadata texts gathered so far in the book.
  void FlushText();
  bool SpineSeen() const { return spineSeen_; }
  const CWideString& CoverId() const { return coverId_; }

 private:
  ~CBLOPFParser() = default;

  void RecordPrefixes(const wchar_t** attributes);
  void Classify(const wchar_t* name, const wchar_t** attributes);
  void AddManifestItem(const wchar_t** attributes);
  void ApplyCoverId(ManifestItem* item, const wchar_t* id);
  void AddSpineEntry(const wchar_t** attributes);
  void AddGuideReference(const wchar_t** attributes);

  std::vector<int32_t> states_;
  BLPackage* book_ = nullptr;
  CWideString documentPath_;
  CWideString packagePrefix_;
  CWideString dcPrefix_;
  CWideString coverId_;
  int32_t slot_ = 0;
  // Metadata texts gathered per slot until the document ends, so that many
  // small pieces cost linear time.
  std::wstring texts_[BLPackage::kMetadataSlots];
  bool spineSeen_ = false;
};
