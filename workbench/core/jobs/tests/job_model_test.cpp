// Job description records, queue entries and their release.
//
// This program counts live heap blocks (global operator new/delete below), so
// a release helper that leaks or frees too much shows as a wrong count.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "JobChains.h"
#include "JobDescription.h"
#include "QueuedJob.h"
#include "test_support.h"

namespace {
// Counts live blocks from the replacement operators below; tests compare the count before and
// after a scope.
std::atomic<long> g_liveBlocks{0};
}

void* operator new(size_t size) {
  // A zero-size request asks malloc for one byte and still counts as a block.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  ++g_liveBlocks;
  return p;
}
void* operator new[](size_t size) { return operator new(size); }
// In the nothrow form, a failure returns null and is not counted.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  void* p = std::malloc(size ? size : 1);
  if (p) ++g_liveBlocks;
  return p;
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept {
  // Deleting null changes nothing, so only real blocks are ever counted down.
  if (!p) return;
  --g_liveBlocks;
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
// Sized deletes forward to the plain form, so each block is counted down exactly once, whichever
// form a delete expression uses.
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

// Records each deletion (address, in order) before handing it to the real
// deleter. Reserved up front so that recording allocates nothing.
std::vector<const void*> g_deleted;

template <typename Record>
const CJobRecordTable* RealTable() {
  // The first call builds a throwaway Record to read its table pointer before any spy replaces it.
  // The function-local static keeps that pointer for later calls, one per Record type.
  static const CJobRecordTable* real = Record().table;
  return real;
}

template <typename Record>
void* JOB_RECORD_CALL SpyDeleter(void* self, unsigned flags) {
  // Each deletion is recorded before it is forwarded. The real deleter, called with the same
  // flags, still frees the record, so the live count stays exact.
  g_deleted.push_back(self);
  return RealTable<Record>()->deletingDestructor(self, flags);
}

template <typename Record>
void Spy(Record* record) {
  // One static table per Record type, whose first entry is the spy deleter.
  static const CJobRecordTable spy = {&SpyDeleter<Record>};
  record->table = &spy;
}

template <typename Record>
Record* NewRecord() {
  Record* r = new Record();
  Spy(r);
  return r;
}

template <typename Item>
Item* NewItem(const wchar_t* path) {
  Item* item = NewRecord<Item>();
  SetRecordText(item->path, path);
  return item;
}

// Returns the position of p in the deletion order, or -1 when it was never deleted through a spy.
int IndexOf(const void* p) {
  for (size_t i = 0; i < g_deleted.size(); ++i)
    if (g_deleted[i] == p) return static_cast<int>(i);
  return -1;
}

TEST(JobRecordsTest, NewRecordsHoldTheirInitialValues) {
  CLumJob lum;
  EXPECT_EQ(lum.outputPath.wide, nullptr);
  EXPECT_EQ(lum.items, nullptr);
  EXPECT_EQ(lum.coverBitmapPath.wide, nullptr);
  EXPECT_EQ(lum.packagedOutput, 1);
  EXPECT_EQ(lum.next, nullptr);

  CPsFileItem item;
  EXPECT_EQ(item.path.wide, nullptr);
  EXPECT_EQ(item.firstPage, 0);
  EXPECT_EQ(item.lastPage, 0);
  EXPECT_EQ(item.coverFlag, 0);

  CPsJob ps;
  EXPECT_EQ(ps.sourcePath.wide, nullptr);
  EXPECT_EQ(ps.thirdText.wide, nullptr);
  EXPECT_EQ(ps.coverOption, 0);

  CPageMerge merge;
  EXPECT_EQ(merge.mergeValue, 0);
  EXPECT_EQ(merge.items, nullptr);

  CJobSourceItem source;
  EXPECT_STREQ(source.sourcePath, L"");
  EXPECT_STREQ(source.templateText, L"");
  EXPECT_STREQ(source.thirdPath, L"");
  EXPECT_EQ(source.firstPage, 1);
  EXPECT_EQ(source.lastPage, -1);
  EXPECT_EQ(source.next, nullptr);

  CJobTargetItem target;
  EXPECT_STREQ(target.outputPath, L"");
  EXPECT_EQ(target.firstPage, 1);
  EXPECT_EQ(target.lastPage, -1);

  CQueuedJob job;
  EXPECT_EQ(job.sourceItems, nullptr);
  EXPECT_EQ(job.targetItems, nullptr);
  EXPECT_STREQ(job.jobFile, L"");
  EXPECT_STREQ(job.dateText, L"");
  EXPECT_EQ(job.kind, 0);
  EXPECT_EQ(job.userFlag, 1);
  EXPECT_EQ(job.running, 0);
  EXPECT_EQ(job.extra, 0);
  EXPECT_EQ(job.paused, 0);
}

TEST(JobRecordsTest, TextsAreCopiedAndReplaced) {
  long before = g_liveBlocks;
  {
    CAttachmentFile* file = new CAttachmentFile();
    wchar_t source[] = L"C:\\a.txt";
    // The text is copied, so changing source afterwards leaves the record's text as it was.
    SetRecordText(file->path, source);
    source[0] = L'D';
    EXPECT_STREQ(file->path.wide, L"C:\\a.txt");
    SetRecordTextAnsi(file->path, "E:\\b.txt");  // the old wide text is freed
    EXPECT_STREQ(file->path.ansi, "E:\\b.txt");
    SetRecordText(file->path, nullptr);
    EXPECT_EQ(file->path.wide, nullptr);
    // The live count returning to its starting value shows that the record and its last text were
    // both freed.
    DeleteJobRecord(file);
  }
  EXPECT_EQ(g_liveBlocks, before);
}

// A convert-page description: two outputs (a cover and two documents; one
// document), two sources (one with the third text), a merge with two items,
// one attachment record without a path. Every record is spied on; the
// addresses go into fixed arrays so that building allocates only the records
// and their texts.
struct CDescription {
  CLumJob* lum = nullptr;
  CPsJob* ps = nullptr;
  CPageMerge* merge = nullptr;
  CAttachmentFile* attachments = nullptr;
  const void* records[16] = {};
  int count = 0;

  // records holds 16 slots, and this description notes 12: six output records and items, two
  // sources, the merge and its two items, and one attachment.
  void Note(const void* r) { records[count++] = r; }

  CDescription() {
    lum = NewRecord<CLumJob>();
    SetRecordText(lum->outputPath, L"D:\\out\\a.lum");
    SetRecordText(lum->coverBitmapPath, L"D:\\tmp\\cover.bmp");
    lum->items = NewItem<CPsFileItem>(L"D:\\in\\cover.jpg");
    lum->items->next = NewItem<CPsFileItem>(L"D:\\in\\a.doc");
    lum->items->next->next = NewItem<CPsFileItem>(L"D:\\in\\b.doc");
    lum->next = NewRecord<CLumJob>();
    SetRecordText(lum->next->outputPath, L"D:\\out\\b.lum");
    lum->next->items = NewItem<CPsFileItem>(L"D:\\in\\c.doc");

    ps = NewRecord<CPsJob>();
    SetRecordText(ps->sourcePath, L"D:\\in\\a.doc");
    SetRecordText(ps->templateName, L"Default");
    SetRecordTextAnsi(ps->thirdText, "third");
    ps->next = NewRecord<CPsJob>();
    SetRecordText(ps->next->sourcePath, L"D:\\in\\b.doc");

    merge = NewRecord<CPageMerge>();
    SetRecordText(merge->outputPath, L"D:\\out\\a.lum");
    merge->items = NewItem<CPageMergePsItem>(L"D:\\in\\m1.lum");
    merge->items->next = NewItem<CPageMergePsItem>(L"D:\\in\\m2.lum");

    attachments = NewRecord<CAttachmentFile>();

    // Records are noted after building, in chain order, so the array covers every spied record.
    for (CLumJob* j = lum; j; j = j->next) {
      Note(j);
      for (CPsFileItem* i = j->items; i; i = i->next) Note(i);
    }
    for (CPsJob* p = ps; p; p = p->next) Note(p);
    Note(merge);
    for (CPageMergePsItem* i = merge->items; i; i = i->next) Note(i);
    Note(attachments);
  }
};

TEST(JobChainsTest, ReleaseFreesEveryRecordAndTextExactlyOnce) {
  g_deleted.clear();
  // The vector is reserved before the starting count is read, so recording deletions later
  // allocates nothing. The count then compares only records and texts.
  g_deleted.reserve(64);
  long before = g_liveBlocks;
  CDescription d;
  // Addresses are kept before release, since the free helpers reset the caller's pointers to null.
  const void* firstLum = d.lum;
  const void* firstLumItem = d.lum->items;
  const void* secondLumItem = d.lum->next->items;
  const void* secondLum = d.lum->next;
  const void* merge = d.merge;
  const void* mergeItem = d.merge->items;

  FreeLumJobChain(d.lum);
  FreePsJobChain(d.ps);
  FreePageMergeChain(d.merge);
  FreeAttachmentFileChain(d.attachments);
  EXPECT_EQ(d.lum, nullptr);
  EXPECT_EQ(d.ps, nullptr);
  EXPECT_EQ(d.merge, nullptr);
  EXPECT_EQ(d.attachments, nullptr);
  EXPECT_EQ(g_liveBlocks, before) << "records or texts leaked or freed twice";

  // Texts are not spied, so only the 12 records are expected here; the live count above covers the
  // texts.
  EXPECT_EQ(static_cast<int>(g_deleted.size()), d.count);
  // A set of the same size shows that no address was deleted twice.
  EXPECT_EQ(std::set<const void*>(g_deleted.begin(), g_deleted.end()).size(), g_deleted.size());
  for (int i = 0; i < d.count; ++i) EXPECT_GE(IndexOf(d.records[i]), 0);
  // Inner chains go before their owner.
  EXPECT_LT(IndexOf(firstLumItem), IndexOf(firstLum));
  EXPECT_LT(IndexOf(secondLumItem), IndexOf(secondLum));
  EXPECT_LT(IndexOf(mergeItem), IndexOf(merge));
}

TEST(JobChainsTest, ByValueHelpersLeaveTheOwnerAlone) {
  g_deleted.clear();
  CLumJob* job = NewRecord<CLumJob>();
  job->items = NewItem<CPsFileItem>(L"a");
  job->items->next = NewItem<CPsFileItem>(L"b");
  // The item helper neither deletes nor changes the owner, so items is cleared by hand before the
  // owner is deleted.
  FreePsFileItemChain(job->items);
  EXPECT_EQ(g_deleted.size(), 2u);
  EXPECT_EQ(IndexOf(job), -1);
  job->items = nullptr;
  DeleteJobRecord(job);
  // Deleting the owner adds only the owner itself.
  EXPECT_EQ(g_deleted.size(), 3u);
  g_deleted.clear();

  // A named null pointer is needed because FreeLumJobChain resets its argument and so needs an
  // lvalue. The item helpers accept a null literal.
  CLumJob* none = nullptr;
  FreeLumJobChain(none);  // empty chains are fine
  FreePsFileItemChain(nullptr);
  FreePageMergePsItemChain(nullptr);
  EXPECT_TRUE(g_deleted.empty());
}

TEST(JobChainsTest, LookUpsReadParsedChains) {
  // These are stack records linked by hand. Nothing here is deleted through the chain helpers, and
  // the texts are freed at the end.
  CLumJob job;
  CPsFileItem document, cover, secondCover;
  SetRecordTextAnsi(document.path, "D:\\in\\a.doc");
  SetRecordTextAnsi(cover.path, "D:\\in\\caf\xE9.jpg");  // system code page 1252 in the tests
  SetRecordTextAnsi(secondCover.path, "D:\\in\\other.jpg");
  cover.coverFlag = 1;
  secondCover.coverFlag = 1;
  job.items = &document;
  document.next = &cover;
  cover.next = &secondCover;

  CString path = L"unchanged";
  EXPECT_EQ(FindCoverPath(nullptr, path), 0);
  EXPECT_EQ(path, L"unchanged");
  // The first flagged item wins, so the second cover's path is not used. A found job returns 1 and
  // a null job returns 0.
  EXPECT_EQ(FindCoverPath(&job, path), 1);
  EXPECT_EQ(path, L"D:\\in\\caf\u00E9.jpg");

  cover.coverFlag = 0;
  secondCover.coverFlag = 0;
  path = L"unchanged";
  // With no flagged item the result is still 1, and path is left unchanged.
  EXPECT_EQ(FindCoverPath(&job, path), 1);
  EXPECT_EQ(path, L"unchanged");

  CPageMerge merge;
  CPageMergePsItem first, second;
  SetRecordTextAnsi(first.path, "D:\\in\\m1.lum");
  SetRecordTextAnsi(second.path, "D:\\in\\m2.lum");
  first.next = &second;
  // A merge without items returns 1 and leaves path alone, as a null merge does below.
  EXPECT_EQ(FindMergePath(&merge, path), 1);
  EXPECT_EQ(path, L"unchanged");
  merge.items = &first;
  EXPECT_EQ(FindMergePath(&merge, path), 1);
  EXPECT_EQ(path, L"D:\\in\\m1.lum");
  EXPECT_EQ(FindMergePath(nullptr, path), 1);
  job.items = nullptr;
  merge.items = nullptr;
  for (CRecordText* t : {&document.path, &cover.path, &secondCover.path, &first.path, &second.path})
    FreeRecordText(*t);
}

TEST(QueuedJobTest, DeletingAnEntryFreesItsItemsAndKeepsTheJobFile) {
  testsupport::TempDir dir;
  std::wstring jobFile = dir / L"a.xml";
  // A real file is written so the test can show that deleting the entry leaves it on disk.
  ASSERT_TRUE(testsupport::WriteFileBytes(jobFile, "<job/>"));

  long before = g_liveBlocks;
  CQueuedJob* job = new CQueuedJob();
  lstrcpynW(job->jobFile, jobFile.c_str(), kPathChars);
  CJobSourceItem** source = &job->sourceItems;
  // source always points at the slot to fill: first sourceItems, then each new item's next, giving
  // a chain of three.
  for (int i = 0; i < 3; ++i, source = &(*source)->next) *source = new CJobSourceItem();
  job->targetItems = new CJobTargetItem();
  // The entry, three sources and one target make five blocks.
  EXPECT_EQ(g_liveBlocks - before, 5);
  delete job;
  EXPECT_EQ(g_liveBlocks, before);
  EXPECT_TRUE(testsupport::FileExists(jobFile));
}

}  // namespace
