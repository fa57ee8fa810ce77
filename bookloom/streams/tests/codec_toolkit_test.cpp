// The codec's toolkit: ByteCoder, the XML text writer, CFileStream and the
// zlib buffer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cfloat>
#include <clocale>
#include <string>

#include "byte_coder.h"
#include "codec_file_stream.h"
#include "qmz_zlib_buffer.h"
#include "test_support.h"
#include "xml_text_writer.h"

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Joins the bytes as uppercase two-digit hex with single spaces between them, e.g. {0xC0, 0x40,
// 0x00} gives "C0 40 00"; " %02X" plus its terminator fills b exactly.
std::string Hex(const ByteCode& c) {
  std::string out;
  char b[4];
  for (int i = 0; i < c.length; ++i) {
    snprintf(b, sizeof b, i ? " %02X" : "%02X", c.bytes[i]);
    out += b;
  }
  return out;
}

// Each pair sits at an edge where the code grows by one byte, from one byte for 0 and 127 up to
// four for 0x0FFFFFFF; decoding must give the value back and consume exactly the encoded length.
TEST(ByteCoder, BoundariesEncodeAndDecodeBack) {
  const struct {
    uint32_t value;
    const char* code;
  } cases[] = {{0, "00"},          {127, "7F"},          {128, "80 80"},          {0x3FFF, "BF FF"},
               {0x4000, "C0 40 00"}, {0x1FFFFF, "DF FF FF"}, {0x200000, "E0 20 00 00"},
               {0x0FFFFFFF, "EF FF FF FF"}};
  for (const auto& c : cases) {
    ByteCode code = ByteCoderEncode(c.value);
    EXPECT_EQ(Hex(code), c.code) << c.value;
    int consumed = 0;
    EXPECT_EQ(ByteCoderDecode(code.bytes, code.bytes + code.length, &consumed), c.value);
    EXPECT_EQ(consumed, code.length);
  }
}

TEST(ByteCoder, OutOfRangeAndShortInput) {
  testing::internal::CaptureStdout();
  // This value is one past the largest in the table above: the encoder prints its message and
  // yields an empty code.
  ByteCode code = ByteCoderEncode(0x10000000);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Out of ByteCoder range.\n");
  EXPECT_EQ(code.length, 0);

  // Two bytes under a lead byte that the table pairs with three-byte codes: the result is 0, yet
  // consumed still reports 2.
  const uint8_t shortCode[] = {0xC0, 0x12};
  int consumed = 0;
  EXPECT_EQ(ByteCoderDecode(shortCode, shortCode + 2, &consumed), 0u);
  EXPECT_EQ(consumed, 2);

  // An unknown lead byte and an empty range both return 0 without touching consumed, which keeps
  // its sentinel 77.
  const uint8_t bad[] = {0xF0, 0, 0, 0, 0};
  consumed = 77;
  EXPECT_EQ(ByteCoderDecode(bad, bad + 5, &consumed), 0u);
  EXPECT_EQ(consumed, 77);
  EXPECT_EQ(ByteCoderDecode(bad, bad, &consumed), 0u);
  EXPECT_EQ(consumed, 77);

  testing::internal::CaptureStdout();
  // A null range, unlike an empty one, also prints the range message.
  EXPECT_EQ(ByteCoderDecode(nullptr, nullptr, &consumed), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Out of ByteCoder range.\n");
}

// Values are written with at most six decimals and no trailing zeros or point, so 1e-7 rounds to
// "0" and 3.0 becomes "3".
TEST(WriteDouble, FixedSixDecimalsTrimmed) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{-2.5, "-2.5"}, {3.0, "3"}, {0.1, "0.1"}, {100, "100"}, {0, "0"}, {1e-7, "0"},
               {1.5, "1.5"},   {123456.125, "123456.125"}};
  for (const auto& c : cases) EXPECT_EQ(FormatQMZDouble(c.value), c.text) << c.value;
}

