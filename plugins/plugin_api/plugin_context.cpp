/*
 * Creates and frees the plug-in handle and holds the helpers both plug-ins use for its text fields
 * and string resources. CreateContext value-initializes the record, so every text field starts
 * empty and every pointer null before the paper size and the five arguments are stored.
 */
#include "plugin_context.h"

#include <cstring>
#include <new>

namespace plugin {

CInputPlugInContext* CreateContext(int32_t inputKind, void* params, PlugInHostCallback host,
                                   InputReadCallback read, void* readContext,
                                   PlugInMessageCallback message) {
  // The empty parentheses zero the whole record. The estimate and the texts are therefore null and
  // empty until the host sets them.
  auto* c = new (std::nothrow) CInputPlugInContext();
  if (!c) return nullptr;
  c->paperWidth = 210.0f;
  c->paperHeight = 297.0f;
  c->inputKind = inputKind;
  c->parameters = params;
  c->hostCallback = host;
  c->readCallback = read;
  c->readContext = readContext;
  c->messageCallback = message;
  return c;
}

void FreeContext(CInputPlugInContext* context) { delete context; }

void CopyText(char (&field)[kTextBufferSize], const char* text) {
  // strnlen stops at 259 bytes, so field[n] is always within the 260 bytes, even for an
  // unterminated text.
  size_t n = text ? strnlen(text, kTextBufferSize - 1) : 0;
  if (n) memcpy(field, text, n);
  field[n] = '\0';
}

void LoadIdentification(HMODULE module, unsigned id, char* buffer) {
  if (!buffer) return;
  // Cleared first, so a missing entry or a failed lookup leaves the empty string.
  buffer[0] = '\0';
  LoadStringA(module, id, buffer, kTextBufferSize);
}

HMODULE ThisModule() {
  HMODULE m = nullptr;
  // The address of this function finds the module that contains it. The unchanged reference count
  // means the handle needs no matching free.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &m);
  return m;
}

}  // namespace plugin
