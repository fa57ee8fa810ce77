#include "PageText.h"

namespace pageui {

CString Text(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

CString FolderOf(const wchar_t* path) {
  CString text(path);
  int slash = text.ReverseFind(L'\\');
  return slash < 0 ? CString() : text.Left(slash + 1);
}

std::vector<wchar_t> FilterBuffer(const CString& filter) {
  std::vector<wchar_t> buffer(filter.GetString(), filter.GetString() + filter.GetLength());
  buffer.push_back(0);
  buffer.push_back(0);
  for (wchar_t& ch : buffer)
    if (ch == L'|') ch = 0;
  return buffer;
}

}  // namespace pageui
