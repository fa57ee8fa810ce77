// The element names the content parser knows, with their tag ids (also the
// element types of CSS selectors): a 2 ... var 91, image 92, svg:image 93.
// Tag id 0 stands for no tag or "*", 1 for a name that is not a known tag.
#pragma once

#include <cstdint>

class CBLStyleVocabulary;

enum BLTagId : int32_t {
  BL_TAG_NONE = 0,
  BL_TAG_UNKNOWN = 1,
  BL_TAG_A = 2,
  BL_TAG_BASE = 9,
  BL_TAG_BODY = 14,
  BL_TAG_BR = 15,
  BL_TAG_CAPTION = 17,
  BL_TAG_DL = 28,
  BL_TAG_FRAME = 34,
  BL_TAG_FRAMESET = 35,
  BL_TAG_HEAD = 36,
  BL_TAG_H1 = 37,
  BL_TAG_H2 = 38,
  BL_TAG_HR = 43,
  BL_TAG_HTML = 44,
  BL_TAG_IMG = 47,
  BL_TAG_LI = 53,
  BL_TAG_LINK = 54,
  BL_TAG_OBJECT = 60,
  BL_TAG_OL = 61,
  BL_TAG_P = 64,
  BL_TAG_SCRIPT = 70,
  BL_TAG_STYLE = 76,
  BL_TAG_SUB = 77,
  BL_TAG_SUP = 78,
  BL_TAG_TABLE = 79,
  BL_TAG_TBODY = 80,
  BL_TAG_TD = 81,
  BL_TAG_TFOOT = 83,
  BL_TAG_TH = 84,
  BL_TAG_THEAD = 85,
  BL_TAG_TITLE = 86,
  BL_TAG_TR = 87,
  BL_TAG_UL = 90,
  BL_TAG_IMAGE = 92,
  BL_TAG_SVG_IMAGE = 93,
};

// Enters the 92 names into the tag-name group (14) and the tag map, each
// without an action.
void BuildTagVocabulary(CBLStyleVocabulary* vocabulary);
