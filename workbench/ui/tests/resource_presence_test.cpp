// The resources that the workbench's windows name, present in both
// resource libraries with the type, control ids, classes and styles the
// windows rely on; the menu buttons' labels drawn alike.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

#include "BatchPageRes.h"
#include "CommonRes.h"
#include "HandleOwners.h"
#include "MergePageRes.h"
#include "SplitPageRes.h"

namespace {

// A control expected inside a dialog template. The class is compared case-insensitively, and every
// bit in style must be set on the created control. A style of 0 checks only that the control
// exists and has that class.
struct Control {
  int id;
  const wchar_t* className;
  DWORD style;  // bits that must be set
};

// One resource, looked up by type and name. The controls are checked only for RT_DIALOG rows whose
// list is not empty.
struct Row {
  const wchar_t* type;  // RT_* or a named type
  const wchar_t* name;  // numeric ids as MAKEINTRESOURCE
  std::vector<Control> controls;
};

// Lets integer ids stand where a name pointer is expected. IS_INTRESOURCE later tells them apart
// from string names when failure messages are built.
const wchar_t* Id(int id) { return MAKEINTRESOURCEW(id); }

// Built anew on each call. Some resources appear in more than one row: dialogs 196, 157 and 223
// appear once bare and once with controls, and bitmaps 11054 to 11057, 11150 and 11151 appear
// under two windows. A repeated row simply checks the same resource again.
std::vector<Row> PresenceTable() {
  return {
      // Main window.
      {RT_DIALOG, Id(102), {}},
      // Main window and split page buttons, split page toggle.
      {RT_BITMAP, Id(140), {}},
      {RT_BITMAP, Id(141), {}},
      {RT_BITMAP, Id(142), {}},
      {RT_BITMAP, Id(143), {}},
      {RT_BITMAP, Id(144), {}},
      {RT_BITMAP, Id(145), {}},
      {RT_BITMAP, Id(11054), {}},
      {RT_BITMAP, Id(11055), {}},
      {RT_BITMAP, Id(11056), {}},
      {RT_BITMAP, Id(11057), {}},
      {RT_BITMAP, Id(11150), {}},
      {RT_BITMAP, Id(11151), {}},
      // Small dialogs: overwrite prompt, font folder, waiting-jobs question.
      {RT_DIALOG,
       Id(288),
       {{IDC_PROMPT_OVERWRITE, L"Button", 0}, {IDC_PROMPT_SKIP, L"Button", 0}, {IDC_PROMPT_RENAME, L"Button", 0},
        {IDC_PROMPT_SAME_FOR_ALL, L"Button", BS_AUTOCHECKBOX}, {IDC_PROMPT_TEXT, L"Static", 0}}},
      {RT_DIALOG,
       Id(250),
       {{IDC_RESET_FONT_FOLDER, L"Edit", 0}, {IDC_RESET_FONT_OK, L"Button", 0}, {IDC_RESET_FONT_HELP, L"Button", 0},
        {IDC_RESET_FONT_BROWSE, L"Button", 0}}},
      {RT_DIALOG,
       Id(11049),
       {{IDC_SAVE_JOB_QUESTION, L"Static", 0}, {IDC_SAVE_JOB_ANSWERS, L"Static", 0},
        {IDC_SAVE_JOB_REMEMBER, L"Button", BS_AUTOCHECKBOX}, {IDYES, L"Button", 0}, {IDNO, L"Button", 0}}},
      {L"PNG", L"IDR_PNG_GUESTION", {}},
      // Splash pictures: start mode, about mode.
      {RT_BITMAP, Id(287), {}},
      {RT_BITMAP, Id(317), {}},
      // Convert page: button pictures (its template, a child page, is with the
      // main window's pages below; its controls are read by the page's tests).
      {RT_BITMAP, Id(11089), {}},
      {RT_BITMAP, Id(11092), {}},
      {RT_BITMAP, Id(11090), {}},
      {RT_BITMAP, Id(11124), {}},
      {RT_BITMAP, Id(11127), {}},
      {RT_BITMAP, Id(11125), {}},
      {RT_BITMAP, Id(11120), {}},
      {RT_BITMAP, Id(11123), {}},
      {RT_BITMAP, Id(11121), {}},
      {RT_BITMAP, Id(11158), {}},
      {RT_BITMAP, Id(11159), {}},
      {RT_BITMAP, Id(11160), {}},
      {RT_BITMAP, Id(11093), {}},
      {RT_BITMAP, Id(11096), {}},
      {RT_BITMAP, Id(11094), {}},
      {RT_BITMAP, Id(11154), {}},
      {RT_BITMAP, Id(11155), {}},
      {RT_BITMAP, Id(11156), {}},
      {RT_BITMAP, Id(11062), {}},
      {RT_BITMAP, Id(11065), {}},
      {RT_BITMAP, Id(11063), {}},
      {RT_BITMAP, Id(11064), {}},
      // Job monitor page: template, queue menu, row icons, button pictures.
      {RT_DIALOG,
       Id(242),
       {{1024, L"SysListView32", LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_EDITLABELS},
        {1054, L"RichEdit20W", ES_MULTILINE},
        {1055, L"msctls_progress32", 0},
        {1056, L"Button", 0},
        {1057, L"Static", 0},
        {1059, L"Static", 0},
        {1060, L"Static", 0},
        {1061, L"Button", 0},
        {1062, L"Static", 0},
        {1086, L"Button", BS_OWNERDRAW},
        {1087, L"Button", BS_OWNERDRAW},
        {1020, L"Button", BS_OWNERDRAW}}},
      {RT_MENU, Id(251), {}},
      {L"PNG", Id(11187), {}},
      {L"PNG", Id(11188), {}},
      {L"PNG", Id(11189), {}},
      {L"PNG", Id(11190), {}},
      {L"PNG", Id(11191), {}},
      {RT_BITMAP, Id(11138), {}},
      {RT_BITMAP, Id(11139), {}},
      {RT_BITMAP, Id(11140), {}},
      {RT_BITMAP, Id(11141), {}},
      {RT_BITMAP, Id(11142), {}},
      {RT_BITMAP, Id(11143), {}},
      {RT_BITMAP, Id(11144), {}},
      {RT_BITMAP, Id(11145), {}},
      {RT_BITMAP, Id(11146), {}},
      {RT_BITMAP, Id(11147), {}},
      {RT_BITMAP, Id(11148), {}},
      {RT_BITMAP, Id(11149), {}},
      // Main window (its frame is row 102 above): icon, background, menu
      // buttons and tab labels; the four page templates (child dialogs, made
      // by the main window's tests).
      {RT_GROUP_ICON, Id(128), {}},
      {RT_BITMAP, Id(11152), {}},
      {RT_DIALOG, Id(156), {}},
      {RT_DIALOG, Id(223), {}},
      {RT_DIALOG, Id(196), {}},
      {RT_DIALOG, Id(157), {}},
      {RT_BITMAP, Id(11086), {}},
      {RT_BITMAP, Id(11087), {}},
      {RT_BITMAP, Id(11088), {}},
      {RT_BITMAP, Id(11128), {}},
      {RT_BITMAP, Id(11129), {}},
      {RT_BITMAP, Id(11130), {}},
      {RT_BITMAP, Id(11131), {}},
      {RT_BITMAP, Id(11132), {}},
      {RT_BITMAP, Id(11133), {}},
      {RT_BITMAP, Id(11105), {}},
      {RT_BITMAP, Id(11106), {}},
      {RT_BITMAP, Id(11107), {}},
      {RT_BITMAP, Id(11108), {}},
      {RT_BITMAP, Id(11109), {}},
      {RT_BITMAP, Id(11110), {}},
      {RT_BITMAP, Id(11111), {}},
      {RT_BITMAP, Id(11112), {}},
      {RT_BITMAP, Id(11113), {}},
      {RT_BITMAP, Id(11114), {}},
      {RT_BITMAP, Id(11115), {}},
      {RT_BITMAP, Id(11116), {}},
      {RT_BITMAP, Id(11117), {}},
      {RT_BITMAP, Id(11118), {}},
      {RT_BITMAP, Id(11119), {}},
      // Merge page: template, context menu, button pictures.
      {RT_DIALOG,
       Id(196),
       {{IDC_MERGE_LIST, L"SysListView32", LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_EDITLABELS},
        {IDC_MERGE_TYPE, L"ComboBox", CBS_DROPDOWNLIST}, {IDC_MERGE_OUTPUT, L"Edit", 0}, {IDC_MERGE_COVER, L"Edit", 0},
        {IDC_MERGE_MERGE_DOC, L"Edit", 0}, {IDC_MERGE_ATTACHMENTS, L"Edit", 0}, {IDC_MERGE_ADD, L"Button", 0},
        {IDC_MERGE_REMOVE, L"Button", 0}, {IDC_MERGE_REMOVE_ALL, L"Button", 0},
        {IDC_MERGE_MANAGE_TEMPLATES, L"Button", 0}, {IDC_MERGE_BROWSE_OUTPUT, L"Button", 0},
        {IDC_MERGE_ADVANCED, L"Button", 0}, {IDC_MERGE_BROWSE_COVER, L"Button", 0},
        {IDC_MERGE_BROWSE_MERGE_DOC, L"Button", 0}, {IDC_MERGE_BROWSE_ATTACHMENTS, L"Button", 0},
        {IDC_MERGE_SUBMIT, L"Button", 0}, {IDC_MERGE_MOVE_UP, L"Button", 0}, {IDC_MERGE_MOVE_DOWN, L"Button", 0},
        {IDC_MERGE_SOURCES_LABEL, L"Static", 0}, {IDC_MERGE_OUTPUT_LABEL, L"Static", 0},
        {IDC_MERGE_TYPE_LABEL, L"Static", 0}}},
      {RT_MENU, Id(321), {}},
      {RT_BITMAP, Id(204), {}},
      {RT_BITMAP, Id(205), {}},
      {RT_BITMAP, Id(206), {}},
      {RT_BITMAP, Id(208), {}},
      {RT_BITMAP, Id(209), {}},
      {RT_BITMAP, Id(210), {}},
      {RT_BITMAP, Id(255), {}},
      {RT_BITMAP, Id(256), {}},
      {RT_BITMAP, Id(11070), {}},
      {RT_BITMAP, Id(11071), {}},
      {RT_BITMAP, Id(11072), {}},
      {RT_BITMAP, Id(11073), {}},
      {RT_BITMAP, Id(11074), {}},
      {RT_BITMAP, Id(11075), {}},
      {RT_BITMAP, Id(11076), {}},
      {RT_BITMAP, Id(11077), {}},
      {RT_BITMAP, Id(11095), {}},
      {RT_BITMAP, Id(11101), {}},
      {RT_BITMAP, Id(11102), {}},
      {RT_BITMAP, Id(11103), {}},
      {RT_BITMAP, Id(11104), {}},
      {RT_BITMAP, Id(11126), {}},
      // Split page: template, result menu, button pictures.
      {RT_DIALOG,
       Id(157),
       {{IDC_SPLIT_LIST, L"SysListView32", LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_EDITLABELS},
        {IDC_SPLIT_TEMPLATE, L"ComboBox", CBS_DROPDOWN}, {IDC_SPLIT_SOURCE, L"Edit", 0}, {IDC_SPLIT_COVER, L"Edit", 0},
        {IDC_SPLIT_BROWSE_SOURCE, L"Button", 0}, {IDC_SPLIT_ADD, L"Button", 0}, {IDC_SPLIT_REMOVE, L"Button", 0},
        {IDC_SPLIT_REMOVE_ALL, L"Button", 0}, {IDC_SPLIT_MANAGE_TEMPLATES, L"Button", 0},
        {IDC_SPLIT_ADVANCED, L"Button", 0}, {IDC_SPLIT_BROWSE_COVER, L"Button", 0}, {IDC_SPLIT_SUBMIT, L"Button", 0},
        {IDC_SPLIT_COVER_EVERY, L"Button", BS_AUTOCHECKBOX}, {IDC_SPLIT_LUM, L"Button", BS_AUTORADIOBUTTON},
        {IDC_SPLIT_LUMX, L"Button", BS_AUTORADIOBUTTON}, {IDC_SPLIT_SOURCE_LABEL, L"Static", 0},
        {IDC_SPLIT_RESULTS_LABEL, L"Static", 0}}},
      {RT_MENU, Id(241), {}},
      {RT_BITMAP, Id(11066), {}},
      {RT_BITMAP, Id(11069), {}},
      {RT_BITMAP, Id(11067), {}},
      {RT_BITMAP, Id(11054), {}},
      {RT_BITMAP, Id(11057), {}},
      {RT_BITMAP, Id(11055), {}},
      {RT_BITMAP, Id(11056), {}},
      {RT_BITMAP, Id(11097), {}},
      {RT_BITMAP, Id(11100), {}},
      {RT_BITMAP, Id(11098), {}},
      {RT_BITMAP, Id(11099), {}},
      {RT_BITMAP, Id(11150), {}},
      {RT_BITMAP, Id(11151), {}},
      // Batch page: template, button pictures.
      {RT_DIALOG,
       Id(223),
       {{IDC_BATCH_SOURCE, L"Edit", 0}, {IDC_BATCH_OUTPUT, L"Edit", 0}, {IDC_BATCH_TEMPLATE, L"ComboBox", CBS_DROPDOWN},
        {IDC_BATCH_LIST, L"SysListView32", LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_EDITLABELS},
        {IDC_BATCH_LUM, L"Button", 0}, {IDC_BATCH_LUMX, L"Button", 0}, {IDC_BATCH_WATCH, L"Button", BS_AUTOCHECKBOX},
        {IDC_BATCH_BROWSE_SOURCE, L"Button", BS_OWNERDRAW}, {IDC_BATCH_BROWSE_OUTPUT, L"Button", BS_OWNERDRAW},
        {IDC_BATCH_MANAGE_TEMPLATES, L"Button", BS_OWNERDRAW}, {IDC_BATCH_ADD, L"Button", BS_OWNERDRAW},
        {IDC_BATCH_REMOVE, L"Button", BS_OWNERDRAW}, {IDC_BATCH_REMOVE_ALL, L"Button", BS_OWNERDRAW},
        {IDC_BATCH_START, L"Button", BS_OWNERDRAW}}},
      {RT_BITMAP, Id(11078), {}},
      {RT_BITMAP, Id(11081), {}},
      {RT_BITMAP, Id(11079), {}},
      {RT_BITMAP, Id(11082), {}},
      {RT_BITMAP, Id(11085), {}},
      {RT_BITMAP, Id(11083), {}},
      {RT_BITMAP, Id(11058), {}},
      {RT_BITMAP, Id(11061), {}},
      {RT_BITMAP, Id(11059), {}},
      {RT_BITMAP, Id(11060), {}},
      {RT_BITMAP, Id(11134), {}},
      {RT_BITMAP, Id(11137), {}},
      {RT_BITMAP, Id(11135), {}},
      {RT_BITMAP, Id(11136), {}},
      // Button menus of the main window.
      {RT_MENU, Id(248), {}},
      {RT_MENU, Id(249), {}},
      {RT_MENU, Id(293), {}},
  };
}

// String-table entries the windows load.
const int kStrings[] = {204, 205, 241, 255, 261, 291, 1024, 1025,
                        // Job monitor page.
                        189, 192, 193, 194, 207, 208, 209, 210, 220, 221, 226, 227, 228, 296, 302,
                        // Main window.
                        158, 314,
                        // Convert page.
                        160, 173, 174, 176, 178, 179, 180, 181, 182, 183, 249, 250, 251, 252, 253, 254, 278, 281,
                        282, 283, 284, 285, 286, 287, 288, 321, 323, 324, 325, 326, 334, 335, 380, 383, 32823,
                        57651,
                        // Merge page.
                        152, 153, 155, 184, 185, 186, 262, 263, 273, 328, 333,
                        // Split page.
                        187, 188, 258, 259, 260, 330, 331,
                        // Batch page.
                        274, 311, 312, 57654, 57655, 32824, 318, 319, 322, 290, 291, 329, 160, 284,
                        // Main window menus.
                        175, 195, 196, 197, 198, 199, 289, 292, 342, 57656, 57657,
                        // Merge checks.
                        279, 280};

// Returning TRUE only for WM_INITDIALOG lets the system set the default focus. Every other message
// gets default dialog handling, so the template is created without the program's own dialog code.
INT_PTR CALLBACK Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Checks one resource library against the whole table and string list. Per-resource failures are
// EXPECTs, so a single run reports every missing item. The ASSERTs on loading the library or
// creating a dialog end this library's check early.
void CheckLibrary(const wchar_t* name) {
  // Templates with list views need the common control classes.
  INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_LISTVIEW_CLASSES};
  // This must come before any template is created, because a template naming SysListView32 cannot
  // be created until that class is registered.
  InitCommonControlsEx(&classes);
  // Loading riched20.dll registers the RichEdit20W class that control 1054 is checked against.
  LoadLibraryW(L"riched20.dll");  // the class of template 242's log pane
  // Child templates (the pages) are made inside a window.
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  HMODULE library = LoadLibraryW(name);
  ASSERT_NE(nullptr, library) << testsupport::Narrow(name);
  for (const Row& row : PresenceTable()) {
    // Every failure message carries the library name and the resource's number or string name, for
    // example "LexpackZH.dll 242".
    std::string what = testsupport::Narrow(name) + " " +
                       (IS_INTRESOURCE(row.name) ? std::to_string(reinterpret_cast<UINT_PTR>(row.name))
                                                 : testsupport::Narrow(row.name));
    // FindResourceW takes the name before the type.
    EXPECT_NE(nullptr, FindResourceW(library, row.name, row.type)) << what;
    // The pointer comparison works because RT_DIALOG is itself a MAKEINTRESOURCE value. A named
    // type such as L"PNG" never equals it.
    if (row.type != RT_DIALOG || row.controls.empty()) continue;
    // The template is made (hidden, without its own class) to read its controls back.
    HWND dialog = CreateDialogParamW(library, row.name, parent, &Quiet, 0);
    ASSERT_NE(nullptr, dialog) << what;
    for (const Control& control : row.controls) {
      HWND item = GetDlgItem(dialog, control.id);
      EXPECT_NE(nullptr, item) << what << " control " << control.id;
      // A missing control has already been reported, so its class and style are not read from a
      // null handle.
      if (!item) continue;
      wchar_t className[64] = {};
      GetClassNameW(item, className, 64);
      EXPECT_EQ(0, lstrcmpiW(className, control.className)) << what << " control " << control.id;
      // Masking with the required bits allows extra style bits. For LVS_REPORT |
      // LVS_OWNERDRAWFIXED | LVS_EDITLABELS, all three bits must be present for the masked value
      // to equal the required one.
      EXPECT_EQ(control.style, static_cast<DWORD>(GetWindowLongW(item, GWL_STYLE)) & control.style)
          << what << " control " << control.id;
    }
    // Each dialog is destroyed before the next row, so every template is checked on its own.
    DestroyWindow(dialog);
  }
  for (int id : kStrings) {
    wchar_t text[512] = {};
    // LoadStringW returns the number of characters copied, and 0 when the library has no entry for
    // the id.
    EXPECT_GT(LoadStringW(library, static_cast<UINT>(id), text, 512), 0) << testsupport::Narrow(name) << " string " << id;
  }
  // The parent goes only after all the dialogs made inside it are destroyed.
  DestroyWindow(parent);
  FreeLibrary(library);
}

