// The out-of-process COM server part of the class layer: class factories
// registered for the life of the process, a lock count that ends the
// process's message loop when the last object or server lock goes, and the
// registry entries that let COM start the program by class name.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <vector>

// Creates one new object of a class; the reference returned belongs to the
// caller of the factory.
typedef HRESULT (*LocalServerCreator)(const CLSID& clsid, REFIID iid, void** object);

class CLocalServerModule {
 public:
  static CLocalServerModule& Instance();

  // Every live object and server lock holds one count; when it drops to 0
  // the message loop of Run ends.
  void Lock();
  void Unlock();

  // Registers a factory for each class (multiple use); false when COM
  // refuses one. The factories are revoked by Run before it returns.
  bool RegisterClassObjects(const std::vector<CLSID>& classes, LocalServerCreator create);
  // Pumps messages until the count drops to 0 after the first object, or no
  // object comes within idleMs.
  void Run(DWORD idleMs);

 private:
  CLocalServerModule() = default;
  LONG count_ = 0;
  bool used_ = false;
  DWORD threadId_ = 0;
  std::vector<DWORD> cookies_;
};

// HKEY_CLASSES_ROOT entries of a local server: <progId>\CLSID and
// CLSID\{clsid} with ProgID and LocalServer32 = commandLine. False when a
// key cannot be written.
bool RegisterLocalServer(const wchar_t* progId, const CLSID& clsid, const wchar_t* commandLine);
// Removes both; keys that are missing are fine.
void UnregisterLocalServer(const wchar_t* progId, const CLSID& clsid);
