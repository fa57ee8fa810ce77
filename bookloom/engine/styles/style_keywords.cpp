/*
 * Loads the CSS keyword vocabulary through AddStyleKeywords. Property names go into the property
 * group with ids 1 to 80, in array order. Keyword words go into numbered groups, each with a
 * value, and that value is what the style fields store. The same word may appear in several groups
 * with different values (for example "normal", "none", "left"), because each group is looked up
 * separately. Some groups give two words one value (weight "bold" and "700", list "lower-alpha"
 * and "lower-latin"). Group 22 supplies the generic family numbers that ResolveFontFaces records
 * on faces.
 */
#include "style_tables.h"
#include "style_vocabulary.h"

namespace {

// One word of a keyword group: the group number it is looked up in, the word, and the number
// stored for it.
struct KeywordEntry {
  int group;
  const wchar_t* word;
  int value;
};

// A property's id is its position here plus one ("color" is 1, "src" 80). Inserting a name in the
// middle renumbers every name after it.
const wchar_t* const kPropertyNames[] = {
    L"color", L"background-color", L"float", L"page-break-before", L"page-break-after",
    L"page-break-inside", L"margin-top", L"margin-bottom", L"margin-left", L"margin-right",
    L"margin", L"padding-top", L"padding-bottom", L"padding-left", L"padding-right", L"padding",
    L"width", L"min-width", L"max-width", L"height", L"min-height", L"max-height", L"font-family",
    L"font-weight", L"font-style", L"font-size", L"font-variant", L"font", L"text-align",
    L"text-decoration", L"text-transform", L"text-indent", L"letter-spacing", L"word-spacing",
    L"line-height", L"background-image", L"background-repeat", L"background-attachment",
    L"background-position", L"background", L"border", L"border-left", L"border-right",
    L"border-top", L"border-bottom", L"border-color", L"border-width", L"border-style",
    L"border-top-color", L"border-bottom-color", L"border-left-color", L"border-right-color",
    L"border-top-width", L"border-bottom-width", L"border-left-width", L"border-right-width",
    L"border-top-style", L"border-bottom-style", L"border-left-style", L"border-right-style",
    L"outline", L"outline-style", L"outline-width", L"outline-color", L"outline-offset",
    L"display", L"white-space", L"direction", L"unicode-bidi", L"vertical-align", L"list-style",
    L"list-style-type", L"list-style-position", L"list-style-image", L"border-collapse",
    L"border-spacing", L"caption-side", L"empty-cells", L"table-layout", L"src",
};
// Pins the count, so an added or dropped name fails the build instead of silently shifting ids.
static_assert(sizeof(kPropertyNames) / sizeof(kPropertyNames[0]) == 80, "80 property names");

// Values are fixed per word, not relative: weight "lighter" is 2 and "bolder" 9, the same as 200
// and 900. Text decorations use the bits 1, 2, 4 and 8 so they can be combined, and "none" is 16,
// apart from all of them.
const KeywordEntry kKeywords[] = {
    {1, L"left", 1}, {1, L"right", 2}, {1, L"center", 3}, {1, L"justify", 4},

    {2, L"xx-small", 2}, {2, L"x-small", 3}, {2, L"small", 4}, {2, L"medium", 5}, {2, L"large", 6},
    {2, L"x-large", 7}, {2, L"xx-large", 8}, {2, L"larger", 9}, {2, L"smaller", 10},

    {3, L"100", 1}, {3, L"200", 2}, {3, L"lighter", 2}, {3, L"300", 3}, {3, L"400", 4},
    {3, L"normal", 4}, {3, L"500", 5}, {3, L"600", 6}, {3, L"700", 7}, {3, L"bold", 7},
    {3, L"800", 8}, {3, L"900", 9}, {3, L"bolder", 9},

    {4, L"normal", 1}, {4, L"italic", 2}, {4, L"oblique", 3},

    {5, L"@font-face", 1}, {5, L"@page", 2}, {5, L"@media", 3}, {5, L"@import", 4},
    {5, L"@important", 4}, {5, L"@charset", 5}, {5, L"@namespace", 6},

    {6, L"auto", 1}, {6, L"always", 2}, {6, L"avoid", 3}, {6, L"left", 4}, {6, L"right", 5},
    {6, L"null", 6},

    {7, L"underline", 1}, {7, L"blink", 2}, {7, L"overline", 4}, {7, L"line-through", 8},
    {7, L"none", 16},

    {8, L"none", 2}, {8, L"top", 3}, {8, L"bottom", 4}, {8, L"left", 5}, {8, L"right", 6},
    {8, L"center", 7},

    {9, L"none", 1}, {9, L"capitalize", 2}, {9, L"uppercase", 3}, {9, L"lowercase", 4},

    {10, L"normal", 1}, {10, L"small-caps", 2},

    {11, L"repeat", 1}, {11, L"no-repeat", 2}, {11, L"repeat-x", 3}, {11, L"repeat-y", 4},

    {12, L"scroll", 1}, {12, L"fixed", 2},

    {13, L"none", 1}, {13, L"hidden", 2}, {13, L"dotted", 3}, {13, L"dashed", 4},
    {13, L"solid", 5}, {13, L"double", 6}, {13, L"groove", 7}, {13, L"ridge", 8},
    {13, L"inset", 9}, {13, L"outset", 10},

    {15, L"inline", 1}, {15, L"none", 2}, {15, L"block", 3}, {15, L"inline-block", 4},
    {15, L"list-item", 5}, {15, L"run-in", 6}, {15, L"compact", 7}, {15, L"marker", 8},
    {15, L"table", 9}, {15, L"inline-table", 10}, {15, L"table-row-group", 11},
    {15, L"table-header-group", 12}, {15, L"table-footer-group", 13}, {15, L"table-row", 14},
    {15, L"table-column-group", 15}, {15, L"table-column", 16}, {15, L"table-cell", 17},
    {15, L"table-caption", 18}, {15, L"inherit", 19},

    {16, L"normal", 1}, {16, L"pre", 2}, {16, L"nowrap", 3}, {16, L"pre-wrap", 4},
    {16, L"pre-line", 5},

    {17, L"ltr", 1}, {17, L"rtl", 2},

    {18, L"static", 1}, {18, L"relative", 2}, {18, L"absolute", 3}, {18, L"fixed", 4},
    {18, L"top", 5}, {18, L"bottom", 6}, {18, L"left", 7}, {18, L"right", 8},

    {19, L"thin", 2}, {19, L"medium", 3}, {19, L"thick", 4},

    {20, L"normal", 1}, {20, L"embed", 2}, {20, L"bidi-override", 3},

    {21, L"em", 3}, {21, L"px", 4}, {21, L"ex", 5}, {21, L"%", 6}, {21, L"pt", 7}, {21, L"in", 8},
    {21, L"cm", 9}, {21, L"mm", 10}, {21, L"pc", 11},

    {22, L"serif", 1}, {22, L"sans-serif", 2}, {22, L"cursive", 3}, {22, L"fantasy", 4},
    {22, L"monospace", 5},

    {23, L"baseline", 1}, {23, L"top", 2}, {23, L"middle", 3}, {23, L"bottom", 4}, {23, L"sub", 5},
    {23, L"super", 6}, {23, L"text-top", 7}, {23, L"text-bottom", 8},

    {24, L"none", 1}, {24, L"disc", 2}, {24, L"circle", 3}, {24, L"square", 4}, {24, L"decimal", 5},
    {24, L"decimal-leading-zero", 6}, {24, L"lower-roman", 7}, {24, L"upper-roman", 8},
    {24, L"lower-greek", 9}, {24, L"lower-alpha", 10}, {24, L"lower-latin", 10},
    {24, L"upper-alpha", 11}, {24, L"upper-latin", 11}, {24, L"armenian", 12},
    {24, L"georgian", 13},

    {25, L"inside", 1}, {25, L"outside", 2},

    {26, L"separate", 1}, {26, L"collapse", 2},

    {27, L"top", 1}, {27, L"bottom", 2},

    {28, L"hide", 1}, {28, L"show", 2},

    {29, L"auto", 1}, {29, L"fixed", 2},
};

}  // namespace

// Property ids are handed out in array order from 1; keywords keep the values in the table.
void AddStyleKeywords(CBLStyleVocabulary* vocabulary) {
  int id = 1;
  for (const wchar_t* name : kPropertyNames) vocabulary->AddKeyword(CBLStyleVocabulary::kPropertyGroup, name, id++);
  for (const KeywordEntry& k : kKeywords) vocabulary->AddKeyword(k.group, k.word, k.value);
}
