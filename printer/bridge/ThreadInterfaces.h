// The interface of one bridge object for each calling thread.
//
// The creating thread enters the proxy it created. Any other thread gets a
// proxy of its own on its first call, by unmarshalling one of a few packets
// that the creating thread marshals ahead (kSpares of them, topped up on
// each of its own calls). A thread that finds no packet, or has no COM, gets
// no interface and its calls do nothing. Every proxy goes when the object
// goes; packets left over are taken back on the creating thread, so every
// reference reaches the server again and it can end after its last client.
//
// Packets rather than the global interface table: the table keeps a
// table-strong packet of the proxy, and releasing such a packet of another
// process's object does not reach that process on every COM implementation,
// which leaves the server running. The list is guarded: the driver may call
// from several threads at once.
#pragma once

#include <windows.h>
#include <objidl.h>

namespace bridge {

class CThreadInterfaces {
 public:
  static constexpr int kSpares = 4;

  CThreadInterfaces();
  ~CThreadInterfaces();
  CThreadInterfaces(const CThreadInterfaces&) = delete;
  CThreadInterfaces& operator=(const CThreadInterfaces&) = delete;

  // Takes over `created` (one reference) for the calling thread.
  void SetCreated(IUnknown* created, REFIID iid);
  // The calling thread's interface (not AddRef'd), or null.
  IUnknown* ForThisThread();
  // Releases every proxy and every packet.
  void ReleaseAll();

 private:
  struct Entry {
    DWORD thread;
    IUnknown* itf;
    Entry* next;
  };

  void TopUp();  // on the creating thread, inside the lock

  CRITICAL_SECTION lock_;
  Entry* head_ = nullptr;
  DWORD creator_ = 0;
  IUnknown* created_ = nullptr;
  IID iid_ = {};
  IStream* spares_[kSpares] = {};
  int spareCount_ = 0;
};

// Typed access: the interface of this thread as I.
template <class I>
I* ThreadInterface(CThreadInterfaces& list) {
  return static_cast<I*>(list.ForThisThread());
}

}  // namespace bridge
