// The fixed lead of compiled patterns: how far it reaches, and where it lets an attempt start.
// That the matcher finds the same matches with it is DifferentialTest's part.

#include <gtest/gtest.h>

#include <vector>

#include "TestUtil.h"
#include "regex/RegEngine.h"
#include "regex/RegFixedLead.h"

using namespace qmregex;

namespace {

struct LeadCase {
  int line;
  const char16_t* pattern;
  std::size_t size;         // units of the lead
  const char16_t* subject;  // searched from its start
  int found;                // the first position that fits; -1: none before the NUL
};

// clang-format off
const LeadCase kCases[] = {
  // A kana pair repeated: the back-reference repeats offsets 0 and 1.
  {__LINE__, u"(\\j\\j)\\1",       4,  u"\u3042\u3044\u3046\u3042\u3044\u3042\u3044", 3},
  {__LINE__, u"(\\j\\j)\\1",       4,  u"\u3042\u3044\u3046\u3042\u3044\u3042",       -1},
  {__LINE__, u"(.)\\1{2}",         1,  u"abb",                    0},  // a repeated reference ends it
  {__LINE__, u"(.)x\\1",           3,  u"axbaxa",                 3},
  // Literals, classes and counts of known width.
  {__LINE__, u"ab\\d",             3,  u"abxab1",                 3},
  {__LINE__, u"a{3}b",             4,  u"aabaaab",                3},
  {__LINE__, u"a{2,5}b",           2,  u"abaa",                   2},
  {__LINE__, u"\\d+x",             1,  u"a1",                     1},
  // A single "." takes a line end, a repeated one does not; a bracket list takes them either way.
  {__LINE__, u".a",                2,  u"\na",                    0},
  {__LINE__, u".{2}x",             3,  u"a\nbcx",                 2},
  {__LINE__, u"[^a]b",             2,  u"ab\nb",                  2},
  {__LINE__, u"[^a]{2}",           2,  u"a\nb",                   1},
  // Zero-width steps are passed over; a back-reference to a group not passed, or still open,
  // takes nothing.
  {__LINE__, u"^a<b",              2,  u"xaab",                   2},
  {__LINE__, u"(a)\\2b",           2,  u"aab",                    1},
  {__LINE__, u"(a\\1)b",           2,  u"aab",                    1},
  {__LINE__, u"(a)()\\2b",         2,  u"aab",                    1},
  // Surrogate halves are units like any other.
  {__LINE__, u"\xD83D.",           2,  u"\xDE00\xD83D\xDE00",     1},
  // No lead past a choice or a step of varying width.
  {__LINE__, u"a|b",               0,  u"b",                      0},
  {__LINE__, u"a*b",               0,  u"b",                      0},
  {__LINE__, u"(ab|cd)e",          0,  u"e",                      0},
  {__LINE__, u"ab?c",              1,  u"ac",                     0},
  {__LINE__, u"a\\nb",             1,  u"ba",                     1},
  {__LINE__, u"a{5,2}b",           0,  u"b",                      0},
  {__LINE__, u"abcdefghijklmnopq\\d", FixedLead::kMaxUnits, u"abcdefghijklmnop", 0},
};
// clang-format on

TEST(FixedLeadTest, ReachAndFirstFittingPosition) {
  for (const LeadCase& c : kCases) {
    SCOPED_TRACE("line " + std::to_string(c.line));
    CRegEngine engine;
    ASSERT_TRUE(engine.Compile(c.pattern));
    FixedLead lead;
    lead.Build(engine.PatternProgram().data());
    EXPECT_EQ(lead.Size(), c.size);
    // The subject in a buffer of its exact size: a read past the NUL shows under the sanitizer.
    const std::u16string text(c.subject);
    std::vector<char16_t> buffer(text.begin(), text.end());
    buffer.push_back(0);
    const char16_t* hit = lead.Find(buffer.data());
    const int at = *hit == 0 ? -1 : static_cast<int>(hit - buffer.data());
    EXPECT_EQ(at, c.found);
    // Fits agrees with Find: no position before the one found fits, that one does.
    if (lead.Size() == 0) continue;
    const auto end = at < 0 ? buffer.size() : static_cast<std::size_t>(at);
    for (std::size_t i = 0; i < end; ++i) {
      EXPECT_FALSE(lead.Fits(buffer.data() + i)) << i;
    }
    if (at >= 0) {
      EXPECT_TRUE(lead.Fits(hit));
    }
  }
}

TEST(FixedLeadTest, UsefulOnlyBeyondOneUnit) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"\\d+x", false}, {u"ab", true}, {u"(.)\\1", true}, {u"(\\j)\\1+", false}, {u"a|b", false}};
  for (const auto& [pattern, useful] : cases) {
    CRegEngine engine;
    ASSERT_TRUE(engine.Compile(pattern));
    FixedLead lead;
    lead.Build(engine.PatternProgram().data());
    EXPECT_EQ(lead.Useful(), useful) << N(pattern);
  }
}

}  // namespace
