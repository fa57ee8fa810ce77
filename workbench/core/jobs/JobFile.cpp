/*
 * Builds the job runner's XML job file from a JobFileRecord and saves it through the XML wrapper.
 * It creates a root "Job" element, then adds one child per field. Each text child gets its value
 * from AddTextChild; AddNumberChild formats a number in decimal first and then hands it to
 * AddTextChild. The order of the calls below is the order of the children in the file.
 */
#include "JobFile.h"

#include <memory>

#include "XmlWrapper.h"

namespace {

// A child that cannot be created is skipped; the others are still written.
void AddTextChild(CXmlElement* root, const wchar_t* name, CXmlWideString text) {
  // The element wrapper is owned here and deleted at once, while the element itself stays in the
  // document. Because text arrives by value, SetXmlText's blanking of units XML cannot carry
  // changes only this copy, never the caller's record.
  std::unique_ptr<CXmlElement> child(AddXmlChild(root, name));
  if (child) SetXmlText(child.get(), text);
}

void AddNumberChild(CXmlElement* root, const wchar_t* name, int32_t value) {
  CXmlWideString text;
  text.Format(L"%d", value);
  AddTextChild(root, name, text);
}

}  // namespace

bool WriteJobFile(JobFileRecord record) {
  CXmlDocument document;
  std::unique_ptr<CXmlElement> root(CreateXmlRoot(&document, L"Job"));
  if (!root) return false;
  CXmlElement* job = root.get();
  AddTextChild(job, L"Src", record.Src);
  AddTextChild(job, L"Dst", record.Dst);
  AddTextChild(job, L"Tpl", record.Tpl);
  AddTextChild(job, L"TmpDir", record.TmpDir);
  AddTextChild(job, L"AppDir", record.AppDir);
  if (!record.Cover.IsEmpty()) AddTextChild(job, L"Cover", record.Cover);
  if (!record.Server.IsEmpty()) AddTextChild(job, L"Server", record.Server);
  if (!record.Merge.IsEmpty()) AddTextChild(job, L"Merge", record.Merge);
  if (!record.WordInfo.IsEmpty()) AddTextChild(job, L"WordInfo", record.WordInfo);
  if (record.JobID > 0) AddNumberChild(job, L"JobID", record.JobID);
  if (!record.WndName.IsEmpty()) AddTextChild(job, L"WndName", record.WndName);
  if (!record.Key.IsEmpty()) {
    AddTextChild(job, L"Key", record.Key);
    AddNumberChild(job, L"KeyLen", record.Key.Length());
  }
  if (record.KeyType > 0) AddNumberChild(job, L"KeyType", record.KeyType);
  SaveXmlDocument(&document, record.path);
  return true;
}
