/*
 * Decodes WM_COPYDATA payloads sent by other processes. Handle routes on the kind: a high word of
 * 1 or 2 means a fixed binary record, handled by PrintStatus for print status, RunnerMessage for
 * runner messages or EstimatorCommand for estimator commands. Any other kind is treated as a wide
 * command line. CPrintProgress holds the page counter, total and finished and result flags; its
 * getters and these handlers reach them only under lock_, and estimator and sink calls are made
 * after the lock is released. Command lines are serialised: one arriving while another runs is
 * queued and run afterwards in arrival order.
 */
#include "CopyDataHandler.h"

#include <cstring>
#include <memory>
#include <vector>

#include "InfoMessages.h"
#include "TextConvert.h"

namespace {

// memcpy reads the value at any alignment, in native byte order.
int32_t ReadInt(const uint8_t* record, size_t offset) {
  int32_t value;
  memcpy(&value, record + offset, sizeof(value));
  return value;
}

float ReadFloat(const uint8_t* record, size_t offset) {
  float value;
  memcpy(&value, record + offset, sizeof(value));
  return value;
}

// Counts of commands 2 and 4 come from another process: outside this range
// the command does nothing.
bool IsSaneCount(int32_t count) { return count >= 0 && count <= 65535; }

}  // namespace

void CPrintProgress::ResetRunnerResult() {
  CSectionGuard guard(lock_);
  runnerDone_ = 0;
  runnerResult_ = 0;
}

bool CPrintProgress::HasRunnerResult() {
  CSectionGuard guard(lock_);
  return runnerDone_ != 0;
}

int CPrintProgress::GetRunnerResult() {
  CSectionGuard guard(lock_);
  return runnerResult_;
}

void CPrintProgress::ResetPageCounter() {
  CSectionGuard guard(lock_);
  pageCounter_ = 0;
}

void CPrintProgress::SetShowMessages(int show) {
  CSectionGuard guard(lock_);
  showMessages_ = show;
}

int CPrintProgress::PageCounter() {
  CSectionGuard guard(lock_);
  return pageCounter_;
}

int CPrintProgress::PageTotal() {
  CSectionGuard guard(lock_);
  return pageTotal_;
}

bool CPrintProgress::IsFinished() {
  CSectionGuard guard(lock_);
  return finished_ != 0;
}

LRESULT CCopyDataHandler::Handle(ULONG_PTR kind, const void* data, DWORD bytes) {
  if (!data) return 0;
  const auto* record = static_cast<const uint8_t*>(data);
  WORD high = HIWORD(kind);
  // Kinds in these groups return 1 even when unknown or too short, with the record ignored.
  if (high == 1 || high == 2) {
    if (kind == kCopyDataPrintStatus) {
      if (bytes >= kStatusRecordBytes) PrintStatus(record);
    } else if (kind == kCopyDataRunnerMessage) {
      if (bytes >= kStatusRecordBytes) RunnerMessage(record);
    } else if (kind == kCopyDataEstimator) {
      if (bytes >= kEstimatorRecordBytes) EstimatorCommand(record);
    }
    return 1;
  }
  return CommandLine(static_cast<const wchar_t*>(data), bytes);
}

void CCopyDataHandler::PostText(const uint8_t* record, int type) {
  // The extra zeroed element terminates the text even when the record's field is full.
  wchar_t text[kStatusTextChars + 1] = {};
  memcpy(text, record + kStatusTextOffset, kStatusTextChars * sizeof(wchar_t));
  std::unique_ptr<char[]> ansi(WideToAnsi(text));
  if (ansi) sinks_.InfoMessage(ansi.get(), type);
}

void CCopyDataHandler::WritePrintMessage(int status) {
  CString folder;
  if (!sinks_.GetWorkFolder(folder)) return;
  CString path = folder + L"Message.ini";
  wchar_t value[16];
  // Every status record of the current job writes the time and status to Message.ini before the
  // switch.
  wsprintfW(value, L"%d", static_cast<int>(GetTickCount()));
  WritePrivateProfileStringW(L"PrintMessage", L"CurrentTime", value, path);
  wsprintfW(value, L"%d", status);
  WritePrivateProfileStringW(L"PrintMessage", L"MessageType", value, path);
}

void CCopyDataHandler::PrintStatus(const uint8_t* record) {
  // Records for any job but the current one are ignored. Offsets: 0 job, 4 value, 12 status.
  if (ReadInt(record, 0) != sinks_.GetCurrentJobId()) return;
  int32_t value = ReadInt(record, 4);
  int32_t status = ReadInt(record, 12);
  WritePrintMessage(status);
  switch (status) {
    case 1: {
      int counter, total;
      {
        CSectionGuard guard(progress_.lock_);
        progress_.finished_ = 0;
        counter = ++progress_.pageCounter_;
        total = progress_.pageTotal_;
      }
      JobProgressRecord progress;
      InitJobProgressRecord(&progress);
      progress.pageReport = 1;
      // Example: after the first completed page the counter is 1 and page 2 is reported.
      progress.page = static_cast<uint32_t>(counter + 1);
      sinks_.Progress(&progress);
      CKivEstimateEngine* estimator = sinks_.GetEstimator();
      if (!estimator) return;
      // With total 8, pages 1 to 8 end a step and a ninth does not; total 0 means no total is
      // known.
      if (total == 0 || (total > 0 && counter <= total)) estimator->EndStep(1);
      // Once a quarter of an announced total is done, the estimate ahead is
      // rescaled by what the pages so far took.
      if (total / 4 == counter) estimator->Recalibrate(counter, total - counter);
      return;
    }
    case 2: {
      CSectionGuard guard(progress_.lock_);
      progress_.finished_ = 1;
      return;
    }
    case 4: {
      int show;
      {
        CSectionGuard guard(progress_.lock_);
        show = progress_.showMessages_;
      }
      if (show) PostText(record, 1);
      return;
    }
    case 5:
      PostText(record, 3);
      return;
    case 6: {
      CSectionGuard guard(progress_.lock_);
      // The announced count is added to the pages already done. Example: counter 3 and value 5
      // give total 8; value 0 clears the total.
      progress_.pageTotal_ = value != 0 ? value + progress_.pageCounter_ : 0;
      return;
    }
    case 7:
      PostText(record, 2);
      return;
    default:
      return;
  }
}

