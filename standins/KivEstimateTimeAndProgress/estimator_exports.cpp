// Stand-in for the outside estimator library KivEstimateTimeAndProgress.dll.
//
// Call log "KivEstimateTimeAndProgress.log": "CreateEstimateEngine",
// "ReleaseEstimateEngine set|null", one line per slot call as
// "slot <n> <Name> <arguments>" (float arrays as "a,b,c" or "null"), and
// "report fraction=<f> remaining=<s>" for each report. Reports are made by
// slots 0, 4, 5 and by slot 10 with a non-zero flag, every time (no throttle),
// and go to the slot-11 callback when one is set: a JobProgressRecord of the
// native size (548 bytes in a 32-bit build, 552 in a 64-bit one) with the
// fraction (finished weight plus the current step's done part, over the total
// weight of the slot-1 steps; 0 without steps), page fields 0, texts empty,
// context 0. Control keys of "KivEstimateTimeAndProgress.ctl":
// "CreateEstimateEngine.fail=1" makes creation return null; "remaining" and
// "jobId" set those report fields (defaults 0 and -1).
#include <new>

#include "CStandinEstimateEngine.h"
#include "standin.h"

namespace {
const wchar_t kComponent[] = L"KivEstimateTimeAndProgress";
}

extern "C" CKivEstimateEngine* OUTSIDE_CALL CreateEstimateEngine() {
  standin::Log(kComponent, L"CreateEstimateEngine");
  if (standin::ControlInt(kComponent, L"CreateEstimateEngine.fail", 0)) return nullptr;
  return new (std::nothrow) est::CStandinEstimateEngine();
}

extern "C" void OUTSIDE_CALL ReleaseEstimateEngine(CKivEstimateEngine* engine) {
  standin::Logf(kComponent, L"ReleaseEstimateEngine %ls", engine ? L"set" : L"null");
  delete static_cast<est::CStandinEstimateEngine*>(engine);
}
