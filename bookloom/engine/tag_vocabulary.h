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
  BL_TAG_BODY = 14,
  BL_TAG_H1 = 37,
  BL_TAG_H2 = 38,
  BL_TAG_HTML = 44,
  BL_TAG_LI = 53,
  BL_TAG_P = 64,
  BL_TAG_TD = 81,
  BL_TAG_TH = 84,
  BL_TAG_TR = 87,
  BL_TAG_UL = 90,
};

// Enters the 92 names into the tag-name group (14) and the tag map, each
// without an action.
void BuildTagVocabulary(CBLStyleVocabulary* vocabulary);
