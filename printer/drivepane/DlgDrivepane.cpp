// The job dialog of the older e-book format.
#include "Destination.h"
#include "FileDialog.h"
#include "UiSeams.h"
#include "resource.h"

namespace drivepane {

namespace {

// Bounds both the destination length check in OnOK and the template name buffer handed to
// EditTemplates.
constexpr size_t kPath = MAX_PATH;
// The destination edit box accepts at most this many characters (EM_LIMITTEXT in OnInitDialog).
constexpr int kDestinationChars = 128;
constexpr wchar_t kJobCaption[] = L"Orvent LUM Converter";

// Gets the control's screen rectangle and maps both corners into the dialog's client coordinates,
// the coordinates SetWindowPos expects for a child control.
RECT ClientRectOf(HWND dialog, int id) {
  RECT rect = {};
  HWND control = ::GetDlgItem(dialog, id);
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace

CDlgDrivepane::CDlgDrivepane(const wchar_t* title, const std::wstring& saveDir, int32_t jobId, int32_t openAfter)
    : openAfter_(openAfter), title_(title ? title : L""), saveDir_(saveDir), jobId_(jobId) {}

INT_PTR CDlgDrivepane::DoModal() { return CDialog::DoModal(ResourceModule(), IDD_DRIVEPANE, nullptr, nullptr); }

// Sizes the buffer from the reported length plus the terminator, then trims at the first null so a
// length that was too high leaves no trailing zeros.
std::wstring CDlgDrivepane::ItemText(int id) const {
  HWND control = ::GetDlgItem(m_hWnd, id);
  int length = ::GetWindowTextLengthW(control);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  ::GetWindowTextW(control, &text[0], length + 1);
  text.resize(wcslen(text.c_str()));
  return text;
}

// The message box result is returned, but every caller in this dialog ignores it.
int CDlgDrivepane::Warn(const std::wstring& text) {
  return UiSeams()->ShowMessageBox(m_hWnd, text.c_str(), kJobCaption, MB_ICONWARNING);
}

// Empties the combo box, rebuilds the names and skips empty ones; CB_SELECTSTRING from -1 searches
// the whole list for an item that begins with select, and if none matches the list is left with no
// selection.
void CDlgDrivepane::FillTemplates(const std::wstring& select) {
  HWND list = ::GetDlgItem(m_hWnd, IDC_TEMPLATES);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  templates_.BuildTemplateList();
  for (const std::wstring& name : templates_.Names())
    if (!name.empty()) ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  ::SendMessageW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(select.c_str()));
}

BOOL CDlgDrivepane::OnInitDialog() {
  ::SendDlgItemMessageW(m_hWnd, IDC_DESTINATION, EM_LIMITTEXT, kDestinationChars, 0);

  // The red-head row is not offered: hide it and close the gap.
  RECT redHead = ClientRectOf(m_hWnd, IDC_REDHEAD_LABEL);
  // Shift is the distance between the bottoms of the two rows. For example, red-head bottom 60 and
  // template-label bottom 84 give 24, so the template row moves up to where the red-head row was.
  RECT label = ClientRectOf(m_hWnd, IDC_TEMPLATE_LABEL);
  int shift = label.bottom - redHead.bottom;
  for (int id : {IDC_REDHEAD_LABEL, IDC_REDHEAD_PATH, IDC_BROWSE_REDHEAD})
    ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  // Every control below the hidden row moves up by shift and keeps its size.
  for (int id : {IDC_TEMPLATE_LABEL, IDC_TEMPLATES, IDC_EDIT_TEMPLATES, IDC_OPEN_AFTER, IDOK, IDCANCEL}) {
    RECT rect = ClientRectOf(m_hWnd, id);
    ::SetWindowPos(::GetDlgItem(m_hWnd, id), nullptr, rect.left, rect.top - shift, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The dialog shrinks by the same shift, so the gap is not left at the bottom.
  RECT window = {};
  ::GetWindowRect(m_hWnd, &window);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - shift,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  // Preselects the remembered template if it is still in the list.
  FillTemplates(CCommClass::ReadLastTemplate());
  ::CheckDlgButton(m_hWnd, IDC_OPEN_AFTER, openAfter_ ? BST_CHECKED : BST_UNCHECKED);
  // Assumes saveDir ends with a backslash: "C:\Out\" and "Report" give "C:\Out\Report.lum".
  // lastOffered_ also seeds the Browse dialog.
  lastOffered_ = saveDir_ + title_ + L".lum";
  ::SetDlgItemTextW(m_hWnd, IDC_DESTINATION, lastOffered_.c_str());
  return TRUE;
}

bool CDlgDrivepane::OnCommand(WPARAM wParam, LPARAM) {
  // Only button clicks are handled; false lets the base class process every other command.
  if (HIWORD(wParam) != BN_CLICKED) return false;
  switch (LOWORD(wParam)) {
    case IDC_BROWSE_DESTINATION: {
      std::wstring extension = LoadText(IDS_LUM_EXTENSION);
      // The resource may hold the extension in the form "*.ext"; the leading "*." is stripped so
      // the file dialog gets the bare default extension.
      if (extension.rfind(L"*.", 0) == 0) extension.erase(0, 2);
      std::wstring filter = LoadText(IDS_LUM_FILTER);
      CFileDialog dialog(false, extension.c_str(), lastOffered_.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         filter.c_str(), m_hWnd);
      if (dialog.DoModal() == IDOK) {
        // Remembered so that the next Browse starts from the path just chosen.
        lastOffered_ = dialog.GetPathName().GetString();
        ::SetDlgItemTextW(m_hWnd, IDC_DESTINATION, lastOffered_.c_str());
      }
      return true;
    }
    case IDC_EDIT_TEMPLATES: {
      wchar_t name[kPath] = {};
      // lstrcpynW counts the terminator, so at most 258 characters of the current selection are
      // copied into the zeroed buffer.
      lstrcpynW(name, ItemText(IDC_TEMPLATES).c_str(), kPath - 1);
      int32_t result = comm_.EditTemplates(name);
      // A result of 1 means nothing changed, so only the possibly edited name is reselected. For
      // -1 or -2 the list is read again and the remembered template is selected.
      if (result == 1)
        ::SendDlgItemMessageW(m_hWnd, IDC_TEMPLATES, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(name));
      else
        FillTemplates(CCommClass::ReadLastTemplate());
      return true;
    }
    default:
      return false;
  }
}

// The checks run in order and each failure warns and returns, which keeps the dialog open; the
// results are stored only when every check passes.
void CDlgDrivepane::OnOK() {
  std::wstring destination = ItemText(IDC_DESTINATION);
  HWND edit = ::GetDlgItem(m_hWnd, IDC_DESTINATION);
  if (destination.empty()) {
    Warn(LoadText(IDS_NO_DESTINATION));
    ::SetFocus(edit);
    return;
  }
  if (destination.size() >= kPath) {
    Warn(LoadText(IDS_PATH_TOO_LONG));
    ::SetFocus(edit);
    return;
  }
  size_t slash = destination.find_last_of(L'\\');
  // The folder keeps its trailing backslash: "C:\Out\a.lum" gives "C:\Out\". With no backslash,
  // the whole text is tested as a folder.
  std::wstring folder = slash == std::wstring::npos ? destination : destination.substr(0, slash + 1);
  DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    Warn(folder + L" " + LoadText(IDS_NO_FOLDER));
    return;
  }
  std::wstring templateName = ItemText(IDC_TEMPLATES);
  if (templateName.empty()) {
    Warn(LoadText(IDS_NO_TEMPLATE));
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_TEMPLATES));
    return;
  }
  // For an existing file the user is asked first; a refusal or an unwritable path returns focus to
  // the destination.
  if (!ConfirmOverwrite(m_hWnd, destination.c_str())) {
    ::SetFocus(edit);
    return;
  }
  destination_ = destination;
  templateName_ = templateName;
  openAfter_ = ::IsDlgButtonChecked(m_hWnd, IDC_OPEN_AFTER) == BST_CHECKED ? 1 : 0;
  // The open-after choice is passed as the view value, and it is remembered along with the folder.
  CCommClass::WriteJobFiles(jobId_, destination_.c_str(), templateName_.c_str(), openAfter_, true);
  EndDialog(IDOK);
}

}  // namespace drivepane
