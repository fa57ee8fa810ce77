// The folder-scan half of IJobQueueHost for test hosts. AddJob, RemoveJob
// and GetInputMaskList fail the test unless the host answers them itself
// (its tests scan or watch folders); ClearOutputNames has no names to clear
// and GetAppFolder knows no install folder.
#pragma once

#include <gtest/gtest.h>

#include "JobQueue.h"

class CTestQueueHost : public IJobQueueHost {
 public:
  int AddJob(const wchar_t* source, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, int,
             int) override {
    ADD_FAILURE() << "AddJob asked of a host that does not scan: " << (source ? source : L"");
    return 0;
  }
  int RemoveJob(const wchar_t* path, int) override {
    ADD_FAILURE() << "RemoveJob asked of a host that does not watch: " << (path ? path : L"");
    return 0;
  }
  void ClearOutputNames() override {}
  void GetInputMaskList(CStringList&) override { ADD_FAILURE() << "GetInputMaskList asked of a host that does not scan"; }
  CString GetAppFolder() const override { return CString(); }

 protected:
  ~CTestQueueHost() = default;
};
