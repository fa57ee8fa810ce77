/*
 * Supplies the built-in default style sheet, a fixed UTF-8 text of element rules, as a wide string
 * for the caller. The sheet is emptied first, so a failed or empty conversion leaves it empty
 * rather than holding old text.
 */
#include "default_style_sheet.h"

#include <windows.h>

#include <vector>

namespace {

// One line of text: rules and the pieces of long selector lists are kept
// apart by tabs, selectors are padded with a blank before their brace.
const char kDefaultStyleSheet[] =
    "li {display: list-item}\t\t"
    "table {display: table}\t\t"
    "tr {display: table-row}\t\t"
    "thead {display: table-header-group}\t\t"
    "tbody {display: table-row-group}\t\t"
    "tfoot {display: table-footer-group}\t\t"
    "col {display: table-column}\t\t"
    "colgroup {display: table-column-group}\t\t"
    "td, th {display: table-cell}\t\t"
    "caption {display: table-caption}\t\t"
    "th {font-weight: bolder; text-align: center}\t\t"
    "caption {text-align: center}\t\t"
    "body {margin: 8px}\t\t"
    "h1 {font-size: 2em; margin: .67em 0}\t\t"
    "h2 {font-size: 1.5em; margin: .75em 0}\t\t"
    "h3 {font-size: 1.17em; margin: .83em 0}\t\t"
    "h4, p,\t\tblockquote, ul,\t\tfieldset, form,\t\tol, dl, dir,\t\tmenu {margin: 1.12em 0}\t\t"
    "h5 {font-size: .83em; margin: 1.5em 0}\t\t"
    "h6 {font-size: .75em; margin: 1.67em 0}\t\t"
    "h1, h2, h3, h4,\t\th5, h6, b,\t\tstrong {font-weight: bold}\t\t"
    "blockquote {margin-left: 40px; margin-right: 40px}\t\t"
    "i, cite, em,\t\tvar, address {font-style: italic}\t\t"
    "pre, tt, code,\t\tkbd, samp {font-family: monospace}\t\t"
    "pre {white-space: pre}\t\t"
    "button, textarea,\t\tinput, select {display: inline-block}\t\t"
    "sub {vertical-align: sub}\t\t"
    "sup {vertical-align: super}\t\t"
    "table {border-spacing: 2px;}\t\t"
    "thead, tbody,\t\ttfoot {vertical-align: middle}\t\t"
    "td, th, tr {vertical-align: inherit}\t\t"
    "s, strike, del {text-decoration: line-through}\t\t"
    "hr {margin: 0.5em 0; border: 1px inset}\t\t"
    "ol, ul, dir,\t\tmenu, dd {margin-left: 40px}\t\t"
    "ol {list-style-type: decimal}\t\t"
    "ol ul, ul ol,\t\tul ul, ol ol {margin-top: 0; margin-bottom: 0}\t\t"
    "u, ins {text-decoration: underline}\t\t"
    "center {text-align: center}\t\t"
    "a {text-decoration: underline; color: blue;}\t\t"
    "big {font-size: larger;}\t\t"
    "small {font-size: smaller;}";

}  // namespace

void LoadDefaultStyleSheet(CWideString* sheet) {
  if (!sheet) return;
  sheet->Empty();
  // With length -1 the sizing call counts the terminating null too, and returns 0 on failure.
  int units = MultiByteToWideChar(CP_UTF8, 0, kDefaultStyleSheet, -1, nullptr, 0);
  // Zero means failure and one means only the terminator, so neither gives any text.
  if (units <= 1) return;
  // The buffer has one more zero unit than the conversion writes, so it stays null-terminated.
  std::vector<wchar_t> text(static_cast<size_t>(units) + 1, L'\0');
  // A count that differs from the sizing call is taken as failure, leaving the sheet empty.
  if (MultiByteToWideChar(CP_UTF8, 0, kDefaultStyleSheet, -1, text.data(), units) != units) return;
  sheet->Assign(text.data());
}
