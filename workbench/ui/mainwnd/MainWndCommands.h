// The main window's button menus and their commands (the handlers are
// members of CZelvoTavikDlg, in MainWndCommands.cpp).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Menus of the resource library by button.
constexpr UINT kMenuJobs = 248;      // button 1003
constexpr UINT kMenuSettings = 249;  // button 1004
constexpr UINT kMenuHelp = 293;      // button 1005
// A button's menu opens this far below the button's top edge.
constexpr int kMenuOffsetY = 22;

// Commands.
constexpr UINT kCmdOpenJob = 32778;
constexpr UINT kCmdSaveJob = 32779;
constexpr UINT kCmdTemplates = 32781;
constexpr UINT kCmdResetFont = 32787;
constexpr UINT kCmdUnused1 = 32788;
constexpr UINT kCmdOutputFlag = 32789;
constexpr UINT kCmdUnused2 = 32790;
constexpr UINT kCmdBatchSettings = 32791;
constexpr UINT kCmdAbout = 32808;
constexpr UINT kCmdUpdate = 32809;
constexpr UINT kCmdSupportMail = 32829;
constexpr UINT kCmdOfficeAddin = 32831;
constexpr UINT kCmdChinese = 32835;
constexpr UINT kCmdEnglish = 32836;

// Texts.
constexpr UINT kIdsJobFilter = 175;
constexpr UINT kIdsAddinBoth = 195;
constexpr UINT kIdsAddinMicrosoft = 196;
constexpr UINT kIdsAddinKingsoft = 197;
constexpr UINT kIdsAddinFailed = 198;
constexpr UINT kIdsNoOffice = 199;
constexpr UINT kIdsNotAJob = 289;
constexpr UINT kIdsBatchDialogMissing = 292;
constexpr UINT kIdsDuplicateAttachmentName = 321;
constexpr UINT kIdsLanguageQuestion = 342;
constexpr UINT kIdsOpenJobTitle = 57656;
constexpr UINT kIdsSaveJobTitle = 57657;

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