TEST(WriteDouble, HugeValuesWholeAndLocaleIgnored) {
  // A host that chose a comma-decimal locale still gets a point.
  std::string previous = std::setlocale(LC_ALL, nullptr);
  // Either locale name may be missing on a host; the test then checks only the default locale, and
  // comma only labels the failure message.
  bool comma = std::setlocale(LC_ALL, "German_Germany.1252") || std::setlocale(LC_ALL, "de-DE");
  std::string max = FormatQMZDouble(DBL_MAX);
  std::string half = FormatQMZDouble(1.5);
  // The locale is restored before any expectation runs, so later tests work under the previous one
  // whatever happens here.
  std::setlocale(LC_ALL, previous.c_str());
  // DBL_MAX is written whole: 309 digits, with no exponent and no point.
  EXPECT_EQ(max.size(), 309u);
  EXPECT_EQ(max.substr(0, 6), "179769");
  EXPECT_EQ(max.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(half, "1.5") << "comma locale set: " << comma;
}

// Each test gets a fresh temporary folder, and Path names files inside it.
class CodecFile : public testing::Test {
 protected:
  std::wstring Path(const wchar_t* name) { return dir_ / name; }
  TempDir dir_;
};

TEST_F(CodecFile, WriterDeclarationEscapesAndTagClosing) {
  std::wstring path = Path(L"w.xml");
  {
    CFileStream stream(path.c_str(), false);
    CXmlTextWriter w(&stream);
    w.StartDocument();
    w.EndDocument();
    // Read while the stream is still open: the 38-byte declaration is already in the file after
    // EndDocument.
    EXPECT_EQ(ReadFileBytes(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(ReadFileBytes(path).size(), 38u);

    // The final file holds a single declaration, so this second document does not leave the first
    // one's declaration in front of it.
    w.StartDocument();
    w.StartElement(L"r");
    w.StartAttribute(L"a");
    w.WriteText16(L"q\"'<>&", -1);  // inside an attribute: the start tag stays open
    w.EndAttribute();
    w.StartAttribute(L"n");
    w.WriteInt(-42);
    w.EndAttribute();
    // Text closes the open start tag with '>'. In text only <, & and > are escaped, while inside
    // an attribute quotes and apostrophes are escaped as well.
    w.WriteText16(L"a<b&c", -1);
    w.StartElement(L"e");
    // An empty element gets a separate end tag, not a self-closing one.
    w.EndElement(L"e");
    w.StartElement(L"\x4E2D");
    w.WriteText8("x>y", -1);
    w.WriteBool(1);
    // The length 3 counts UTF-16 units: é and a surrogate pair, which come out as one 2-byte and
    // one 4-byte UTF-8 sequence; the element name is written in UTF-8 too.
    w.WriteText16(L"\x00E9\xD83D\xDE00", 3);
    w.EndElement(L"\x4E2D");
    w.EndElement(L"r");
    w.EndDocument();
  }
  EXPECT_EQ(ReadFileBytes(path),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"q&quot;&apos;&lt;&gt;&amp;\" n=\"-42\">"
            "a&lt;b&amp;c<e></e><\xE4\xB8\xAD>x&gt;ytrue\xC3\xA9\xF0\x9F\x98\x80</\xE4\xB8\xAD></r>");
}

// Passes when none of the calls fails on a null stream; there is no file to check.
TEST_F(CodecFile, WriterWithoutStreamDoesNothing) {
  CXmlTextWriter w(nullptr);
  w.StartDocument();
  w.StartElement(L"r");
  w.WriteText16(L"x", -1);
  w.EndElement(L"r");
  w.EndDocument();
}

TEST_F(CodecFile, OpenFailuresThrow) {
  EXPECT_THROW(CFileStream(L"", true), std::runtime_error);
  EXPECT_THROW(CFileStream(nullptr, false), std::runtime_error);
  try {
    CFileStream s(Path(L"missing.bin").c_str(), true);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CFileStream -- Cannot open file!");
  }
  CFileStream created(Path(L"new.bin").c_str(), false);  // "w+b" when missing
  EXPECT_EQ(created.GetSize(), 0);
}

TEST_F(CodecFile, SeekTellReadAndWriteRules) {
  std::string data;
  for (int i = 0; i < 3000; ++i) data.push_back(static_cast<char>(i * 7));
  ASSERT_TRUE(WriteFileBytes(Path(L"f.bin"), data));
  CFileStream s(Path(L"f.bin").c_str(), false);
  EXPECT_EQ(s.GetSize(), 3000);
  // Seeks past either end are clamped. -5000 from the end lands on 0 and +99999 from position 10
  // lands on 3000, both returning 0; a negative absolute offset and origin 3 are refused with 1.
  EXPECT_EQ(s.Seek(-5000, 2), 0);
  EXPECT_EQ(s.Tell(), 0);
  EXPECT_EQ(s.Seek(10, 0), 0);
  EXPECT_EQ(s.Seek(99999, 1), 0);
  EXPECT_EQ(s.Tell(), 3000);
  EXPECT_EQ(s.Seek(-1, 0), 1);
  EXPECT_EQ(s.Seek(0, 3), 1);

  EXPECT_EQ(s.Seek(2990, 0), 0);
  char buffer[64];
  int32_t count = -1;
  // A short read returns 1 yet still sets count to the 10 bytes it found.
  EXPECT_EQ(s.Read(buffer, 64, &count), 1);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(std::string(buffer, 10), data.substr(2990));
  uint8_t byte = 0;
  // At the end ReadByte still returns 0 but yields 0xFF, while Skip and a read into a null buffer
  // return 1.
  EXPECT_EQ(s.ReadByte(&byte), 0);
  EXPECT_EQ(byte, 0xFF);
  EXPECT_EQ(s.Skip(), 1);
  EXPECT_EQ(s.Read(nullptr, 4, &count), 1);

  // The first write after reading lands at 0; the first read after writing starts at 0.
  EXPECT_EQ(s.Write("ABCD", 4), 0);
  EXPECT_EQ(s.Tell(), 4);
  EXPECT_EQ(s.Read(buffer, 6, &count), 0);
  EXPECT_EQ(std::string(buffer, 6), "ABCD" + data.substr(4, 2));
  std::string whole(3000, '\0');
  s.Seek(0, 0);
  EXPECT_EQ(s.Read(&whole[0], 3000, &count), 0);
  EXPECT_EQ(whole, "ABCD" + data.substr(4));
  // After the whole file has been read, PeekByte again gives 0xFF with result 0, and IsEof
  // confirms the end.
  EXPECT_EQ(s.PeekByte(&byte), 0);
  EXPECT_EQ(byte, 0xFF);
  EXPECT_TRUE(s.IsEof());
}

TEST_F(CodecFile, ResetTruncatesAndDiscardDeletes) {
  ASSERT_TRUE(WriteFileBytes(Path(L"t.bin"), "hello"));
  auto* s = new CFileStream(Path(L"t.bin").c_str(), false);
  // Reset on a writable stream empties the file: after it, three bytes written give size 3, not
  // the 5 of "hello".
  EXPECT_EQ(s->Reset(), 0);
  EXPECT_EQ(s->Write("xy", 2), 0);
  EXPECT_EQ(s->WriteByte('z'), 0);
  EXPECT_EQ(s->GetSize(), 3);
  s->Discard();
  EXPECT_FALSE(testsupport::FileExists(Path(L"t.bin")));

  ASSERT_TRUE(WriteFileBytes(Path(L"r.bin"), "keep"));
  CFileStream ro(Path(L"r.bin").c_str(), true);
  EXPECT_EQ(ro.Reset(), 0);  // a read-only stream reopens, usable
  char b[4];
  int32_t count = 0;
  EXPECT_EQ(ro.Read(b, 4, &count), 0);
  EXPECT_EQ(std::string(b, 4), "keep");
}

TEST_F(CodecFile, ZlibBufferDeflatesAndInflates) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "value " + std::to_string(i) + ";";
  {
    QMZZlibBuffer out;
    ASSERT_TRUE(out.OpenOutput(Path(L"z.bin").c_str()));
    // Bytes written before BeginDeflate go to the file unchanged. While deflating, Tell reports
    // -1; after FinishDeflate it gives the file position again.
    EXPECT_TRUE(out.Write(3, "raw"));
    EXPECT_EQ(out.Tell(), 3);
    ASSERT_TRUE(out.BeginDeflate());
    EXPECT_EQ(out.Tell(), -1);
    // Odd 777-byte pieces keep the writes from lining up with round sizes.
    for (size_t at = 0; at < text.size(); at += 777)
      ASSERT_TRUE(out.Write(static_cast<int32_t>(std::min<size_t>(777, text.size() - at)), text.data() + at));
    ASSERT_TRUE(out.FinishDeflate());
    EXPECT_GT(out.Tell(), 3);
    out.Clear();
  }
  std::string file = ReadFileBytes(Path(L"z.bin"));
  ASSERT_EQ(file.substr(0, 3), "raw");
  std::string packed = file.substr(3);
  // uncompress accepting the packed bytes shows they are in zlib's wrapped form; the 16 spare
  // bytes keep it from failing for want of room.
  std::string plain(text.size() + 16, '\0');
  uLongf plainSize = static_cast<uLongf>(plain.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&plain[0]), &plainSize,
                       reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size())),
            Z_OK);
  EXPECT_EQ(plain.substr(0, plainSize), text);

  QMZZlibBuffer in;
  ASSERT_TRUE(in.Inflate(packed.data(), static_cast<int64_t>(packed.size())));
  ASSERT_EQ(in.Total(), static_cast<int64_t>(text.size()));
  std::string back(text.size(), '\0');
  // CopyOut advances: after 1000 bytes, asking for the whole size yields only the rest.
  EXPECT_EQ(in.CopyOut(1000, &back[0]), 1000);
  EXPECT_EQ(in.CopyOut(static_cast<int64_t>(text.size()), &back[1000]), static_cast<int64_t>(text.size()) - 1000);
  EXPECT_EQ(back, text);

  // Cut short or damaged: reported, never taken for the whole stream.
  EXPECT_FALSE(in.Inflate(packed.data(), static_cast<int64_t>(packed.size()) - 1));
  std::string damaged = packed;
  damaged[1] = 0x00;
  EXPECT_FALSE(in.Inflate(damaged.data(), static_cast<int64_t>(damaged.size())));
  // A null input with length 0 succeeds and leaves Total at 0, unlike the short or altered input
  // above.
  EXPECT_TRUE(in.Inflate(nullptr, 0));
  EXPECT_EQ(in.Total(), 0);
}

// At 2500 bytes the text fills more than one chunk, and the lone 'x' at 1500 shows whether chunks
// are joined in order; a zero-length Append is accepted and adds nothing.
TEST(ChunkListTest, AppendsAcrossChunks) {
  ChunkList list;
  std::string text(2500, 'q');
  text[1500] = 'x';
  EXPECT_TRUE(list.Append(static_cast<int32_t>(text.size()), text.data()));
  EXPECT_TRUE(list.Append(0, "ignored"));
  EXPECT_TRUE(list.AppendByte('!'));
  EXPECT_EQ(list.Total(), 2501);
  std::string joined;
  for (size_t i = 0; i < list.ChunkCount(); ++i)
    joined.append(reinterpret_cast<const char*>(list.ChunkData(i)), static_cast<size_t>(list.ChunkLength(i)));
  EXPECT_EQ(joined, text + "!");
}

}  // namespace