// The same table runs against both language libraries, so each must carry every id and control.
TEST(ResourcePresence, BothLibrariesHoldEveryNamedResource) {
  CheckLibrary(L"LexpackEN.dll");
  CheckLibrary(L"LexpackZH.dll");
}

// Ids that are a string and another resource at once stay apart by type.
TEST(ResourcePresence, SharedIdsKeepBothResources) {
  for (const wchar_t* name : {L"LexpackEN.dll", L"LexpackZH.dll"}) {
    // Loading as a data file is enough here, because only string tables are read.
    HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, library);
    wchar_t text[256] = {};
    // Id 241 is also the split page's RT_MENU resource. String ids live in RT_STRING blocks of 16,
    // so string 241 sits in block (241 >> 4) + 1 = 16 at index 241 & 15 = 1, apart from the menu.
    EXPECT_GT(LoadStringW(library, 241, text, 256), 0) << testsupport::Narrow(name);
    FreeLibrary(library);
  }
}

// Texts the convert page builds on: a filter pair around one "%s", two
// complete filters, and a cover title holding the word that the older
// format replaces.
TEST(ResourcePresence, ConvertPageTextsHaveTheirShapes) {
  for (const wchar_t* name : {L"LexpackEN.dll", L"LexpackZH.dll"}) {
    SCOPED_TRACE(testsupport::Narrow(name));
    HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, library);
    // A missing entry yields an empty string, so the searches below fail instead of reading stale
    // buffer contents.
    auto text = [&](UINT id) {
      wchar_t buffer[512] = {};
      int length = LoadStringW(library, id, buffer, 512);
      return std::wstring(buffer, static_cast<size_t>(length > 0 ? length : 0));
    };
    std::wstring pair = text(176);
    size_t at = pair.find(L"%s");
    ASSERT_NE(std::wstring::npos, at);
    EXPECT_EQ(std::wstring::npos, pair.find(L'%', at + 1));
    // Together with the checks around it, this requires the text to end in "|%s|" and hold no
    // other pipe before that. So "Name|%s|" passes, while "A|B|%s|" fails.
    EXPECT_EQ(L"|%s|", pair.substr(at - 1));
    EXPECT_EQ(std::wstring::npos, pair.substr(0, at - 1).find(L'|'));
    for (UINT complete : {180u, 380u}) {
      std::wstring filter = text(complete);
      // A complete filter ends in "||" and holds exactly three pipes. An example of that shape is
      // "Books (*.x)|*.x||": description, pattern and the closing pair.
      EXPECT_EQ(L"||", filter.substr(filter.size() - 2)) << complete;
      EXPECT_EQ(3, std::count(filter.begin(), filter.end(), L'|')) << complete;
    }
    // The cover title (249) must contain the word that string 182 holds.
    EXPECT_NE(std::wstring::npos, text(249).find(text(182)));
    FreeLibrary(library);
  }
}