void CCopyDataHandler::RunnerMessage(const uint8_t* record) {
  int32_t value = ReadInt(record, 4);
  int32_t type = ReadInt(record, 12);
  // Types 0 to 5 post the text with that same type, while 8 marks the runner as done without a
  // result value.
  if (type >= 0 && type <= 5) {
    PostText(record, type);
  } else if (type == 8) {
    CSectionGuard guard(progress_.lock_);
    progress_.runnerDone_ = 1;
  } else if (type == 10) {
    JobProgressRecord progress;
    InitJobProgressRecord(&progress);
    progress.pageReport = 1;
    progress.page = static_cast<uint32_t>(value);
    sinks_.Progress(&progress);
  } else if (type == 11) {
    bool report = false;
    {
      CSectionGuard guard(progress_.lock_);
      // Only the first result counts; later type 11 records are ignored.
      if (progress_.runnerDone_) return;
      report = value != 0 && !progress_.finished_;
      // After the printer path's "finished" the job counts as a success.
      if (!progress_.finished_) progress_.runnerResult_ = value;
      progress_.runnerDone_ = 1;
    }
    if (report) {
      CString text;
      text.Format(sinks_.GetRunnerErrorFormat(), value);
      std::unique_ptr<char[]> ansi(WideToAnsi(text));
      if (ansi) sinks_.InfoMessage(ansi.get(), 3);
    }
  }
}

void CCopyDataHandler::EstimatorCommand(const uint8_t* record) {
  CKivEstimateEngine* estimator = sinks_.GetEstimator();
  if (!estimator) return;
  switch (ReadInt(record, 0)) {
    case 1:
      estimator->EndStep(1);
      return;
    case 2: {
      int32_t count = ReadInt(record, 16);
      if (!IsSaneCount(count)) return;
      std::vector<float> weights(static_cast<size_t>(count), ReadFloat(record, 12));
      // Example: count 3 gives {float at 4, float at 8, float at 12}, with every entry past the
      // second taking the value at 12.
      for (int32_t i = 0; i < count && i < 2; ++i) weights[static_cast<size_t>(i)] = ReadFloat(record, 4 + 4 * static_cast<size_t>(i));
      estimator->SetStepWeights(count, weights.data());
      return;
    }
    case 3:
      estimator->Restart();
      return;
    case 4: {
      int32_t count = ReadInt(record, 24);
      if (!IsSaneCount(count)) return;
      // Every entry takes the same value, the float at offset 20.
      std::vector<float> seconds(static_cast<size_t>(count), ReadFloat(record, 20));
      estimator->SplitStep(count, seconds.data());
      return;
    }
    case 5:
      estimator->BeginStep(1);
      return;
    case 6:
      estimator->Recalibrate(ReadInt(record, 28), ReadInt(record, 32));
      return;
    case 7:
      estimator->SetStepFraction(ReadFloat(record, 36));
      return;
    case 8:
      estimator->SetMonotonic(ReadInt(record, 16) != 0 ? 1 : 0);
      return;
    default:
      return;
  }
}

LRESULT CCopyDataHandler::CommandLine(const wchar_t* text, DWORD bytes) {
  // An odd trailing byte is ignored. The text must end with a terminator inside the payload, and a
  // missing terminator or an empty text returns 0.
  size_t units = bytes / sizeof(wchar_t);
  size_t length = 0;
  while (length < units && text[length] != L'\0') ++length;
  if (length == units || length == 0) return 0;
  std::wstring copy(text, length);
  if (handlingCommand_) {
    // A call made while a command runs is queued and reported as accepted; the outer call runs it.
    waitingCommands_.push_back(std::move(copy));
    return 1;
  }
  handlingCommand_ = true;
  RunCommandLine(copy);
  while (!waitingCommands_.empty()) {
    std::wstring next = std::move(waitingCommands_.front());
    waitingCommands_.pop_front();
    RunCommandLine(next);
  }
  handlingCommand_ = false;
  return 1;
}

void CCopyDataHandler::RunCommandLine(const std::wstring& text) {
  // The first word runs up to the first space, or is the whole text when there is none. The full
  // text, word included, goes to the sink.
  std::wstring word = text.substr(0, text.find(L' '));
  if (word == L"Convert")
    sinks_.ApplyConvertCommandLine(text.c_str());
  else if (word == L"Meld")
    sinks_.ApplyMeldCommandLine(text.c_str());
}
