#include "qmz_stream.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <stdexcept>

#include "HandleOwners.h"
#include "file_stream.h"
#include "stream_utils.h"

namespace {

constexpr int kNameAttempts = 10000;

#ifdef TAVIK_TEST_HOOKS
void (*g_codecHook)(const wchar_t*, const wchar_t*) = nullptr;
#endif

[[noreturn]] void Refuse(const char* why) {
  throw std::runtime_error(std::string("CQorQMZStream -- Cannot Decorate Stream - ") + why);
}

// Temporary-file numbers: a per-process sequence, so that conversions of one
// process never draw the same number and those of two processes seldom do
// (exclusive creation settles the rest).
uint32_t NextNumber() {
  static std::atomic<uint32_t> state{[] {
    uint32_t seed = GetCurrentProcessId() * 2654435761u ^ static_cast<uint32_t>(GetTickCount64());
#ifdef TAVIK_TEST_HOOKS
    // Tests make two processes draw the same numbers.
    if (const char* fixed = std::getenv("TAVIK_QMZ_TEMP_SEED")) seed = static_cast<uint32_t>(std::strtoul(fixed, nullptr, 10));
#endif
    return seed;
  }()};
  uint32_t x = state.fetch_add(1) * 2654435761u;
  x ^= x >> 15;
  return x % 1000000u;
}

// Creates `path` if it does not exist yet: 1 made, 0 taken, -1 failed.
int CreateExclusively(const wchar_t* path) {
  CFileHandle h(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (h.Get() != INVALID_HANDLE_VALUE) return 1;
  DWORD e = GetLastError();
  return (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) ? 0 : -1;
}

// Removes both temporary files; the destination first, so that the pair's
// number stays held (by the source) until the last moment.
struct TemporaryPair {
  CWideString source;
  CWideString destination;
  bool held = false;
  ~TemporaryPair() {
    if (!held) return;
    DeleteFileW(destination);
    DeleteFileW(source);
  }
};

void RunHook(const TemporaryPair& pair) {
#ifdef TAVIK_TEST_HOOKS
  if (g_codecHook) g_codecHook(pair.source, pair.destination);
#else
  (void)pair;
#endif
}

}  // namespace

#ifdef TAVIK_TEST_HOOKS
void SetQMZStreamCodecHookForTest(void (*hook)(const wchar_t*, const wchar_t*)) {
  g_codecHook = hook;
}
#endif

CQorQMZStream::CQorQMZStream(IQorStream* inner, const wchar_t* definitionPath, const wchar_t* temporaryFolder)
    : CQorStreamDecorator(inner) {
  if (!definitionPath || !temporaryFolder) Refuse("Arguments Error!");
  definitionPath_ = definitionPath;
  temporaryFolder_ = temporaryFolder;
  if (temporaryFolder_.IsEmpty()) {
    wchar_t system[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, system);
    if (n > 0 && n <= MAX_PATH) temporaryFolder_ = system;
  }
  if (temporaryFolder_.IsEmpty() || definitionPath_.IsEmpty()) Refuse("Argument path is empty!");
  wchar_t last = temporaryFolder_.GetText()[temporaryFolder_.GetLength() - 1];
  // The names are made by plain concatenation: they belong inside the folder.
  if (last != L'\\' && last != L'/') temporaryFolder_.Append(L"\\");
  filter_ = CreateQMZFilter(definitionPath_);
  if (!filter_) Refuse("Init filter error!");
  ResetBuffers();
}

CQorQMZStream::~CQorQMZStream() {
  Close();
  ResetBuffers();
  FreeQMZFilter(filter_);
}

int CQorQMZStream::Open(int mode) {
  // Appending would leave the old compact form for the flush to replace.
  if (mode == QOR_MODE_APPEND) {
    Close();
    return QOR_E_BADMODE;
  }
  return CQorStreamDecorator::Open(mode);
}

IQorStream* CQorQMZStream::Clone() {
  IQorStream* innerClone = inner_ ? inner_->Clone() : nullptr;
  if (!innerClone) return nullptr;
  try {
    auto* clone = new (std::nothrow) CQorQMZStream(innerClone, definitionPath_, temporaryFolder_);
    if (!clone) innerClone->DeletingDestructor();
    return clone;
  } catch (...) {
    return nullptr;  // the failed construction destroyed the inner clone
  }
}

int CQorQMZStream::ResetBuffers() {
  delete[] decoded_;
  decoded_ = nullptr;
  decodedSize_ = 0;
  return CQorStreamDecorator::ResetBuffers();
}

bool CQorQMZStream::ReserveTemporaryFiles(CWideString* source, CWideString* destination) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    CWideString number;
    number.Format(L"%u", NextNumber());
    CWideString src = temporaryFolder_, des = temporaryFolder_;
    src.Append(L"~~QMZ");
    src.Append(number);
    src.Append(L"src");
    des.Append(L"~~QMZ");
    des.Append(number);
    des.Append(L"des");
    int made = CreateExclusively(src);
    if (made < 0) return false;
    if (made == 0) continue;
    made = CreateExclusively(des);
    if (made == 1) {
      *source = src;
      *destination = des;
      return true;
    }
    DeleteFileW(src);
    if (made < 0) return false;
  }
  return false;
}

