// CBLBookPageParser: reads one XHTML content document of a book (a spine
// document or one a frame names) into its SpineRecord's DocumentStructure.
//
// Names of elements and attributes are compared ignoring case. The parser
// keeps the document's phases (document, head, body, frameset), the stack
// of open elements of the body that are in the tag vocabulary, the stack of
// their style ids and the current item; the tag actions (tag_actions.h)
// decide per element which items it produces, through the operations of
// its site (content_site.h).
// On the way it reads the document's style text (style elements, style and
// align attributes) into a sheet of its own, reads linked sheets with their
// imports, and enters images, sheets and frame documents in the book's
// manifest maps.
//
// Results of ParseContentDocument: 0; 7207 a missing container, book or
// spine record, or an empty path; 8 no memory; 7210 the entry cannot be
// opened; 5, 7222, 7223, 7224 from the XML parser; 7225 a document without
// a head followed by a body or frameset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content_site.h"
#include "document_structure.h"
#include "ocf_container.h"
#include "package_records.h"
#include "rule_table.h"
#include "style_vocabulary.h"
#include "wide_string.h"
#include "xml_parser.h"

class CBLPageStyleParser;

enum BLContentResult : int {
  BL_E_CONTENT_ARGS = 7207,
  BL_E_CONTENT_OPEN = 7210,
  BL_E_CONTENT_NO_BODY = 7225,
};

class CBLBookPageParser final : public CBLContentSite {
 public:
  // Open elements beyond this depth get no record: their text flows into
  // the current item. Bounds the style chains and the cache keys made of
  // them (the text's unstyled level is the one more).
  static constexpr size_t kMaxOpenElements = 999;

  enum Phase : int32_t { kDocument = 0, kHead = 1, kBody = 2, kFrameset = 3 };

  CBLBookPageParser();
  void DeletingDestructor() override { delete this; }
  int StartElement(const wchar_t* name, const wchar_t** attributes) override;
  int EndElement(const wchar_t* name) override;
  int CharacterData(const wchar_t* text, int length) override;
  bool IgnoresCase() override { return true; }

  // Prepares a document: the spine record's previous structure is replaced
  // by an empty one. False when memory ran out.
  bool Begin(BLStyledPackage* book, COCFContainer* container, SpineRecord* record, const CWideString& path);
  // Whether a head and then a body or frameset were seen.
  bool HeadAndBodySeen() const { return headSeen_ && bodySeen_; }
  // Clears all per-document state; records still on the stacks are destroyed.
  void ResetState();

  // Operations of the tag actions (content_site.h).
  void FlushItem(bool closing, bool inside, bool keepEmpty) override;
  void ApplyElementStyle(StyleMode mode) override;
  StructureItem* AddItem(int32_t type, int32_t tag, void* payload) override;
  void ResolveReference(const wchar_t* reference, CWideString* out) const override;
  ImageReference* MakeCurrentImage() override;

  int32_t ParagraphCounter() const { return paragraph_; }
  int32_t DocumentSheetId() const { return documentSheet_; }

 private:
  ~CBLBookPageParser();

  void StartDocumentPhase(int32_t tag, const wchar_t** attributes);
  void StartHeadPhase(int32_t tag, const wchar_t** attributes);
  void StartFrame(const wchar_t** attributes);
  void LinkStyleSheet(const wchar_t** attributes);
  void PushElement(int32_t tag, const wchar_t** attributes);
  void PopElement();
  // The document's own sheet, made (and listed) on first use.
  void EnsureDocumentSheet();
  // Reads style text into the document's own sheet.
  void ParseDocumentStyle(const std::wstring& text);
  void ClearCurrent();
  int32_t TopFlags(size_t below) const;
  // ComputeInheritedStyle of the style stack, remembering the last few
  // answers: text and items of one paragraph keep asking for the same few
  // chains, and the book's own cache costs a key each time.
  const __BLSTYLE* InheritedStyle();

  COCFContainer* container_ = nullptr;
  SpineRecord* record_ = nullptr;
  DocumentStructure* structure_ = nullptr;
  CWideString path_;
  CBLPageStyleParser* styleParser_ = nullptr;  // owned
  int32_t phase_ = kDocument;
  std::vector<int32_t> headStack_;  // 4 inside style, 5 inside title
  bool headSeen_ = false;
  bool bodySeen_ = false;
  int32_t inlineStyles_ = 0;
  // The current item: its type (currentType_), its payload once it has
  // one, its text.
  ItemPayload* currentPayload_ = nullptr;
  std::wstring text_;
  std::wstring headText_;   // style or title text of the head
  std::wstring bodyStyle_;  // text of style elements in the body
  std::wstring keyScratch_;  // an element's class or id key being made
  int32_t hiddenDepth_ = 0; // open script and style elements of the body
  int32_t styleDepth_ = 0;  // open style elements of the body
  int32_t skippedDepth_ = 0;  // open elements beyond the record limit
  CWideString baseHref_;
  int32_t documentSheet_ = 0;
  int32_t paragraph_ = 0;
  struct RecentStyle {
    std::vector<int32_t> chain;
    const __BLSTYLE* style = nullptr;
  };
  RecentStyle recent_[4];
  size_t recentNext_ = 0;
};

// Reads the document at `path` of the container into the spine record's
// structure with the given parser, which it leaves reset.
int ParseContentDocument(COCFContainer* container, const CWideString& path, SpineRecord* record,
                         BLStyledPackage* book, CBLBookPageParser* parser);
