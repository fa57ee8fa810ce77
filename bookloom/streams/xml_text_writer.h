// CXmlTextWriter: writes UTF-8 XML text through a codec stream, and the
// codec's UTF-16 to 8-bit conversion.
//
// Start tags stay open until the first text, child or end tag, so an empty
// element comes out as "<e></e>", never self-closed. Text is escaped: the
// characters " & ' < > become entities. Output is gathered in memory and
// handed to the stream in large pieces; EndDocument and destruction pass
// the rest on.
#pragma once

#include <cstdint>
#include <string>

#include "codec_file_stream.h"

// The writer interface, in slot order after the destructor.
class IXmlTextWriter {
 public:
  virtual ~IXmlTextWriter() = default;
  virtual void StartDocument() = 0;  // truncates the stream, writes the declaration
  virtual void EndDocument() = 0;
  virtual void StartElement(const wchar_t* name) = 0;
  virtual void EndElement(const wchar_t* name) = 0;
  virtual void StartAttribute(const wchar_t* name) = 0;
  virtual void EndAttribute() = 0;
  virtual void WriteDouble(double value) = 0;
  virtual void WriteInt(int32_t value) = 0;
  virtual void WriteBool(uint8_t value) = 0;
  virtual void WriteText8(const char* text, int length) = 0;      // length -1: to the zero byte
  virtual void WriteText16(const wchar_t* text, int length) = 0;  // code units, -1: to the zero
};

class CXmlTextWriter final : public IXmlTextWriter {
 public:
  // `stream` is not owned and may be null (then nothing is written).
  explicit CXmlTextWriter(ICodecStream* stream);
  ~CXmlTextWriter() override;
  CXmlTextWriter(const CXmlTextWriter&) = delete;
  CXmlTextWriter& operator=(const CXmlTextWriter&) = delete;

  void StartDocument() override;
  void EndDocument() override;
  void StartElement(const wchar_t* name) override;
  void EndElement(const wchar_t* name) override;
  void StartAttribute(const wchar_t* name) override;
  void EndAttribute() override;
  void WriteDouble(double value) override;
  void WriteInt(int32_t value) override;
  void WriteBool(uint8_t value) override;
  void WriteText8(const char* text, int length) override;
  void WriteText16(const wchar_t* text, int length) override;

 private:
  void WriteRawBytes(int length, const char* text);
  void WriteAscii(const char* text, size_t count);  // escaped
  // Room for `count` more bytes at the end of the pending output.
  char* Reserve(size_t count);
  void Commit(char* end) { used_ = static_cast<size_t>(end - pending_.data()); }
  void Put(const char* bytes, size_t count);
  void PutUtf8(const wchar_t* text, size_t count, bool escape);
  void CloseStartTag();
  void Drain();

  ICodecStream* stream_;
  bool inAttribute_ = false;
  bool startTagOpen_ = false;
  std::string pending_;
  size_t used_ = 0;
};

// The text of a double as the writer gives it: fixed notation with six
// decimals, then trailing "0" and "." removed ("1.5", "100", "0"), whatever
// the C locale and however large the value. Writes at most
// kQMZDoubleTextSize bytes (no terminator) and returns the length.
constexpr size_t kQMZDoubleTextSize = 330;
size_t FormatQMZDouble(double value, char* out);
inline std::string FormatQMZDouble(double value) {
  char buffer[kQMZDoubleTextSize];
  return std::string(buffer, FormatQMZDouble(value, buffer));
}

// UTF-16 text (length in code units, -1: to the zero) to UTF-8 (`utf8`) or
// the system ANSI code page. Null for null text, an empty result or a failed
// conversion; otherwise a new zero-terminated array the caller frees with
// delete[].
char* WideToMultiByteNew(const wchar_t* text, bool utf8, int length);

// The number of bytes the writer produces for `count` UTF-16 code units:
// UTF-8, with the five entities when `escape`.
size_t XmlTextSize(const wchar_t* text, size_t count, bool escape);

// Appends the UTF-8 form of `count` UTF-16 code units; a lone surrogate
// becomes U+FFFD.
void AppendUtf8(std::string* out, const wchar_t* text, size_t count);
