/*
 * Implements the job-file wrapper over TinyXML. CreateXmlRoot gives the CXmlDocument a new
 * TiXmlDocument that it owns. AddXmlChild and SetXmlText grow the tree under it through
 * short-lived CXmlElement wrappers, and SaveXmlDocument prints the tree on one line behind a
 * hand-written UTF-8 declaration. Names and texts are converted with CXmlWideString::ToUtf8, so an
 * empty name produces no node.
 */
#include "XmlWrapper.h"

#include <memory>

#include "tinyxml.h"

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
static_assert(sizeof(kDeclaration) - 1 == 38, "the declaration is 38 bytes");

struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};

// Accepts tab, LF, CR and the XML 1.0 ranges that fit in one UTF-16 unit. Surrogate halves, 0xFFFE
// and 0xFFFF fail, so a character outside the basic plane becomes two blanks.
bool IsXmlChar(wchar_t c) {
  return c == 9 || c == 10 || c == 13 || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
}

}  // namespace

CXmlDocument::~CXmlDocument() {
  if (owns) delete node;
}

CXmlElement* CreateXmlRoot(CXmlDocument* document, const wchar_t* name) {
  if (!document || document->node) return nullptr;
  CXmlWideString name8(name);
  const char* utf8 = name8.ToUtf8();
  if (!utf8) return nullptr;
  TiXmlDocument* doc = new TiXmlDocument();
  // The document takes ownership of the new element; the returned wrapper only points at it.
  TiXmlNode* root = doc->LinkEndChild(new TiXmlElement(utf8));
  document->node = doc;
  document->owns = true;
  return root ? new CXmlElement(root->ToElement()) : nullptr;
}

CXmlElement* AddXmlChild(CXmlElement* parent, const wchar_t* name) {
  if (!parent || !parent->element) return nullptr;
  CXmlWideString name8(name);
  const char* utf8 = name8.ToUtf8();
  if (!utf8) return nullptr;
  TiXmlNode* child = parent->element->LinkEndChild(new TiXmlElement(utf8));
  return child ? new CXmlElement(child->ToElement()) : nullptr;
}

int SetXmlText(CXmlElement* element, CXmlWideString& text) {
  if (!element || !element->element) return kXmlNoNode;
  TiXmlElement* node = element->element;
  if (node->Type() != TiXmlNode::TINYXML_ELEMENT) return kXmlTextFailed;
  // Buffer is null for an empty string, so nothing is scanned and an empty text node is still
  // added; it prints as an open and a close tag.
  if (wchar_t* units = text.Buffer()) {
    for (int32_t i = 0; i < text.Length(); ++i)
      if (!IsXmlChar(units[i])) units[i] = L' ';
  }
  // Clearing removes any earlier text, so a second call replaces the first text rather than adding
  // to it.
  node->Clear();
  const char* utf8 = text.ToUtf8();
  TiXmlText* textNode = new TiXmlText(utf8 ? utf8 : "");
  return node->LinkEndChild(textNode) ? kXmlTextSet : kXmlTextFailed;
}

bool SaveXmlDocument(CXmlDocument* document, const CXmlWideString& path) {
  if (!document || !document->node || path.IsEmpty()) return false;
  TiXmlPrinter printer;
  printer.SetIndent("");
  printer.SetLineBreak("");
  document->node->Accept(&printer);
  const char* printed = printer.CStr();
  if (!printed) return false;
  std::unique_ptr<FILE, FileCloser> file(OpenFileForWrite(path.Text()));
  if (!file) return false;
  size_t size = printer.Size();
  bool written = fwrite(kDeclaration, 1, sizeof(kDeclaration) - 1, file.get()) == sizeof(kDeclaration) - 1 &&
                 fwrite(printed, 1, size, file.get()) == size;
  // The file is released from its guard so that fclose's result can be checked. A failed close
  // reports false even when both writes succeeded.
  return fclose(file.release()) == 0 && written;
}

FILE* OpenFileForWrite(const wchar_t* path) {
  if (!path || !*path) return nullptr;
  return _wfopen(path, L"wb");
}
