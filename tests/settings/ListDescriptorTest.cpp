/*
 * Tests ListDescriptor, which keeps its defined flag in step with a non-empty path on every Set,
 * and ListDisplayName, which picks a name for a list. It also tests
 * SearchReplaceRuleSet::RowsInUse, which takes the rows from row 0 in simple mode, or from row 1
 * when advanced is set, and stops at the first empty search.
 */
#include "settings/ListDescriptor.h"
#include "settings/SearchReplaceRuleSet.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ListDescriptor, DefinedFollowsThePathWheneverSet) {
  ListDescriptor d = MakeListDescriptor(3, ListKind::Plain, u"/lists/a.txt", u"");
  EXPECT_TRUE(d.defined);
  // An empty path clears defined, yet Set still stores the name and the later fields; the seventh
  // argument lands in notFoundTemplate.
  d.Set(3, ListKind::Plain, u"", u"kept name", u"f", u"g", u"h");
  EXPECT_FALSE(d.defined);
  EXPECT_EQ(d.name, u"kept name");
  EXPECT_EQ(d.notFoundTemplate, u"h");
}

TEST(ListDescriptor, DisplayName) {
  struct Case {
    ListDescriptor d;
    std::u16string expected;
  };
  // The order is: the name, if a path is set; else the last path part after '/' or '\'; else the
  // whole path; with no path, a kind prefix plus the number, e.g. Regex 12 gives "Quillmorph12".
  const std::vector<Case> cases = {
      {MakeListDescriptor(1, ListKind::Plain, u"/home/u/lists/kana.txt", u"Kana"), u"Kana"},
      {MakeListDescriptor(1, ListKind::Plain, u"/home/u/lists/kana.txt", u""), u"kana.txt"},
      {MakeListDescriptor(2, ListKind::Regex, u"C:\\lists\\win.txt", u""), u"win.txt"},
      {MakeListDescriptor(4, ListKind::Regex, u"bare.txt", u""), u"bare.txt"},
      {MakeListDescriptor(3, ListKind::Plain, u"", u"ignored"), u"Replace3"},
      {MakeListDescriptor(12, ListKind::Regex, u"", u""), u"Quillmorph12"},
  };
  for (const Case& c : cases) {
    // Copying code units one by one is enough, since every expected name is ASCII.
    SCOPED_TRACE(std::string(c.expected.begin(), c.expected.end()));
    EXPECT_EQ(ListDisplayName(c.d), c.expected);
  }
}

TEST(SearchReplaceRuleSet, RowsInUseStopAtTheFirstEmptySearch) {
  SearchReplaceRuleSet set;
  set.search[0] = u"zero";
  set.search[1] = u"one";
  set.search[2] = u"two";
  set.search[4] = u"four";  // after the gap: never used
  // Row 3 is empty, so row 4 is never reached.
  EXPECT_EQ(set.RowsInUse(), std::vector<int>({0}));
  set.advanced = true;
  EXPECT_EQ(set.RowsInUse(), std::vector<int>({1, 2}));
  set.search[1].clear();
  EXPECT_TRUE(set.RowsInUse().empty());
  set.advanced = false;
  set.search[0].clear();
  EXPECT_TRUE(set.RowsInUse().empty());
  for (auto& s : set.search) s = u"x";
  set.advanced = true;
  // With every search filled, advanced mode gives rows 1 through 29.
  EXPECT_EQ(set.RowsInUse().size(), 29u);
  EXPECT_EQ(set.RowsInUse().back(), 29);
}
