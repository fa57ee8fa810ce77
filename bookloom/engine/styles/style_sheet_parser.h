// CBLPageStyleParser: reads CSS text into a book's rule table. One per
// book, reused for every text: the built-in sheet (key 0), linked and
// imported sheets read from the archive, style elements and the one-rule
// texts of inline styles.
//
// A hand-written state machine over the whole text; each declaration's
// value goes to a value parser (css_values.h). CSS errors are never
// reported: what does not parse is skipped. @import registers sheets (and
// queues new ones on the caller's worklist), @font-face declares font
// faces, @media blocks are dropped.
//
// Results: 0; 1 null text (ParseText); 7208 bad arguments; 7211 a sheet
// that cannot be opened or read; 7212 bytes that give no text; 7215 empty
// text; 8 memory ran out.
#pragma once

#include <cstdint>
#include <vector>

#include "package_records.h"
#include "rule_table.h"
#include "wide_string.h"

enum BLStyleSheetResult : int {
  BL_E_SHEET_ARGS = 7208,
  BL_E_SHEET_READ = 7211,
  BL_E_SHEET_DECODE = 7212,
  BL_E_SHEET_EMPTY = 7215,
};

class CBLPageStyleParser {
 public:
  CBLPageStyleParser() = default;
  virtual void DeletingDestructor() { delete this; }  // 0

  // In-memory text (no imports are followed) under `sheetKey`, url()
  // references resolved against `basePath`.
  int ParseText(BLStyledPackage* book, const CWideString* text, const CWideString& basePath, int32_t sheetKey);
  // The sheet's entry of the container, under the sheet's id; @import
  // appends newly registered sheets to `worklist`. The sheet is marked
  // loaded whatever the outcome.
  int ParseSheet(BLStyledPackage* book, COCFContainer* container, __BLSHEET* sheet, std::vector<__BLSHEET*>* worklist);

 protected:
  virtual ~CBLPageStyleParser() = default;

 private:
  struct Declaration {
    const wchar_t* nameBegin = nullptr;
    const wchar_t* nameEnd = nullptr;
    const wchar_t* valueBegin = nullptr;
    const wchar_t* valueEnd = nullptr;
  };

  // Runs the tokenizer over text_; 1 for an empty text.
  int Tokenize();
  // At an "@" of state 1: handles @import, @charset and @namespace, moving
  // *p and *tokenStart past them; otherwise the token starts at the "@".
  void AtRule(const wchar_t** p, const wchar_t** tokenStart);
  void ReadRule();
  void ReadFontFace();
  std::vector<__BLSELECTOR> ParseSelectors() const;
  void ApplyDeclaration(__BLSTYLE* style, int32_t property, const wchar_t* begin, const wchar_t* end);
  void Clear();

  __BLSHEET* currentSheet_ = nullptr;
  BLStyledPackage* book_ = nullptr;
  int32_t sheetKey_ = 0;
  const wchar_t* text_ = nullptr;
  CWideString basePath_;
  int32_t state_ = 1;
  std::vector<__BLSHEET*>* worklist_ = nullptr;
  const wchar_t* selectorBegin_ = nullptr;
  const wchar_t* selectorEnd_ = nullptr;
  std::vector<Declaration> declarations_;
};