int CQorQMZStream::Decode() {
  TemporaryPair pair;
  if (!ReserveTemporaryFiles(&pair.source, &pair.destination)) return QOR_E_OPENFILE;
  pair.held = true;
  {
    CQorFileStream source(pair.source, false);
    int r = source.Open(QOR_MODE_CREATE);
    if (r == QOR_OK) r = CopyStream(&source, inner_);
    int64_t copied = source.GetSize();
    source.Close();
    if (r != QOR_OK) return r;
    if (copied <= 0) return QOR_OK;  // nothing to decode: the stream is at its end
  }
  RunHook(pair);
  bool decoded = false;
  try {
    decoded = DecodeQMZFile(filter_, pair.source, pair.destination);
  } catch (const std::runtime_error&) {
    decoded = false;  // the codec could not open one of its files
  }
  if (!decoded) return QOR_E_INPUT;
  CQorFileStream destination(pair.destination, false);
  uint8_t* bytes = nullptr;
  int64_t size = 0;
  int r = destination.Open(QOR_MODE_READ);
  if (r == QOR_OK) r = ReadStreamToBuffer(&destination, &bytes, &size);
  destination.Close();
  if (r != QOR_OK || size <= 0) {
    delete[] bytes;
    return QOR_E_INPUT;
  }
  decoded_ = bytes;
  decodedSize_ = size;
  return QOR_OK;
}

int CQorQMZStream::FillReadBuffer() {
  if (!inputFinished_ && !decoded_) {
    int r;
    try {
      r = Decode();
    } catch (const std::bad_alloc&) {
      r = QOR_E_NOMEMORY;
    }
    inputFinished_ = true;
    wholeOutputHeld_ = true;
    if (r != QOR_OK) {
      inputError_ = QOR_E_INPUT;  // readers of the whole stream learn it failed
      return r;
    }
  }
  if (decoded_ && chunk_ != decoded_) {
    chunk_ = cursor_ = decoded_;
    dataEnd_ = chunkEnd_ = decoded_ + decodedSize_;
    position_ = 0;
    size_ = decodedSize_;
  }
  return QOR_OK;
}

int CQorQMZStream::Encode() {
  TemporaryPair pair;
  if (!ReserveTemporaryFiles(&pair.source, &pair.destination)) return QOR_E_OPENFILE;
  pair.held = true;
  {
    CQorFileStream source(pair.source, false);
    int r = source.Open(QOR_MODE_CREATE);
    if (r != QOR_OK) return r;
    size_t count = static_cast<size_t>((size_ - 1) / kChunkSize + 1);
    if (chunkList_.size() != count) return QOR_E_FAIL;
    for (size_t i = 0; i < count && r == QOR_OK; ++i) {
      int64_t length = i + 1 < count ? kChunkSize : size_ - static_cast<int64_t>(count - 1) * kChunkSize;
      r = source.Write(chunkList_[i], length);
    }
    int closed = source.Close();
    if (r == QOR_OK) r = closed;
    if (r != QOR_OK) return r;
  }
  RunHook(pair);
  bool encoded = false;
  try {
    encoded = EncodeQMZFile(pair.source, filter_, pair.destination);
  } catch (const std::runtime_error&) {
    encoded = false;  // the codec could not open one of its files
  }
  if (!encoded) return QOR_E_OUTPUT;
  CQorFileStream destination(pair.destination, false);
  int r = destination.Open(QOR_MODE_READ);
  if (r == QOR_OK) r = inner_->Truncate();
  if (r == QOR_OK) r = CopyStream(inner_, &destination);
  destination.Close();
  if (r != QOR_OK) return r;
  writePending_ = false;
  return QOR_OK;
}

int CQorQMZStream::FlushWriteBuffer(bool final) {
  int r;
  if (size_ > 0) {
    try {
      r = Encode();
    } catch (const std::bad_alloc&) {
      r = QOR_E_NOMEMORY;
    }
  } else {
    r = inner_->Truncate();
    if (r == QOR_OK) r = inner_->Flush();
  }
  // The inner stream now holds the compact form of the text written since
  // the previous flush; the text leaves memory.
  ResetBuffers();
  return r;
}