// The expected texts are given as UTF-8 literals and widened. The length returned by LoadStringW
// bounds the compared text.
TEST(ResourcePresence, ChineseStringReadsBackAsItsUtf8Source) {
  HMODULE library = LoadLibraryExW(L"LexpackZH.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, library);
  wchar_t text[256] = {};
  int length = LoadStringW(library, 261, text, 256);
  EXPECT_EQ(testsupport::Widen("Zelvo Tavik 电子书转换"), std::wstring(text, static_cast<size_t>(length)));
  length = LoadStringW(library, 341, text, 256);
  EXPECT_EQ(testsupport::Widen("成功：%d，失败：%d，运行时间：%s"), std::wstring(text, static_cast<size_t>(length)));
  FreeLibrary(library);
}

// Texts the merge page builds on: two filter heads around one "%s", titles
// whose "LUM" becomes "LUMX" once, and a cover title holding the cover word.
TEST(ResourcePresence, MergePageTextsHaveTheirShapes) {
  for (const wchar_t* name : {L"LexpackEN.dll", L"LexpackZH.dll"}) {
    SCOPED_TRACE(testsupport::Narrow(name));
    HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, library);
    auto text = [&](UINT id) {
      wchar_t buffer[512] = {};
      int length = LoadStringW(library, id, buffer, 512);
      return std::wstring(buffer, static_cast<size_t>(length > 0 ? length : 0));
    };
    for (UINT pair : {153u, 155u}) {
      std::wstring head = text(pair);
      size_t at = head.find(L"%s");
      ASSERT_NE(std::wstring::npos, at) << pair;
      // After the single "%s", no further '%' may follow, so the head formats with exactly one
      // argument.
      EXPECT_EQ(std::wstring::npos, head.find(L'%', at + 1)) << pair;
    }
    for (UINT title : {262u, 263u, 273u}) {
      std::wstring t = text(title);
      size_t at = t.find(L"LUM");
      ASSERT_NE(std::wstring::npos, at) << title;
      // Each title holds "LUM" but not yet "LUMX", so replacing "LUM" once gives "LUMX".
      EXPECT_EQ(std::wstring::npos, t.find(L"LUMX")) << title;
    }
    EXPECT_NE(std::wstring::npos, text(263).find(text(182)));
    FreeLibrary(library);
  }
}

