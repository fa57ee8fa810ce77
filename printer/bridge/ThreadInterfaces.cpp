/*
 * Holds one COM interface of a bridge object for each calling thread. SetCreated stores the
 * creating thread's proxy and marshals up to kSpares packets into memory streams. ForThisThread
 * looks the caller up in a linked list, refills the packets when the creator calls, and gives a
 * new thread a proxy unmarshalled from one spare packet. ReleaseAll hands back leftover packets
 * and releases every listed interface. All three run under one critical section.
 */
#include "ThreadInterfaces.h"

#include <objbase.h>

#include <new>

namespace bridge {

CThreadInterfaces::CThreadInterfaces() { InitializeCriticalSection(&lock_); }

CThreadInterfaces::~CThreadInterfaces() {
  ReleaseAll();
  DeleteCriticalSection(&lock_);
}

void CThreadInterfaces::SetCreated(IUnknown* created, REFIID iid) {
  if (!created) return;
  EnterCriticalSection(&lock_);
  // New entries go to the head of the list; if allocation fails, the taken-over reference is
  // returned at once, so nothing is leaked.
  Entry* entry = new (std::nothrow) Entry{GetCurrentThreadId(), created, head_};
  if (entry) {
    head_ = entry;
    creator_ = entry->thread;
    created_ = created;
    iid_ = iid;
    TopUp();
  } else {
    created->Release();
  }
  LeaveCriticalSection(&lock_);
}

void CThreadInterfaces::TopUp() {
  // Stops at the first failure with fewer spares; the creator's next call tries again.
  while (spareCount_ < kSpares) {
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return;
    // A normal-marshalled packet can be unmarshalled only once, so each new thread uses up one
    // packet.
    if (FAILED(CoMarshalInterface(stream, iid_, created_, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL))) {
      stream->Release();
      return;
    }
    spares_[spareCount_++] = stream;
  }
}

IUnknown* CThreadInterfaces::ForThisThread() {
  const DWORD thread = GetCurrentThreadId();
  EnterCriticalSection(&lock_);
  IUnknown* found = nullptr;
  bool known = false;
  for (Entry* e = head_; e; e = e->next) {
    if (e->thread == thread) {
      found = e->itf;
      known = true;
      break;
    }
  }
  // Packets are only made on the creator, because marshalling created_ has to happen in its
  // apartment.
  if (known && thread == creator_ && created_) {
    TopUp();
  } else if (!known) {
    if (spareCount_ > 0) {
      IStream* stream = spares_[--spareCount_];
      spares_[spareCount_] = nullptr;
      LARGE_INTEGER start = {};
      void* taken = nullptr;
      if (SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) &&
          SUCCEEDED(CoUnmarshalInterface(stream, iid_, &taken))) {
        found = static_cast<IUnknown*>(taken);
      } else {
        // After a failed unmarshal the stream is rewound and its marshal data released, so the
        // packet's reference still reaches the server; either way the packet is used up.
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        CoReleaseMarshalData(stream);
      }
      stream->Release();
    }
    // Entered also without an interface, so a failed take is not retried on every call.
    Entry* entry = new (std::nothrow) Entry{thread, found, head_};
    if (entry) {
      head_ = entry;
    } else if (found) {
      found->Release();
      found = nullptr;
    }
  }
  LeaveCriticalSection(&lock_);
  return found;
}

void CThreadInterfaces::ReleaseAll() {
  EnterCriticalSection(&lock_);
  // Packets left over: unmarshalled in the creating apartment they merge
  // into its proxy, whose release then returns their references.
  const bool onCreator = GetCurrentThreadId() == creator_;
  for (int i = 0; i < spareCount_; ++i) {
    LARGE_INTEGER start = {};
    spares_[i]->Seek(start, STREAM_SEEK_SET, nullptr);
    void* taken = nullptr;
    if (onCreator && SUCCEEDED(CoUnmarshalInterface(spares_[i], iid_, &taken))) {
      static_cast<IUnknown*>(taken)->Release();
    } else {
      spares_[i]->Seek(start, STREAM_SEEK_SET, nullptr);
      CoReleaseMarshalData(spares_[i]);
    }
    spares_[i]->Release();
    spares_[i] = nullptr;
  }
  spareCount_ = 0;
  while (head_) {
    Entry* e = head_;
    head_ = e->next;
    if (e->itf) e->itf->Release();
    delete e;
  }
  // After this the list and the spares are empty, so any later ForThisThread records a null entry
  // and its calls do nothing.
  created_ = nullptr;
  creator_ = 0;
  LeaveCriticalSection(&lock_);
}

}  // namespace bridge
