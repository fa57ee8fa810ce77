#include "xml_parser.h"

#include <cwchar>
#include <new>

#include "compare_wide.h"
#include "stream_decorator.h"

static_assert(sizeof(XML_Char) == sizeof(wchar_t), "the XML parser must deliver UTF-16");

CBLXMLParser::~CBLXMLParser() {
  if (parser_) XML_ParserFree(parser_);
  delete[] buffer_;
}

int CBLXMLParser::StartElement(const wchar_t*, const wchar_t**) { return 0; }
int CBLXMLParser::EndElement(const wchar_t*) { return 0; }
int CBLXMLParser::CharacterData(const wchar_t*, int) { return 0; }
bool CBLXMLParser::IgnoresCase() { return false; }

template <typename Handler>
void CBLXMLParser::Guarded(void* self, Handler handler) {
  auto* p = static_cast<CBLXMLParser*>(self);
  if (p->stop_) return;
  try {
    handler(p);
  } catch (...) {
    p->stop_ = true;
    p->outOfMemory_ = true;
    XML_StopParser(p->parser_, XML_FALSE);
  }
}

void XMLCALL CBLXMLParser::OnStart(void* self, const XML_Char* name, const XML_Char** attributes) {
  Guarded(self, [&](CBLXMLParser* p) { p->StartElement(name, attributes); });
}

void XMLCALL CBLXMLParser::OnEnd(void* self, const XML_Char* name) {
  Guarded(self, [&](CBLXMLParser* p) { p->EndElement(name); });
}

void XMLCALL CBLXMLParser::OnText(void* self, const XML_Char* text, int length) {
  Guarded(self, [&](CBLXMLParser* p) { p->CharacterData(text, length); });
}

int CBLXMLParser::ResetParser() {
  stop_ = false;
  outOfMemory_ = false;
  if (parser_) {
    if (!XML_ParserReset(parser_, nullptr)) {
      XML_ParserFree(parser_);
      parser_ = nullptr;
    }
  }
  if (!parser_) parser_ = XML_ParserCreate(nullptr);
  if (!parser_) return QOR_E_NOMEMORY;
  // A reset keeps the deferral setting; the end of the previous document
  // turned it off.
  XML_SetReparseDeferralEnabled(parser_, XML_TRUE);
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, &CBLXMLParser::OnStart, &CBLXMLParser::OnEnd);
  XML_SetCharacterDataHandler(parser_, &CBLXMLParser::OnText);
  return QOR_OK;
}

int CBLXMLParser::ParseFailure() const {
  return outOfMemory_ ? static_cast<int>(QOR_E_NOMEMORY) : static_cast<int>(BL_E_XML_SYNTAX);
}

int CBLXMLParser::ParseHeldInput() {
  // While streaming, the XML parser holds back a long unfinished token until
  // enough further input arrives (re-parsing it on every small piece would be
  // quadratic). At the end of the input nothing more arrives, so the held
  // bytes are parsed now. The call is still not the final one: a document
  // cut short keeps the complete tags it had, without an error.
  XML_SetReparseDeferralEnabled(parser_, XML_FALSE);
  if (XML_Parse(parser_, nullptr, 0, XML_FALSE) != XML_STATUS_OK) return ParseFailure();
  return QOR_OK;
}

int CBLXMLParser::Parse(IQorStream* stream) {
  if (!stream) return QOR_E_BADARG;
  if (stream->Open(QOR_MODE_READ) != QOR_OK) {
    stop_ = false;
    stream->Close();
    return BL_E_XML_OPEN;
  }
  int result = QOR_OK;
  if (!buffer_) buffer_ = new (std::nothrow) uint8_t[kReadSize];
  if (!buffer_) result = QOR_E_NOMEMORY;
  if (result == QOR_OK) result = ResetParser();
  while (result == QOR_OK) {
    int64_t got = 0;
    if (stream->Read(buffer_, kReadSize, &got) != QOR_OK) {
      result = BL_E_XML_READ;
      break;
    }
    if (got <= 0) {
      // An entry that ended on damaged data is a read error, not a short
      // document.
      if (QorStreamInputError(stream) != 0) {
        result = BL_E_XML_READ;
        break;
      }
      result = ParseHeldInput();
      break;
    }
    if (XML_Parse(parser_, reinterpret_cast<const char*>(buffer_), static_cast<int>(got), 0) !=
        XML_STATUS_OK) {
      result = ParseFailure();
    }
  }
  stop_ = false;
  stream->Close();
  return result;
}

const wchar_t* CBLXMLParser::GetAttribute(const wchar_t** attributes, const wchar_t* name) {
  if (!attributes || !name) return nullptr;
  for (; attributes[0]; attributes += 2) {
    if (NameEquals(attributes[0], name)) return attributes[1];
  }
  return nullptr;
}

bool CBLXMLParser::NameEquals(const wchar_t* a, const wchar_t* b) {
  return CompareWide(a, b, IgnoresCase()) == 0;
}

bool CBLXMLParser::LocalNameIs(const wchar_t* name, const wchar_t* local) {
  if (name == local) return true;
  if (!name || !local) return false;
  size_t n = std::wcslen(name);
  size_t l = std::wcslen(local);
  if (n < l || !NameEquals(name + (n - l), local)) return false;
  return n == l || name[n - l - 1] == L':';
}

bool CBLXMLParser::StripPrefix(const wchar_t* prefix, const wchar_t* name, const wchar_t** rest) {
  if (rest) *rest = name;
  if (!prefix || !name || prefix == name) return false;
  bool ignore = IgnoresCase();
  const wchar_t* p = prefix;
  const wchar_t* n = name;
  for (; *p; ++p, ++n) {
    if (!*n) return false;
    if (ignore ? FoldCase(*p) != FoldCase(*n) : *p != *n) return false;
  }
  if (*n != L':') return false;
  if (rest) *rest = n + 1;
  return true;
}
