// The module that resources (strings, dialogs, menus, images) are looked up
// in. The workbench points it at its resource library at start; until then it
// is the program itself.
#pragma once

#include <windows.h>

HINSTANCE TavikGetResourceHandle();
void TavikSetResourceHandle(HINSTANCE module);
