// The main window's button menus and their commands (the handlers are
// members of CZelvoTavikDlg, in MainWndCommands.cpp).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A button's menu opens this far below the button's top edge.
constexpr int kMenuOffsetY = 22;

// The product web page (F1 and command 32807).
constexpr wchar_t kWebPageAddress[] = L"http://www.zelvotavik.com/index.html?product=Tavik&version=5.0.0";
// Recipient of the support mail.
constexpr char kSupportName[] = "TavikSupport";
constexpr char kSupportAddress[] = "smtp:support@zelvotavik.com";

// The pieces of one converter input-mask text for the batch-settings
// dialog: split at blanks and ';', in order, up to the piece "*.mht" (it and
// the rest of the text are left out). The text is taken whole, whatever its
// length.
void AppendMaskPieces(const char* text, std::vector<std::wstring>& masks);

// The update command behind 32809 (RunUpdateCommand unless a test put its
// own in); null restores it.
typedef bool (*UpdateCommandFunction)();
void TavikSetUpdateCommand(UpdateCommandFunction function);
