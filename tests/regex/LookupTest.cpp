// Lookup tables: sorted storage, insertion of equal keys, lookups in both directions with
// the filter templates, and the reference-counted handle.

#include <gtest/gtest.h>

#include "regex/LookupTable.h"
#include "regex/RegEngine.h"
#include "regex/RegHandle.h"
#include "TestUtil.h"

namespace {

TEST(LookupTableTest, BothSidesStaySortedDescending) {
  CLookupTable table;
  table.Insert(u"b", u"2");
  table.Insert(u"abc", u"9");
  table.Insert(u"ab", u"1");
  table.Insert(u"c", u"0");
  ASSERT_TRUE(table.Check());
  std::string order;
  for (const auto* p : table.Sorted(CLookupTable::kSideA)) order += N(p->sideA) + " ";
  EXPECT_EQ(order, "c b abc ab ");  // the longer of two keys sharing a start comes first
  order.clear();
  for (const auto* p : table.Sorted(CLookupTable::kSideB)) order += N(p->sideB) + " ";
  EXPECT_EQ(order, "9 2 1 0 ");
  EXPECT_EQ(N(table.Find(CLookupTable::kSideA, u"ab")->sideB), "1");
  EXPECT_EQ(table.Find(CLookupTable::kSideA, u"a"), nullptr);
  EXPECT_EQ(N(table.Find(CLookupTable::kSideB, u"9")->sideA), "abc");
  table.Clear();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(table.Find(CLookupTable::kSideA, u"ab"), nullptr);
}

TEST(LookupTableTest, EqualKeysKeepBothLaterFirst) {
  CLookupTable table;
  table.Insert(u"k", u"first");
  table.Insert(u"x", u"other");
  table.Insert(u"k", u"second");
  table.Insert(u"k", u"third");
  ASSERT_TRUE(table.Check());
  EXPECT_EQ(table.Count(), 4u);
  EXPECT_EQ(N(table.Find(CLookupTable::kSideA, u"k")->sideB), "third");
}

class EngineLookupTest : public testing::Test {
protected:
  void SetUp() override {
    engine.SetDirectionSetting(&direction);
    engine.InsertPair(1, u"cat", u"chat");
    engine.InsertPair(2, u"ab", u"x-12");
    engine.InsertPair(0, u"ten", u"10");  // 0 names the tenth table
  }
  std::u16string Apply(const std::u16string& text, const std::u16string& pattern,
                       const std::u16string& tmpl) {
    return engine.ReplaceAllText(text, pattern, tmpl).text;
  }
  int direction = 0;
  CRegEngine engine;
};

TEST_F(EngineLookupTest, PlainLookups) {
  EXPECT_EQ(N(Apply(u"cat dog", u"\\a+", u"\\T{&}")), "chat ");
  EXPECT_EQ(N(Apply(u"cat", u"(\\a+)", u"\\T1{\\1}!")), "chat!");
  EXPECT_EQ(N(Apply(u"ab", u"(\\a+)", u"\\T2{\\1}")), "x-12");
  EXPECT_EQ(N(Apply(u"ten", u"\\a+", u"\\T0{&}")), "10");
  EXPECT_EQ(N(Apply(u"cat", u"\\a+", u"\\T3{&}")), "");  // an empty table
  EXPECT_EQ(N(Apply(u"c", u"c", u"\\T{&at}")), "chat");  // the key is a whole sequence
  direction = 1;  // the setting is read at every lookup
  EXPECT_EQ(N(Apply(u"chat", u"\\a+", u"\\T{&}")), "cat");
  EXPECT_EQ(N(Apply(u"cat", u"\\a+", u"\\T{&}")), "");
  EXPECT_EQ(engine.LookUp(11, u"cat"), u"");
  EXPECT_EQ(engine.Table(11), nullptr);
  EXPECT_EQ(engine.Table(0), engine.Table(10));
}

TEST_F(EngineLookupTest, FilterTemplates) {
  engine.SetFilter(2, u"(\\a+)-(\\d+)", u"[\\2|\\1|&]\\N\\r\\n\\q\\", u"?&\\1\\N");
  EXPECT_EQ(N(engine.LookUp(2, u"ab")), "[12|x|x-12]\n\r\r\nq\\");
  EXPECT_EQ(N(engine.LookUp(2, u"zz")), "?zz1\n");  // not found: & is the key, digits stand
  // A filter that does not match the value leaves its group references empty.
  engine.SetFilter(2, u"nomatch", u"<\\1&>", u"");
  EXPECT_EQ(N(engine.LookUp(2, u"ab")), "<x-12>");
  EXPECT_EQ(N(engine.LookUp(2, u"zz")), "");
  // Without a filter pattern the found-template is not used.
  engine.SetFilter(1, u"", u"unused", u"none:&");
  EXPECT_EQ(N(engine.LookUp(1, u"cat")), "chat");
  EXPECT_EQ(N(engine.LookUp(1, u"dog")), "none:dog");
  // Lookups keep the rule's own match: the filter runs on an engine of its own.
  EXPECT_EQ(N(Apply(u"cat", u"(c)at", u"\\T{&}\\1")), "chatc");
}

TEST(RegHandleTest, ReferenceCounting) {
  CRegHandle empty;
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.OwnerCount(), 0);
  EXPECT_EQ(empty.GroupText(0), u"");
  EXPECT_EQ(N(empty.ErrorText()), "NULL regexp");

  CRegHandle first = CRegHandle::Create();
  ASSERT_TRUE(first);
  EXPECT_EQ(first.OwnerCount(), 1);
  {
    CRegHandle second = first;
    EXPECT_EQ(first.OwnerCount(), 2);
    CRegHandle third;
    third = second;
    EXPECT_EQ(first.OwnerCount(), 3);
    CRegHandle moved = std::move(third);
    EXPECT_EQ(first.OwnerCount(), 3);
    EXPECT_FALSE(third);  // NOLINT: moved-from is empty by contract
  }
  EXPECT_EQ(first.OwnerCount(), 1);
  ASSERT_TRUE(first->Compile(u"(b)"));
  EXPECT_TRUE(first->Exec(u"abc"));
  EXPECT_EQ(N(first.GroupText(1)), "b");
  EXPECT_EQ(first.GroupText(100), u"");
  first.Release();  // the last owner: the engine goes (the sanitizer run checks for leaks)
  EXPECT_FALSE(first);
}

}  // namespace
