// The tag actions: what an element of the body produces in the content
// parser (blocks, lists, list items, tables and table parts, line breaks
// and rules, inline styling, hyperlinks, images, the end of the body), and
// the attribute records the actions and the frameset attach to items.
//
//   CBLCtrlPieceTagAction   start and end items of blocks, lists, list
//                           items, tables and table parts; br and hr
//   CBLControlTagAction     inline elements: their style, and block items
//                           when their display is block
//   CBLImageTagAction       img, object, image, svg:image: an image item
//   CBLBodyTagAction        the end of the body stops the document
//   CBLHyperlinkTagAction   a: links the text it holds
//
// AssignTagActions creates them once per process.
#pragma once

#include <cstdint>

#include "content_site.h"
#include "document_structure.h"
#include "tag_action_base.h"

class CBLCtrlPieceTagAction final : public CBLXMLTagActionBase {
 public:
  CBLCtrlPieceTagAction(int32_t tagId, int32_t startType) : CBLXMLTagActionBase(tagId), startType_(startType) {}
  void DeletingDestructor() override { delete this; }
  void OnStart(CBLContentSite* parser, const wchar_t** attributes) override;
  void OnEnd(CBLContentSite* parser) override;

 private:
  ~CBLCtrlPieceTagAction() = default;
  int32_t startType_;
};

class CBLControlTagAction final : public CBLXMLTagActionBase {
 public:
  explicit CBLControlTagAction(int32_t tagId) : CBLXMLTagActionBase(tagId) {}
  void DeletingDestructor() override { delete this; }
  void OnStart(CBLContentSite* parser, const wchar_t** attributes) override;
  void OnEnd(CBLContentSite* parser) override;

 private:
  ~CBLControlTagAction() = default;
};

class CBLImageTagAction final : public CBLXMLTagActionBase {
 public:
  // With anyPrefix the reference is the last attribute whose local name is
  // the given one (href, xlink:href ...), else the attribute itself.
  CBLImageTagAction(int32_t tagId, const wchar_t* attribute, bool anyPrefix)
      : CBLXMLTagActionBase(tagId), attribute_(attribute), anyPrefix_(anyPrefix) {}
  void DeletingDestructor() override { delete this; }
  void OnStart(CBLContentSite* parser, const wchar_t** attributes) override;
  void OnEnd(CBLContentSite* parser) override;

 private:
  ~CBLImageTagAction() = default;
  const wchar_t* attribute_;  // a literal
  bool anyPrefix_;
};

class CBLBodyTagAction final : public CBLXMLTagActionBase {
 public:
  explicit CBLBodyTagAction(int32_t tagId) : CBLXMLTagActionBase(tagId) {}
  void DeletingDestructor() override { delete this; }
  void OnEnd(CBLContentSite* parser) override;

 private:
  ~CBLBodyTagAction() = default;
};

class CBLHyperlinkTagAction final : public CBLXMLTagActionBase {
 public:
  explicit CBLHyperlinkTagAction(int32_t tagId) : CBLXMLTagActionBase(tagId) {}
  void DeletingDestructor() override { delete this; }
  void OnStart(CBLContentSite* parser, const wchar_t** attributes) override;
  void OnEnd(CBLContentSite* parser) override;

 private:
  ~CBLHyperlinkTagAction() = default;
};

// Attribute records; each null when the element gives none (or memory ran
// out). The caller owns the result.
TableAttributes* BuildTableAttributes(CBLContentSite* parser, const wchar_t** attributes);
CellAttributes* BuildCellAttributes(CBLContentSite* parser, int32_t tag, const wchar_t** attributes);
FramesetRecord* BuildFramesetRecord(CBLContentSite* parser, const wchar_t** attributes);
int32_t* BuildClearValue(CBLContentSite* parser, const wchar_t** attributes);
// A length attribute: unit 6 with the number before "%" when the value
// holds one, else unit 4; unit 0 when absent or empty.
__BLLENGTH AttributeLength(const wchar_t* value);
// The leading decimal digits of a span attribute, clamped to 1..limit;
// no digit or 0 gives 1.
int32_t SpanValue(const wchar_t* value, int32_t limit);

class CBLStyleVocabulary;
// Gives the tags that produce structure items their actions; passed to
// StartStyleTables (style_tables_lifetime.h).
void AssignTagActions(CBLStyleVocabulary* vocabulary);
