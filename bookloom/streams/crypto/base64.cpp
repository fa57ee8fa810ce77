// Base64 of buffers and files over libcrypto's encoder and decoder.
#include <openssl/evp.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "crypto_api.h"
#include "crypto_internal.h"

using crypto_internal::ClearOut;

namespace {

// Files move in pieces of kPiece bytes, and the stack buffers below are sized from it.
constexpr size_t kPiece = 1024;

// Closes whatever file it still holds at scope exit, so every early return closes both files.
struct FileCloser {
  FILE* f;
  ~FileCloser() {
    if (f) fclose(f);
  }
};

// Frees the libcrypto context on every return; ctx is null when allocation failed, which callers
// check. The decoder uses it too.
struct EncodeContext {
  EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
  ~EncodeContext() { EVP_ENCODE_CTX_free(ctx); }
};

// Text length of the encoding of `length` bytes without line breaks.
int64_t PlainLength(int64_t length) { return (length + 2) / 3 * 4; }

// Zero bytes count as written without calling fwrite.
bool WriteAll(FILE* f, const void* data, size_t n) { return n == 0 || fwrite(data, 1, n, f) == n; }

}  // namespace

int CryptoBase64Encode(const uint8_t* data, int32_t length, int lineBreaks, char** out,
                       int32_t* outLength) {
  ClearOut(out, outLength);
  if (!data || length <= 0 || !out || !outLength) return CRYPTO_E_ARG;
  // Four characters per started group of three bytes, plus the terminator: 5 bytes give 8
  // characters and capacity 9, or 10 with breaks for the trailing line feed.
  int64_t plain = PlainLength(length) + 1;
  // With breaks every 64 characters gain a line feed, and the last partial
  // line one more.
  int64_t capacity = lineBreaks ? plain + plain / 64 + 1 : plain;
  if (capacity > INT32_MAX) return CRYPTO_E_ARG;
  char* text = static_cast<char*>(malloc(static_cast<size_t>(capacity)));
  if (!text) return CRYPTO_E_MEMORY;
  unsigned char* u = reinterpret_cast<unsigned char*>(text);
  int written = 0;
  if (!lineBreaks) {
    // EVP_EncodeBlock writes a single padded line and returns its length without the terminator.
    written = EVP_EncodeBlock(u, data, length);
  } else {
    EncodeContext e;
    int part = 0, last = 0;
    if (!e.ctx) {
      free(text);
      return CRYPTO_E_MEMORY;
    }
    EVP_EncodeInit(e.ctx);
    if (EVP_EncodeUpdate(e.ctx, u, &part, data, length) != 1) {
      free(text);
      return CRYPTO_E_FAIL;
    }
    // EVP_EncodeFinal writes the last partial line, with its line feed, right after the part
    // already encoded.
    EVP_EncodeFinal(e.ctx, u + part, &last);
    written = part + last;
  }
  // The terminator fits in the byte reserved by the +1 above.
  text[written] = 0;
  *out = text;
  *outLength = written;
  return CRYPTO_OK;
}

int CryptoBase64Decode(const char* text, int32_t length, int flag, uint8_t** out,
                       int32_t* outLength) {
  ClearOut(out, outLength);
  if (!text || length <= 0 || !out || !outLength) return CRYPTO_E_ARG;
  // At most three bytes per four characters, with a partial group rounded up: 10 characters give
  // room for 9 bytes.
  size_t capacity = (static_cast<size_t>(length) + 3) / 4 * 3;
  uint8_t* bytes = static_cast<uint8_t*>(malloc(capacity));
  if (!bytes) return CRYPTO_E_MEMORY;
  EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
  if (!ctx) {
    free(bytes);
    return CRYPTO_E_MEMORY;
  }
  int part = 0, last = 0;
  EVP_DecodeInit(ctx);
  bool ok = EVP_DecodeUpdate(ctx, bytes, &part, reinterpret_cast<const unsigned char*>(text), length) >= 0 &&
            EVP_DecodeFinal(ctx, bytes + part, &last) == 1;
  EVP_ENCODE_CTX_free(ctx);
  if (!ok) {
    free(bytes);
    return CRYPTO_E_KEY;
  }
  *out = bytes;
  *outLength = part + last;
  return CRYPTO_OK;
}

