/*
 * Enters the fixed element-name list into the vocabulary, each name both as a tag-name keyword for
 * selectors and as a tag record without an action. A name's id is its list position plus 2.
 */
#include "tag_vocabulary.h"

#include "style_vocabulary.h"

namespace {
// Ids 2, 3, 4 ... in this order.
const wchar_t* const kNames[] = {
    L"a",        L"abbr",     L"acronym", L"address",  L"applet",   L"area",   L"b",      L"base",
    L"basefont", L"bdo",      L"big",     L"blockquote", L"body",   L"br",     L"button", L"caption",
    L"center",   L"cite",     L"code",    L"col",      L"colgroup", L"dd",     L"del",    L"dfn",
    L"dir",      L"div",      L"dl",      L"dt",       L"em",       L"fieldset", L"font", L"form",
    L"frame",    L"frameset", L"head",    L"h1",       L"h2",       L"h3",     L"h4",     L"h5",
    L"h6",       L"hr",       L"html",    L"i",        L"iframe",   L"img",    L"input",  L"ins",
    L"kbd",      L"label",    L"legend",  L"li",       L"link",     L"map",    L"menu",   L"meta",
    L"noframes", L"noscript", L"object",  L"ol",       L"optgroup", L"option", L"p",      L"param",
    L"pre",      L"q",        L"s",       L"samp",     L"script",   L"select", L"small",  L"span",
    L"strike",   L"strong",   L"style",   L"sub",      L"sup",      L"table",  L"tbody",  L"td",
    L"textarea", L"tfoot",    L"th",      L"thead",    L"title",    L"tr",     L"tt",     L"u",
    L"ul",       L"var",      L"image",   L"svg:image",
};
// Ids run from 2 to 93 and must agree with BLTagId; inserting or reordering a name shifts every
// later id away from the enum.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == 92, "92 element names");
}  // namespace

void BuildTagVocabulary(CBLStyleVocabulary* vocabulary) {
  if (!vocabulary) return;
  // Ids 0 and 1 are taken by no tag and by an unknown name, so the list starts at 2.
  int32_t id = 2;
  for (const wchar_t* name : kNames) {
    vocabulary->AddKeyword(CBLStyleVocabulary::kTagNameGroup, name, id);
    vocabulary->AddTagRecord(name, id, nullptr);
    ++id;
  }
}
