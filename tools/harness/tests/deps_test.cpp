// The installed dependencies link into Windows programs and work under Wine:
// expat hands UTF-16 text to its callbacks, zlib round-trips, libcrypto
// digests, TinyXML prints.
#include <expat.h>
#include <openssl/sha.h>
#include <tinyxml.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

// The build stops here unless expat uses wide characters, because OnText and the wide comparisons
// below assume XML_Char is wchar_t.
static_assert(std::is_same<XML_Char, wchar_t>::value, "expat must be the UTF-16 build");

namespace {
// Expat may split character data over several calls, so each piece is appended to the std::wstring
// passed as user data instead of replacing it.
void XMLCALL OnText(void* user, const XML_Char* s, int len) {
  static_cast<std::wstring*>(user)->append(s, len);
}
}  // namespace

TEST(Deps, ExpatDeliversWideText) {
  XML_Parser p = XML_ParserCreate(nullptr);
  std::wstring text;
  XML_SetUserData(p, &text);
  XML_SetCharacterDataHandler(p, OnText);
  const char doc[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE4\xB8\xAD\xE6\x96\x87 x</a>";
  // sizeof doc - 1 leaves out the terminating zero, and the final 1 marks this as the last chunk
  // so the parser finishes the document.
  ASSERT_EQ(XML_Parse(p, doc, sizeof doc - 1, 1), XML_STATUS_OK);
  XML_ParserFree(p);
  EXPECT_EQ(text, L"\u4E2D\u6587 x");
}

TEST(Deps, ZlibRoundTrip) {
  std::string in(10000, 'a');
  // packedLen starts as the worst-case bound, and compress overwrites it with the real packed
  // length, which uncompress then reads.
  uLongf packedLen = compressBound(in.size());
  std::string packed(packedLen, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(&packed[0]), &packedLen,
                     reinterpret_cast<const Bytef*>(in.data()), in.size()), Z_OK);
  std::string out(in.size(), '\0');
  uLongf outLen = out.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&out[0]), &outLen,
                       reinterpret_cast<const Bytef*>(packed.data()), packedLen), Z_OK);
  EXPECT_EQ(out, in);
}

TEST(Deps, Sha256KnownAnswer) {
  unsigned char md[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>("abc"), 3, md);
  // Only the first and last of the 32 digest bytes are compared.
  EXPECT_EQ(md[0], 0xba);
  EXPECT_EQ(md[31], 0xad);
}

TEST(Deps, TinyXmlPrintsOneLine) {
  TiXmlDocument doc;
  auto* root = new TiXmlElement("Job");
  root->LinkEndChild(new TiXmlText("a & b"));
  doc.LinkEndChild(root);
  TiXmlPrinter printer;
  printer.SetIndent("");
  // With an empty indent and line break, the printer puts everything on one line, so the expected
  // text has no whitespace and shows the ampersand escaped.
  printer.SetLineBreak("");
  doc.Accept(&printer);
  EXPECT_EQ(std::string(printer.CStr()), "<Job>a &amp; b</Job>");
}
