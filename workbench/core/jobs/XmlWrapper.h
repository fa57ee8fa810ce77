// Thin wrapper over TinyXML for writing the job runner's job file. Each
// wrapper object is created by the operation that returns it and deleted by
// the caller; the document wrapper owns the document, element wrappers never
// own their element.
#pragma once

#include <cstdio>

#include "XmlWideString.h"

class TiXmlNode;
class TiXmlElement;

class CXmlDocument {
 public:
  CXmlDocument() = default;
  ~CXmlDocument();
  CXmlDocument(const CXmlDocument&) = delete;
  CXmlDocument& operator=(const CXmlDocument&) = delete;

  TiXmlNode* node = nullptr;  // the document, null until a root is created
  bool owns = false;
};

class CXmlElement {
 public:
  explicit CXmlElement(TiXmlElement* e) : element(e) {}
  TiXmlElement* element;
};

// Results of SetXmlText.
enum { kXmlTextSet = 0, kXmlTextFailed = 1, kXmlNoNode = 4 };

// New root element of a new document; null when the name is empty or the
// wrapper already holds a document.
CXmlElement* CreateXmlRoot(CXmlDocument* document, const wchar_t* name);
// New last child of parent; null when the parent holds no element or the name is empty.
CXmlElement* AddXmlChild(CXmlElement* parent, const wchar_t* name);
// Replaces the element's content by one text node. Code units that XML cannot
// carry are first replaced by blanks in text itself (surrogate halves included).
int SetXmlText(CXmlElement* element, CXmlWideString& text);
// Writes the UTF-8 declaration followed by the document printed on one line.
bool SaveXmlDocument(CXmlDocument* document, const CXmlWideString& path);
// "wb" open; null for a null or empty path. The caller closes the file.
FILE* OpenFileForWrite(const wchar_t* path);
