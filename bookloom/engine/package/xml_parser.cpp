#include "xml_parser.h"

#include <cwchar>
#include <new>

#include "compare_wide.h"
#include "stream_decorator.h"

static_assert(sizeof(XML_Char) == sizeof(wchar_t), "the XML parser must deliver UTF-16");

namespace {

// The XHTML named character references. Books use them in documents whose
// document type is never loaded (or is just "html"); every external DTD is
// read as this text instead, so they resolve without loading anything.
const char kXhtmlEntities[] =
    "<!ENTITY nbsp '&#160;'><!ENTITY iexcl '&#161;'><!ENTITY cent '&#162;'><!ENTITY pound '&#163;'>"
    "<!ENTITY curren '&#164;'><!ENTITY yen '&#165;'><!ENTITY brvbar '&#166;'><!ENTITY sect '&#167;'>"
    "<!ENTITY uml '&#168;'><!ENTITY copy '&#169;'><!ENTITY ordf '&#170;'><!ENTITY laquo '&#171;'>"
    "<!ENTITY not '&#172;'><!ENTITY shy '&#173;'><!ENTITY reg '&#174;'><!ENTITY macr '&#175;'>"
    "<!ENTITY deg '&#176;'><!ENTITY plusmn '&#177;'><!ENTITY sup2 '&#178;'><!ENTITY sup3 '&#179;'>"
    "<!ENTITY acute '&#180;'><!ENTITY micro '&#181;'><!ENTITY para '&#182;'><!ENTITY middot '&#183;'>"
    "<!ENTITY cedil '&#184;'><!ENTITY sup1 '&#185;'><!ENTITY ordm '&#186;'><!ENTITY raquo '&#187;'>"
    "<!ENTITY frac14 '&#188;'><!ENTITY frac12 '&#189;'><!ENTITY frac34 '&#190;'>"
    "<!ENTITY iquest '&#191;'><!ENTITY Agrave '&#192;'><!ENTITY Aacute '&#193;'><!ENTITY Acirc '&#194;'>"
    "<!ENTITY Atilde '&#195;'><!ENTITY Auml '&#196;'><!ENTITY Aring '&#197;'><!ENTITY AElig '&#198;'>"
    "<!ENTITY Ccedil '&#199;'><!ENTITY Egrave '&#200;'><!ENTITY Eacute '&#201;'><!ENTITY Ecirc '&#202;'>"
    "<!ENTITY Euml '&#203;'><!ENTITY Igrave '&#204;'><!ENTITY Iacute '&#205;'><!ENTITY Icirc '&#206;'>"
    "<!ENTITY Iuml '&#207;'><!ENTITY ETH '&#208;'><!ENTITY Ntilde '&#209;'><!ENTITY Ograve '&#210;'>"
    "<!ENTITY Oacute '&#211;'><!ENTITY Ocirc '&#212;'><!ENTITY Otilde '&#213;'><!ENTITY Ouml '&#214;'>"
    "<!ENTITY times '&#215;'><!ENTITY Oslash '&#216;'><!ENTITY Ugrave '&#217;'><!ENTITY Uacute '&#218;'>"
    "<!ENTITY Ucirc '&#219;'><!ENTITY Uuml '&#220;'><!ENTITY Yacute '&#221;'><!ENTITY THORN '&#222;'>"
    "<!ENTITY szlig '&#223;'><!ENTITY agrave '&#224;'><!ENTITY aacute '&#225;'><!ENTITY acirc '&#226;'>"
    "<!ENTITY atilde '&#227;'><!ENTITY auml '&#228;'><!ENTITY aring '&#229;'><!ENTITY aelig '&#230;'>"
    "<!ENTITY ccedil '&#231;'><!ENTITY egrave '&#232;'><!ENTITY eacute '&#233;'><!ENTITY ecirc '&#234;'>"
    "<!ENTITY euml '&#235;'><!ENTITY igrave '&#236;'><!ENTITY iacute '&#237;'><!ENTITY icirc '&#238;'>"
    "<!ENTITY iuml '&#239;'><!ENTITY eth '&#240;'><!ENTITY ntilde '&#241;'><!ENTITY ograve '&#242;'>"
    "<!ENTITY oacute '&#243;'><!ENTITY ocirc '&#244;'><!ENTITY otilde '&#245;'><!ENTITY ouml '&#246;'>"
    "<!ENTITY divide '&#247;'><!ENTITY oslash '&#248;'><!ENTITY ugrave '&#249;'>"
    "<!ENTITY uacute '&#250;'><!ENTITY ucirc '&#251;'><!ENTITY uuml '&#252;'><!ENTITY yacute '&#253;'>"
    "<!ENTITY thorn '&#254;'><!ENTITY yuml '&#255;'><!ENTITY OElig '&#338;'><!ENTITY oelig '&#339;'>"
    "<!ENTITY Scaron '&#352;'><!ENTITY scaron '&#353;'><!ENTITY Yuml '&#376;'><!ENTITY fnof '&#402;'>"
    "<!ENTITY circ '&#710;'><!ENTITY tilde '&#732;'><!ENTITY Alpha '&#913;'><!ENTITY Beta '&#914;'>"
    "<!ENTITY Gamma '&#915;'><!ENTITY Delta '&#916;'><!ENTITY Epsilon '&#917;'><!ENTITY Zeta '&#918;'>"
    "<!ENTITY Eta '&#919;'><!ENTITY Theta '&#920;'><!ENTITY Iota '&#921;'><!ENTITY Kappa '&#922;'>"
    "<!ENTITY Lambda '&#923;'><!ENTITY Mu '&#924;'><!ENTITY Nu '&#925;'><!ENTITY Xi '&#926;'>"
    "<!ENTITY Omicron '&#927;'><!ENTITY Pi '&#928;'><!ENTITY Rho '&#929;'><!ENTITY Sigma '&#931;'>"
    "<!ENTITY Tau '&#932;'><!ENTITY Upsilon '&#933;'><!ENTITY Phi '&#934;'><!ENTITY Chi '&#935;'>"
    "<!ENTITY Psi '&#936;'><!ENTITY Omega '&#937;'><!ENTITY alpha '&#945;'><!ENTITY beta '&#946;'>"
    "<!ENTITY gamma '&#947;'><!ENTITY delta '&#948;'><!ENTITY epsilon '&#949;'><!ENTITY zeta '&#950;'>"
    "<!ENTITY eta '&#951;'><!ENTITY theta '&#952;'><!ENTITY iota '&#953;'><!ENTITY kappa '&#954;'>"
    "<!ENTITY lambda '&#955;'><!ENTITY mu '&#956;'><!ENTITY nu '&#957;'><!ENTITY xi '&#958;'>"
    "<!ENTITY omicron '&#959;'><!ENTITY pi '&#960;'><!ENTITY rho '&#961;'><!ENTITY sigmaf '&#962;'>"
    "<!ENTITY sigma '&#963;'><!ENTITY tau '&#964;'><!ENTITY upsilon '&#965;'><!ENTITY phi '&#966;'>"
    "<!ENTITY chi '&#967;'><!ENTITY psi '&#968;'><!ENTITY omega '&#969;'><!ENTITY thetasym '&#977;'>"
    "<!ENTITY upsih '&#978;'><!ENTITY piv '&#982;'><!ENTITY ensp '&#8194;'><!ENTITY emsp '&#8195;'>"
    "<!ENTITY thinsp '&#8201;'><!ENTITY zwnj '&#8204;'><!ENTITY zwj '&#8205;'><!ENTITY lrm '&#8206;'>"
    "<!ENTITY rlm '&#8207;'><!ENTITY ndash '&#8211;'><!ENTITY mdash '&#8212;'><!ENTITY lsquo '&#8216;'>"
    "<!ENTITY rsquo '&#8217;'><!ENTITY sbquo '&#8218;'><!ENTITY ldquo '&#8220;'>"
    "<!ENTITY rdquo '&#8221;'><!ENTITY bdquo '&#8222;'><!ENTITY dagger '&#8224;'>"
    "<!ENTITY Dagger '&#8225;'><!ENTITY bull '&#8226;'><!ENTITY hellip '&#8230;'>"
    "<!ENTITY permil '&#8240;'><!ENTITY prime '&#8242;'><!ENTITY Prime '&#8243;'>"
    "<!ENTITY lsaquo '&#8249;'><!ENTITY rsaquo '&#8250;'><!ENTITY oline '&#8254;'>"
    "<!ENTITY frasl '&#8260;'><!ENTITY euro '&#8364;'><!ENTITY image '&#8465;'>"
    "<!ENTITY weierp '&#8472;'><!ENTITY real '&#8476;'><!ENTITY trade '&#8482;'>"
    "<!ENTITY alefsym '&#8501;'><!ENTITY larr '&#8592;'><!ENTITY uarr '&#8593;'><!ENTITY rarr '&#8594;'>"
    "<!ENTITY darr '&#8595;'><!ENTITY harr '&#8596;'><!ENTITY crarr '&#8629;'><!ENTITY lArr '&#8656;'>"
    "<!ENTITY uArr '&#8657;'><!ENTITY rArr '&#8658;'><!ENTITY dArr '&#8659;'><!ENTITY hArr '&#8660;'>"
    "<!ENTITY forall '&#8704;'><!ENTITY part '&#8706;'><!ENTITY exist '&#8707;'>"
    "<!ENTITY empty '&#8709;'><!ENTITY nabla '&#8711;'><!ENTITY isin '&#8712;'><!ENTITY notin '&#8713;'>"
    "<!ENTITY ni '&#8715;'><!ENTITY prod '&#8719;'><!ENTITY sum '&#8721;'><!ENTITY minus '&#8722;'>"
    "<!ENTITY lowast '&#8727;'><!ENTITY radic '&#8730;'><!ENTITY prop '&#8733;'>"
    "<!ENTITY infin '&#8734;'><!ENTITY ang '&#8736;'><!ENTITY and '&#8743;'><!ENTITY or '&#8744;'>"
    "<!ENTITY cap '&#8745;'><!ENTITY cup '&#8746;'><!ENTITY int '&#8747;'><!ENTITY there4 '&#8756;'>"
    "<!ENTITY sim '&#8764;'><!ENTITY cong '&#8773;'><!ENTITY asymp '&#8776;'><!ENTITY ne '&#8800;'>"
    "<!ENTITY equiv '&#8801;'><!ENTITY le '&#8804;'><!ENTITY ge '&#8805;'><!ENTITY sub '&#8834;'>"
    "<!ENTITY sup '&#8835;'><!ENTITY nsub '&#8836;'><!ENTITY sube '&#8838;'><!ENTITY supe '&#8839;'>"
    "<!ENTITY oplus '&#8853;'><!ENTITY otimes '&#8855;'><!ENTITY perp '&#8869;'><!ENTITY sdot '&#8901;'>"
    "<!ENTITY lceil '&#8968;'><!ENTITY rceil '&#8969;'><!ENTITY lfloor '&#8970;'>"
    "<!ENTITY rfloor '&#8971;'><!ENTITY lang '&#9001;'><!ENTITY rang '&#9002;'><!ENTITY loz '&#9674;'>"
    "<!ENTITY spades '&#9824;'><!ENTITY clubs '&#9827;'><!ENTITY hearts '&#9829;'>"
    "<!ENTITY diams '&#9830;'>";

int XMLCALL OnExternalEntity(XML_Parser parser, const XML_Char* context, const XML_Char*, const XML_Char*,
                             const XML_Char*) {
  // Only the document type's subset is served; other external entities stay skipped.
  if (context) return XML_STATUS_OK;
  XML_Parser subset = XML_ExternalEntityParserCreate(parser, context, nullptr);
  if (!subset) return XML_STATUS_ERROR;
  XML_Status status = XML_Parse(subset, kXhtmlEntities, static_cast<int>(sizeof kXhtmlEntities - 1), XML_TRUE);
  XML_ParserFree(subset);
  return status;
}

}  // namespace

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
  XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_ALWAYS);
  XML_UseForeignDTD(parser_, XML_TRUE);
  XML_SetExternalEntityRefHandler(parser_, &OnExternalEntity);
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