// Texts the split page builds on: titles whose "LUM" becomes "LUMX", a
// cover title holding the word that the older format replaces, and the
// result menu's three items.
TEST(ResourcePresence, SplitPageTextsAndMenuHaveTheirShapes) {
  for (const wchar_t* name : {L"LexpackEN.dll", L"LexpackZH.dll"}) {
    SCOPED_TRACE(testsupport::Narrow(name));
    HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, library);
    auto text = [&](UINT id) {
      wchar_t buffer[512] = {};
      int length = LoadStringW(library, id, buffer, 512);
      return std::wstring(buffer, static_cast<size_t>(length > 0 ? length : 0));
    };
    for (UINT title : {258u, 259u, 260u}) {
      std::wstring t = text(title);
      EXPECT_NE(std::wstring::npos, t.find(L"LUM")) << title;
      EXPECT_EQ(std::wstring::npos, t.find(L"LUMX")) << title;
    }
    // The split page's cover title (259) must contain the word in string 182, just as the convert
    // and merge titles must.
    EXPECT_NE(std::wstring::npos, text(259).find(text(182)));
    HMENU menu = LoadMenuW(library, MAKEINTRESOURCEW(241));
    ASSERT_NE(nullptr, menu);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(nullptr, popup);
    // The result menu's first popup must have exactly three items.
    ASSERT_EQ(3, GetMenuItemCount(popup));
    // The items must be IDM_SPLIT_ADD, IDM_SPLIT_ADD + 1 and IDM_SPLIT_ADD + 2, in that order.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<UINT>(IDM_SPLIT_ADD + i), GetMenuItemID(popup, i));
    DestroyMenu(menu);
    FreeLibrary(library);
  }
}

