#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>

#include "rw_lock.h"

namespace {

// Waits until `ready` holds, checking the lock's own counters; the queue
// state then is exact, so no step below depends on timing.
bool WaitFor(const std::function<bool()>& ready) {
  for (int i = 0; i < 10000; ++i) {
    if (ready()) return true;
    Sleep(1);
  }
  return false;
}

struct LockFixture : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(CreateRWLock(&lock)); }
  void TearDown() override { DestroyRWLock(lock); }
  CRWLock* lock = nullptr;
};

TEST_F(LockFixture, WaitingWriterGoesBeforeNewReaders) {
  std::atomic<int> readersIn{0};
  std::atomic<bool> writerIn{false};
  HANDLE writerMayLeave = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE readersMayLeave = CreateEventW(nullptr, TRUE, FALSE, nullptr);

  CRWLockHolder first(lock);
  AcquireRWLock(0, &first);
  EXPECT_EQ(lock->State(), 1);

  std::thread writer([&] {
    CRWLockHolder h(lock);
    AcquireRWLock(1, &h);
    writerIn = true;
    EXPECT_EQ(readersIn.load(), 0);
    WaitForSingleObject(writerMayLeave, INFINITE);
  });
  ASSERT_TRUE(WaitFor([&] { return lock->WaitingWriters() == 1; }));

  auto reader = [&] {
    CRWLockHolder h(lock);
    AcquireRWLock(0, &h);
    ++readersIn;
    WaitForSingleObject(readersMayLeave, INFINITE);
  };
  // A reader arriving while the writer waits queues even though a reader holds.
  std::thread r1(reader);
  ASSERT_TRUE(WaitFor([&] { return lock->WaitingReaders() == 1; }));
  EXPECT_EQ(lock->State(), 1);
  EXPECT_EQ(readersIn.load(), 0);

  // The last reader out hands the lock to the writer.
  ReleaseRWLockHolder(&first);
  ASSERT_TRUE(WaitFor([&] { return writerIn.load(); }));
  EXPECT_EQ(lock->State(), -1);

  std::thread r2(reader);
  ASSERT_TRUE(WaitFor([&] { return lock->WaitingReaders() == 2; }));

  // The writer leaves with no writer waiting: both queued readers run together.
  SetEvent(writerMayLeave);
  ASSERT_TRUE(WaitFor([&] { return readersIn.load() == 2; }));
  EXPECT_EQ(lock->State(), 2);
  EXPECT_EQ(lock->WaitingReaders(), 0);

  SetEvent(readersMayLeave);
  writer.join();
  r1.join();
  r2.join();
  EXPECT_EQ(lock->State(), 0);
  CloseHandle(writerMayLeave);
  CloseHandle(readersMayLeave);
}

TEST_F(LockFixture, WritersExcludeEachOther) {
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  int counter = 0;
  auto work = [&] {
    for (int i = 0; i < 2000; ++i) {
      CRWLockHolder h(lock);
      AcquireRWLock(1, &h);
      int now = ++inside;
      if (now > most) most = now;
      ++counter;
      --inside;
    }
  };
  std::thread a(work), b(work), c(work);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(counter, 6000);
  EXPECT_EQ(most.load(), 1);
  EXPECT_EQ(lock->State(), 0);
}

TEST_F(LockFixture, UnknownKindHoldsNothing) {
  CRWLockHolder h(lock);
  AcquireRWLock(2, &h);
  EXPECT_EQ(h.lock, nullptr);
  EXPECT_EQ(lock->State(), 0);
}

}  // namespace
