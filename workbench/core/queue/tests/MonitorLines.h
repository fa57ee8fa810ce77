// The job monitor's lines, as the queue's own messages reach them: a message
// manager and the log tests' recording window stand in for the program's
// while the object lives. Lines are sent, so the queue must report on the
// thread that owns the object.
#pragma once

#include <string>
#include <vector>

#include "EngineCallbacks.h"
#include "InfoMessages.h"
#include "InfoWindowManage.h"
#include "LogTestDoubles.h"

class CMonitorLines {
 public:
  CMonitorLines() {
    SetEngineMessageManager(&manager_);
    SetEngineJobMonitor(window_.Handle());
  }
  ~CMonitorLines() {
    SetEngineJobMonitor(nullptr);
    SetEngineMessageManager(nullptr);
  }
  CMonitorLines(const CMonitorLines&) = delete;
  CMonitorLines& operator=(const CMonitorLines&) = delete;

  // Monitor lines that contain `text`.
  std::vector<logtest::CSentLine> With(const std::wstring& text) const {
    std::vector<logtest::CSentLine> found;
    for (const logtest::CSentLine& line : window_.lines) {
      if (line.message == kMsgInfoLine && line.text.find(text) != std::wstring::npos) found.push_back(line);
    }
    return found;
  }

 private:
  logtest::CRecordingWindow window_;
  logtest::CHost host_;
  CInfoWindowManage manager_{&host_};
};
