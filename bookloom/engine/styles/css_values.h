// The CSS value parsers: each takes a declaration's value text [begin, end)
// and writes its result into a group of a style (style_record.h). Nothing
// reports an error: a value parses and writes its target, or leaves it as
// it was (a colour becomes unset). Keywords come from the process-wide
// style vocabulary (style_tables_lifetime.h); without it no keyword parses.
#pragma once

#include <string>
#include <vector>

#include "ocf_container.h"
#include "package_records.h"
#include "style_record.h"

// White space of CSS texts: space, tab, line feed, vertical tab, form feed,
// carriage return.
bool IsCssSpace(wchar_t c);
// Narrows [*begin, *end) past white space at both ends.
void TrimCssSpace(const wchar_t** begin, const wchar_t** end);

// Splits at `separator` (a separator at the very start of a piece does not
// split); with protectParentheses a "(" jumps to the next ")" (an unclosed
// one takes the rest). Pieces are trimmed; empty ones are dropped.
std::vector<std::wstring> SplitCssValue(const wchar_t* begin, const wchar_t* end, wchar_t separator,
                                        bool protectParentheses);

// Keyword of a group: false (target unchanged) when the value is not in it.
bool ParseKeyword(const wchar_t* begin, const wchar_t* end, int group, int32_t* target);
// "-"? "."? digit...: the number, then the unit run of letters and "%" at
// the end (group 21; none or unknown: unit 2). A number that is not finite
// fails. False leaves the target unchanged.
bool ParseLength(const wchar_t* begin, const wchar_t* end, __BLLENGTH* target);
// A colour name, "#rgb", "#rrggbb" or "rgb(r, g, b)" (each argument decimal
// digits, or digits with "%"). An empty value fails without touching the
// target; any other failure leaves the target's kind 0.
bool ParseColour(const wchar_t* begin, const wchar_t* end, __BLCOLOR* target);

void ParseFontSize(const wchar_t* begin, const wchar_t* end, __BLFONTSTYLE* font);
// "normal" gives {2, 0}; else a length.
bool ParseSpacing(const wchar_t* begin, const wchar_t* end, __BLLENGTH* target);
void ParseVerticalAlign(const wchar_t* begin, const wchar_t* end, __BLBOXSTYLE* box);
void ParseDecoration(const wchar_t* begin, const wchar_t* end, int32_t* decoration);
void ParseFamilyList(const wchar_t* begin, const wchar_t* end, std::vector<CWideString>* families);
bool ParseBorderWidth(const wchar_t* begin, const wchar_t* end, __BLBORDERSIDE* side);
void ParseBoxShorthand(const wchar_t* begin, const wchar_t* end, __BLEDGES* edges);
void ParseFourSideColours(const wchar_t* begin, const wchar_t* end, __BLBORDER* border);
void ParseFourSideWidths(const wchar_t* begin, const wchar_t* end, __BLBORDER* border);
void ParseFourSideStyles(const wchar_t* begin, const wchar_t* end, __BLBORDER* border);
// One side from words in any order (colour, width, style); true for any
// non-empty value.
bool ParseSideShorthand(const wchar_t* begin, const wchar_t* end, __BLBORDERSIDE* side);
// border: the top side parsed, then copied whole to the other three.
void ParseBorderShorthand(const wchar_t* begin, const wchar_t* end, __BLBORDER* border);
void ParseBorderSpacing(const wchar_t* begin, const wchar_t* end, __BLTABLESTYLE* table);
void ParseFontShorthand(const wchar_t* begin, const wchar_t* end, __BLFONTSTYLE* font);
void ParseBackgroundPosition(const wchar_t* begin, const wchar_t* end, __BLBACKGROUND* background);

// Where url() references resolve and are looked up: the book's manifest
// path map, and its archive (looked up with the container's lock shared).
struct BLUrlContext {
  BLPackage* book = nullptr;
  COCFContainer* container = nullptr;
  CWideString basePath;
};

enum BLUrlKind : int32_t { BL_URL_IMAGE = 6, BL_URL_FONT = 7 };

// Every url(...) of the value, resolved against the base path, and the
// manifest items of those that name an item or an archive entry (an entry
// without an item gets a new item of `kind`; an item of kind 0 takes it).
void ParseUrlList(const wchar_t* begin, const wchar_t* end, const BLUrlContext& context, int32_t kind,
                  std::vector<CWideString>* urls, std::vector<ManifestItem*>* items);
// An image slot: the first item found sets url and item; else the first url
// sets the url alone. False (nothing changed) without a url.
bool ParseImageReference(const wchar_t* begin, const wchar_t* end, const BLUrlContext& context,
                         CWideString* url, ManifestItem** item);
void ParseBackgroundShorthand(const wchar_t* begin, const wchar_t* end, const BLUrlContext& context,
                              __BLBACKGROUND* background);
void ParseListStyleShorthand(const wchar_t* begin, const wchar_t* end, const BLUrlContext& context,
                             __BLLISTSTYLE* list);
