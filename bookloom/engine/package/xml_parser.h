// CBLXMLParser: base of the readers of a book's XML documents. It feeds an
// entry stream to the XML parser (UTF-16 build, no namespace processing) in
// 1024-byte reads and dispatches element starts, ends and character data to
// the subclass while the stop flag is clear.
//
// The parser is never told that the document ended: a document cut off
// after its last complete tag parses without error. Input the XML parser
// held back while streaming is still parsed at the end of the stream. Text after the stop
// flag is still checked, so a syntax error anywhere fails the parse. No
// document type or external entity is ever loaded, and the XML parser's
// protection against entity amplification stays on.
//
// Results of Parse: 0; 5 no stream; 8 no read buffer or XML parser; 7222 the
// stream cannot be opened for reading; 7223 a read error (also input that
// ended damaged); 7224 an XML syntax error.
#pragma once

#include <expat.h>

#include <cstdint>
#include <memory>

#include "qor_stream.h"

enum BLXMLResult : int {
  BL_E_DOC_ARGS = 7206,
  BL_E_DOC_OPEN = 7209,
  BL_E_DOC_PARSE = 7213,
  BL_E_NO_SPINE = 7219,
  BL_E_XML_OPEN = 7222,
  BL_E_XML_READ = 7223,
  BL_E_XML_SYNTAX = 7224,
};

class CBLXMLParser {
 public:
  static constexpr int kReadSize = 1024;

  virtual void DeletingDestructor() = 0;                                     // 0
  virtual int StartElement(const wchar_t* name, const wchar_t** attributes);  // 1
  virtual int EndElement(const wchar_t* name);                               // 2
  virtual int CharacterData(const wchar_t* text, int length);                // 3
  virtual bool IgnoresCase();                                                // 4

  int Parse(IQorStream* stream);
  // Clears the stop flag and creates or resets the XML parser; 8 when it
  // cannot be created.
  int ResetParser();

  // Value of the first attribute named `name` (under the case rule), or null.
  const wchar_t* GetAttribute(const wchar_t** attributes, const wchar_t* name);
  bool NameEquals(const wchar_t* a, const wchar_t* b);
  // True when `name` is `local` or ends with ":" + `local`.
  bool LocalNameIs(const wchar_t* name, const wchar_t* local);
  // True when `name` is `prefix` + ":" + rest; *rest is then the part after
  // the colon, otherwise the whole name.
  bool StripPrefix(const wchar_t* prefix, const wchar_t* name, const wchar_t** rest);

  void SetStop() { stop_ = true; }
  bool Stopped() const { return stop_; }

 protected:
  CBLXMLParser() = default;
  ~CBLXMLParser();
  CBLXMLParser(const CBLXMLParser&) = delete;
  CBLXMLParser& operator=(const CBLXMLParser&) = delete;

 private:
  static void XMLCALL OnStart(void* self, const XML_Char* name, const XML_Char** attributes);
  static void XMLCALL OnEnd(void* self, const XML_Char* name);
  static void XMLCALL OnText(void* self, const XML_Char* text, int length);
  // Runs one handler; an exception (memory) must not unwind through expat's C
  // frames, so it stops the parse and Parse reports 8.
  template <typename Handler>
  static void Guarded(void* self, Handler handler);
  // Parses what the XML parser still holds once the stream has ended.
  int ParseHeldInput();
  // The result of a failed XML parse call: 8 or 7224.
  int ParseFailure() const;

  XML_Parser parser_ = nullptr;
  uint8_t* buffer_ = nullptr;
  bool stop_ = false;
  bool outOfMemory_ = false;
};

struct BLXMLParserDeleter {
  void operator()(CBLXMLParser* p) const {
    if (p) p->DeletingDestructor();
  }
};
template <class T>
using BLXMLParserPtr = std::unique_ptr<T, BLXMLParserDeleter>;