int CryptoBase64EncodeFile(const char* inputPath, int lineBreaks, const char* outputPath) {
  if (!inputPath || !outputPath) return CRYPTO_E_FILE;
  FileCloser in{fopen(inputPath, "rb")};
  if (!in.f) return CRYPTO_E_FILE;
  FileCloser output{fopen(outputPath, "wb")};
  if (!output.f) return CRYPTO_E_FILE;
  EncodeContext e;
  if (!e.ctx) return CRYPTO_E_MEMORY;
  EVP_EncodeInit(e.ctx);
  // Without breaks the text is one line, so bytes are encoded in groups of
  // three and the remainder carried to the next piece: padding only at the
  // end.
  uint8_t piece[kPiece + 2];
  size_t carried = 0;
  unsigned char text[(kPiece + 2) / 3 * 4 + (kPiece + 2) / 48 + 80];
  for (;;) {
    size_t got = fread(piece + carried, 1, kPiece, in.f);
    // A short read with the error flag set is a read error; without it, the end of the file.
    if (got < kPiece && ferror(in.f)) return CRYPTO_E_CHECK;
    int written = 0;
    if (lineBreaks) {
      if (got > 0 && EVP_EncodeUpdate(e.ctx, text, &written, piece, static_cast<int>(got)) != 1)
        return CRYPTO_E_FAIL;
    } else {
      size_t available = carried + got;
      // Only whole groups of three are encoded until the last piece: a first piece of 1024 bytes
      // encodes 1023 and carries 1, the next has 1025, encodes 1023 and carries 2.
      size_t whole = got < kPiece ? available : available / 3 * 3;
      written = EVP_EncodeBlock(text, piece, static_cast<int>(whole));
      carried = available - whole;
      memmove(piece, piece + whole, carried);
    }
    if (!WriteAll(output.f, text, static_cast<size_t>(written))) return CRYPTO_E_FAIL;
    // A short piece is the last one, and its bytes, carried ones included, have already been
    // written.
    if (got < kPiece) break;
  }
  if (lineBreaks) {
    int written = 0;
    EVP_EncodeFinal(e.ctx, text, &written);
    if (!WriteAll(output.f, text, static_cast<size_t>(written))) return CRYPTO_E_FAIL;
  }
  FILE* f = output.f;
  output.f = nullptr;
  // The file is taken from the closer so that the close's own result counts: fclose writes out
  // buffered data and can fail.
  return fclose(f) == 0 ? CRYPTO_OK : CRYPTO_E_FAIL;
}

int CryptoBase64DecodeFile(const char* inputPath, int flag, const char* outputPath) {
  if (!inputPath || !outputPath) return CRYPTO_E_FILE;
  FileCloser in{fopen(inputPath, "rb")};
  if (!in.f) return CRYPTO_E_FILE;
  FileCloser output{fopen(outputPath, "wb")};
  if (!output.f) return CRYPTO_E_FILE;
  EncodeContext e;
  if (!e.ctx) return CRYPTO_E_MEMORY;
  EVP_DecodeInit(e.ctx);
  unsigned char piece[kPiece];
  // The decoder may hold back up to 63 characters from the piece before.
  uint8_t bytes[(kPiece + 64) / 4 * 3];
  for (;;) {
    size_t got = fread(piece, 1, kPiece, in.f);
    if (got < kPiece && ferror(in.f)) return CRYPTO_E_CHECK;
    int written = 0;
    if (got > 0 && EVP_DecodeUpdate(e.ctx, bytes, &written, piece, static_cast<int>(got)) < 0)
      return CRYPTO_E_FAIL;
    if (!WriteAll(output.f, bytes, static_cast<size_t>(written))) return CRYPTO_E_FAIL;
    // The short piece is the last; a read error has already returned above.
    if (got < kPiece) break;
  }
  int written = 0;
  // EVP_DecodeFinal returns 1 only when the held-back text ends cleanly; anything else gives 6.
  if (EVP_DecodeFinal(e.ctx, bytes, &written) != 1) return CRYPTO_E_FAIL;
  if (!WriteAll(output.f, bytes, static_cast<size_t>(written))) return CRYPTO_E_FAIL;
  FILE* f = output.f;
  output.f = nullptr;
  return fclose(f) == 0 ? CRYPTO_OK : CRYPTO_E_FAIL;
}
