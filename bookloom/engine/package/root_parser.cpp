/*
 * Turns container-document element events into package document paths, using a stack with one
 * state per open element. A non-empty rootfile full-path is appended only when the stack reads
 * document, container, rootfiles. SetStop is called when a recognized rootfiles or container
 * element closes, so any later rootfiles element is never read. Begin must come before a parse,
 * because ResetState clears the list pointer and nothing is recorded without one.
 */
#include "root_parser.h"

namespace {
enum RootState : int32_t { kDocument, kContainer, kRootFiles, kRootFile, kOther };
}

void CBLRootParser::Begin(std::vector<CWideString>* paths) {
  ResetState();
  paths_ = paths;
}

void CBLRootParser::ResetState() {
  states_.assign(1, kDocument);
  paths_ = nullptr;
  found_ = false;
}

int CBLRootParser::StartElement(const wchar_t* name, const wchar_t** attributes) {
  int32_t top = states_.empty() ? kOther : states_.back();
  int32_t next = kOther;
  if (top == kDocument && NameEquals(name, L"container")) {
    next = kContainer;
  } else if (top == kContainer && NameEquals(name, L"rootfiles")) {
    next = kRootFiles;
  } else if (top == kRootFiles && NameEquals(name, L"rootfile")) {
    next = kRootFile;
    const wchar_t* path = GetAttribute(attributes, L"full-path");
    if (path && *path && paths_) {
      paths_->push_back(CWideString(path));
      found_ = true;
    }
  }
  states_.push_back(next);
  return 0;
}

int CBLRootParser::EndElement(const wchar_t*) {
  if (states_.empty()) return 0;
  int32_t top = states_.back();
  if (top == kRootFiles || top == kContainer) SetStop();
  states_.pop_back();
  return 0;
}
