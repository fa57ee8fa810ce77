/*
 * Checks that ResolveLink splits a link at its first '#' and looks the part before it up in the
 * package's pathMap by exact, case-sensitive match, and that NavPoint trees are freed without
 * recursion. A bare fragment, a case mismatch or a path missing its directory leave item null, but
 * the fragment is still taken.
 */
#include <gtest/gtest.h>

#include "package_records.h"
#include "test_support.h"

namespace {

TEST(ResolveLink, SplitsThePathAtTheFirstHash) {
  BLPackage book;
  auto* item = new ManifestItem;
  item->href = L"OEBPS/ch1.xhtml";
  book.pathMap.emplace(item->href, item);
  struct {
    const wchar_t* path;
    bool found;
    const wchar_t* fragment;
  } cases[] = {
      {L"OEBPS/ch1.xhtml", true, L""},          {L"OEBPS/ch1.xhtml#p3", true, L"p3"},
      {L"OEBPS/ch1.xhtml#a#b", true, L"a#b"},   {L"OEBPS/ch1.xhtml#", true, L""},
      {L"#p3", false, L"p3"},                   {L"OEBPS/CH1.xhtml", false, L""},
      {L"ch1.xhtml", false, L""},
  };
  // Each case starts with a stale fragment, so a trailing '#' or a path with no hash must still
  // overwrite it with an empty one.
  for (const auto& c : cases) {
    LinkTarget t;
    t.path = c.path;
    t.item = item;  // cleared first
    t.fragment = L"old";
    ResolveLink(&book, &t);
    EXPECT_EQ(c.found ? item : nullptr, t.item) << testsupport::Narrow(c.path);
    EXPECT_STREQ(c.fragment, t.fragment.GetText()) << testsupport::Narrow(c.path);
  }
}

TEST(NavPointTeardown, HandlesDeepNestingWithoutRecursion) {
  NavPoint* root = new NavPoint;
  NavPoint* at = root;
  // The chain is a million levels deep, so teardown by recursion would risk exhausting the stack.
  for (int i = 0; i < 1000000; ++i) {
    at->children = new std::vector<NavPoint*>;
    NavPoint* child = new NavPoint;
    child->label = L"level";
    at->children->push_back(child);
    at = child;
  }
  DestroyNavPoint(root);
  DestroyNavPoint(nullptr);

  std::vector<NavPoint*> roots{new NavPoint, new NavPoint};
  roots[0]->children = new std::vector<NavPoint*>{new NavPoint, new NavPoint};
  // DestroyNavPoints frees each root with its children and leaves the vector empty.
  DestroyNavPoints(&roots);
  EXPECT_TRUE(roots.empty());
}

}  // namespace
