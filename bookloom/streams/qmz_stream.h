// CQorQMZStream (type 4): XML text in, compact binary XML out, through the
// codec and a definition file, by way of two temporary files.
//
// Opened with mode 1 it decodes the whole inner stream at its first fill
// and serves the XML text from memory (an empty inner stream is at its end
// at once). Opened with mode 2 it keeps the whole written text, so the
// writer can rewind and seek in it; each flush (Flush, Close, destruction)
// encodes the text written since the previous flush and replaces the inner
// stream's content with its compact form. Decoding failures give 6008,
// encoding failures (a document that does not fit the definition) 6007.
// Append (mode 3) is refused with 6009: a flush replaces the inner stream.
//
// Temporary files are named <folder>~~QMZ<number>src and ...des, created
// exclusively (a name another conversion holds is passed over) and removed
// after each conversion, on success and failure alike.
#pragma once

#include <cstdint>

#include "qmz_codec.h"
#include "stream_decorator.h"
#include "wide_string.h"

class CQorQMZStream final : public CQorStreamDecorator {
 public:
  // Takes `inner` over. `temporaryFolder` empty: the system's temporary
  // folder; a folder without a trailing separator gets one. Throws
  // std::runtime_error for null or empty arguments, or when the definition
  // cannot be read (the inner stream is then destroyed).
  CQorQMZStream(IQorStream* inner, const wchar_t* definitionPath, const wchar_t* temporaryFolder);
  ~CQorQMZStream();

  void DeletingDestructor() override { delete this; }
  int Open(int mode) override;
  int GetType() override { return QOR_TYPE_QMZ; }
  IQorStream* Clone() override;

  int ResetBuffers() override;
  int FillReadBuffer() override;
  int FlushWriteBuffer(bool final) override;
  bool KeepsWholeOutput() override { return true; }
  bool AcceptsWritesAfterFlush() override { return true; }

 private:
  // Reserves a fresh pair of temporary names; false when none can be made.
  bool ReserveTemporaryFiles(CWideString* source, CWideString* destination);
  int Decode();
  int Encode();

  CWideString definitionPath_;
  CWideString temporaryFolder_;
  QMZFilter* filter_ = nullptr;
  uint8_t* decoded_ = nullptr;
  int64_t decodedSize_ = 0;
};

#ifdef TAVIK_TEST_HOOKS
// Called with both temporary paths just before the codec runs (null: none).
void SetQMZStreamCodecHookForTest(void (*hook)(const wchar_t* source, const wchar_t* destination));
#endif
