/*
 * One function-static session per process; ending an engine clears its objects and invalidates
 * every earlier binding.
 */
#include "PrintSession.h"

namespace printserver {

CPrintSession& CPrintSession::Instance() {
  static CPrintSession session;
  return session;
}

void CPrintSession::EngineEnded() {
  document_ = nullptr;
  page_ = nullptr;
  ++generation_;
}

}  // namespace printserver