// Where a menu button's label lies: the first and last rows of its letters'
// body (rows holding at least half as much ink as the fullest one), the
// caret after the label left out.
struct LabelBody {
  // The value -1 stays when the picture cannot be loaded or no row reaches the ink threshold.
  int top = -1, bottom = -1;
};

LabelBody BodyOfLabel(HMODULE library, int id) {
  LabelBody body;
  // With a size of 0, 0 and no flags, the bitmap loads at the resource's own size.
  CGdiObject<HBITMAP> picture(static_cast<HBITMAP>(LoadImageW(library, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0)));
  BITMAP info = {};
  if (!picture || !GetObjectW(picture, sizeof(info), &info)) return body;
  const int w = info.bmWidth, h = info.bmHeight;
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof(format.bmiHeader);
  format.bmiHeader.biWidth = w;
  // A negative height asks GetDIBits for a top-down layout, so y = 0 is the top row of pixels.
  format.bmiHeader.biHeight = -h;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  std::vector<RGBQUAD> pixels(static_cast<size_t>(w) * h);
  GetDIBits(CClientDC(nullptr), picture, 0, static_cast<UINT>(h), pixels.data(), &format, DIB_RGB_COLORS);
  // The background colour is taken from the pixel at (1, 1), which sits at index w + 1 in the
  // top-down buffer.
  const RGBQUAD ground = pixels[static_cast<size_t>(w) + 1];
  auto ink = [&](int x, int y) {
    const RGBQUAD& p = pixels[static_cast<size_t>(y) * w + x];
    // A pixel counts as ink when its red, green and blue differences from the background add up to
    // more than 150. For example, 60 + 60 + 40 = 160 is ink, and 50 + 50 + 50 = 150 is not.
    return std::abs(p.rgbRed - ground.rgbRed) + std::abs(p.rgbGreen - ground.rgbGreen) +
               std::abs(p.rgbBlue - ground.rgbBlue) > 150;
  };
  // Each column is marked true if any pixel in it is ink.
  std::vector<bool> column(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) column[static_cast<size_t>(x)] = column[static_cast<size_t>(x)] || ink(x, y);
  // From the right, the first loop skips blank columns and the second skips the last inked run,
  // which is the caret. For example, with w = 41, letters in 2..30, a gap in 31..34, the caret in
  // 35..38 and blanks in 39..40, end goes 40 → 38 → 34. The row counts then use columns 0..33
  // only.
  int end = w - 1;
  while (end >= 0 && !column[static_cast<size_t>(end)]) --end;
  while (end >= 0 && column[static_cast<size_t>(end)]) --end;
  std::vector<int> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < end; ++x) rows[static_cast<size_t>(y)] += ink(x, y) ? 1 : 0;
  // The fullest row sets the scale that every other row is measured against.
  const int fullest = *std::max_element(rows.begin(), rows.end());
  for (int y = 0; y < h; ++y) {
    // A row belongs to the body when its ink is at least half the fullest row's. With fullest =
    // 20, rows of 10 or more count. Blank pictures are skipped through the fullest == 0 check.
    if (fullest == 0 || rows[static_cast<size_t>(y)] * 2 < fullest) continue;
    if (body.top < 0) body.top = y;
    body.bottom = y;
  }
  return body;
}

// The menu buttons Jobs, Settings and Help read as one row: their labels'
// letters stand on one line and are equally tall, in each state.
TEST(ResourcePresence, MenuLabelsShareOneFace) {
  HMODULE library = LoadLibraryExW(L"LexpackEN.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, library);
  // Each inner triple is one button state, in the order Jobs, Settings, Help.
  const int states[3][3] = {{11131, 11086, 11128}, {11133, 11088, 11130}, {11132, 11087, 11129}};
  for (const auto& menus : states) {
    LabelBody jobs = BodyOfLabel(library, menus[0]);
    // An ASSERT rather than an EXPECT, because two missing labels would both report -1 and pass
    // the comparisons below.
    ASSERT_GE(jobs.top, 0) << menus[0];
    for (int other : {menus[1], menus[2]}) {
      LabelBody body = BodyOfLabel(library, other);
      EXPECT_EQ(jobs.top, body.top) << menus[0] << " and " << other;
      EXPECT_EQ(jobs.bottom, body.bottom) << menus[0] << " and " << other;
    }
  }
  FreeLibrary(library);
}

}  // namespace

