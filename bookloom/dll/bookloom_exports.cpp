// Bookloom.dll's five exports (names in Bookloom.def): thin wrappers over
// the engine, so no exception ever reaches the host.
#include <windows.h>

#include <new>

#include "book.h"
#include "library_state.h"

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) SetLibraryModule(instance);
  return TRUE;
}

bool BL_Initialize(const wchar_t* folder) {
  try {
    return StartLibrary(folder);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool BL_Destroy() {
  StopLibrary();
  return true;
}

IBLBook* BL_CreateFile(const wchar_t* epubPath, const wchar_t* tempFolder) {
  try {
    CBLBook* book = new CBLBook(epubPath, tempFolder);
    if (book->idCounter) return book;
    delete book;
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

bool BL_DeleteFile(IBLBook* book) {
  if (book) book->DeletingDestructor();
  return true;
}

// Exported as BL_CreateRawPageProvider (Bookloom.def); the engine's own
// function of that name has C++ linkage.
IBLRawPageProvider* BookloomCreateRawPageProvider(IBLBook* book) {
  try {
    return BL_CreateRawPageProvider(book);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // extern "C"
