// What the server process shares among its objects: the current document
// (set by IInkforgeExt::AddDoc) and the current page (set by
// IPrnDocProxy::AddNewPage). One print job at a time: the next AddDoc or
// AddNewPage replaces them.
//
// A proxy binds the current document or page when the client begins it.
// The binding is valid only while the engine that made the object lives:
// when an engine is released the session forgets its objects and every
// earlier binding goes stale, so no call reaches a freed engine.
#pragma once

#include "InkforgeEngine.h"

namespace printserver {

class CPrintSession {
 public:
  static CPrintSession& Instance();

  IInkforgeDocument* CurrentDocument() const { return document_; }
  IInkforgePage* CurrentPage() const { return page_; }
  void SetCurrentDocument(IInkforgeDocument* document) { document_ = document; }
  void SetCurrentPage(IInkforgePage* page) { page_ = page; }

  // Changes whenever an engine ends.
  unsigned long Generation() const { return generation_; }
  void EngineEnded();

 private:
  IInkforgeDocument* document_ = nullptr;
  IInkforgePage* page_ = nullptr;
  unsigned long generation_ = 0;
};

// An engine object bound by a proxy, checked against the session generation.
template <class T>
class CBinding {
 public:
  void Bind(T* object) {
    object_ = object;
    generation_ = CPrintSession::Instance().Generation();
  }
  T* Get() const { return generation_ == CPrintSession::Instance().Generation() ? object_ : nullptr; }

 private:
  T* object_ = nullptr;
  unsigned long generation_ = 0;
};

}  // namespace printserver
