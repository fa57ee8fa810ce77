/*
 * Holds the resource module in one process-wide variable; while it is null, lookups fall back to
 * the executable's own module.
 */
#include "ResourceHandle.h"

namespace {
HINSTANCE g_resourceHandle = nullptr;
}

HINSTANCE TavikGetResourceHandle() {
  return g_resourceHandle ? g_resourceHandle : GetModuleHandleW(nullptr);
}

void TavikSetResourceHandle(HINSTANCE module) { g_resourceHandle = module; }
