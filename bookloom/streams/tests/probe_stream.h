// A stream for tests: forwards to a memory stream over its own bytes and
// lets a test cap each read, fail the N-th read or write, count reads and
// see when it is destroyed.
#pragma once

#include <string>

#include "memory_stream.h"

class CProbeStream final : public IQorStream {
 public:
  struct Probe {
    int reads = 0;
    int writes = 0;
    bool destroyed = false;
    int failReadAt = 0;   // 1-based; 0 never
    int failWriteAt = 0;
    int64_t readCap = 0;  // most bytes per read; 0 no cap
    int64_t fakeSize = -2;  // GetSize answer when not -2
  };

  CProbeStream(std::string bytes, Probe* probe, int64_t capacity = -1)
      : bytes_(std::move(bytes)), probe_(probe) {
    if (capacity > static_cast<int64_t>(bytes_.size())) bytes_.resize(static_cast<size_t>(capacity));
    inner_ = new CQorMemoryStream(&bytes_[0], static_cast<int64_t>(bytes_.size()),
                                  capacity < 0 ? static_cast<int64_t>(bytes_.size()) : 0);
  }
  ~CProbeStream() {
    inner_->DeletingDestructor();
    if (probe_) probe_->destroyed = true;
  }

  void DeletingDestructor() override { delete this; }
  int Open(int mode) override { return inner_->Open(mode); }
  int Close() override { return inner_->Close(); }
  bool IsOpen() override { return inner_->IsOpen(); }
  int Truncate() override { return inner_->Truncate(); }
  void Discard() override { delete this; }
  int64_t GetSize() override { return probe_->fakeSize != -2 ? probe_->fakeSize : inner_->GetSize(); }
  bool IsEof() override { return inner_->IsEof(); }
  int GetType() override { return QOR_TYPE_MEMORY; }
  int PeekByte(int* value) override { return inner_->PeekByte(value); }
  int Read(void* buffer, int64_t count, int64_t* countRead) override {
    ++probe_->reads;
    if (probe_->failReadAt == probe_->reads) return 1;
    if (probe_->readCap > 0 && count > probe_->readCap) count = probe_->readCap;
    return inner_->Read(buffer, count, countRead);
  }
  int Write(const void* buffer, int64_t count) override {
    ++probe_->writes;
    if (probe_->failWriteAt == probe_->writes) return 1;
    return inner_->Write(buffer, count);
  }
  int Flush() override { return inner_->Flush(); }
  int64_t Tell() override { return inner_->Tell(); }
  int Seek(int64_t offset, int origin) override { return inner_->Seek(offset, origin); }
  bool SupportsRandomAccess() override { return true; }
  IQorStream* Clone() override { return nullptr; }
  int GetAccess() override { return inner_->GetAccess(); }
  int SetAccess(int kind) override { return inner_->SetAccess(kind); }

  // The bytes written so far (from the start of the buffer).
  std::string Written() { return bytes_.substr(0, static_cast<size_t>(inner_->GetSize())); }

 private:
  std::string bytes_;
  Probe* probe_;
  IQorStream* inner_;
};
