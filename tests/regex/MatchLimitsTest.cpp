// Matching that must stop instead of crashing or running for days: long repeated groups
// (no machine-stack recursion), the backtracking budget, the step budget, cancellation from
// another thread, and deeply nested templates.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "regex/RegEngine.h"
#include "TestUtil.h"

using namespace qmregex;

namespace {

std::u16string Repeat(const std::u16string& unit, std::size_t times) {
  std::u16string s;
  s.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) s += unit;
  return s;
}

TEST(MatchLimitsTest, LongRepeatedGroupOverTwentyMegabytes) {
  // 10 million iterations of a group loop: a recursive matcher would need millions of
  // stack frames here.
  const std::u16string text = Repeat(u"ab", 10'000'000);
  CRegEngine engine;
  const auto result = engine.ReplaceAllText(text, u"(ab)*", u"<\\1>");
  ASSERT_EQ(result.status, 4) << N(engine.ErrorText());
  EXPECT_EQ(N(result.text), "<ab>");
}

TEST(MatchLimitsTest, AlternationLoopOverTwentyMegabytesStopsWithItsOwnError) {
  // (a|b)* keeps more choices per iteration than the default budget allows for 20 MB: the
  // run stops with the budget's error and produces nothing, so the caller keeps its text.
  const std::u16string text = Repeat(u"ab", 10'000'000);
  CRegEngine engine;
  const auto result = engine.ReplaceAllText(text, u"(a|b)*", u"<\\1>");
  EXPECT_EQ(result.status, CRegEngine::kReplaceAborted);
  EXPECT_EQ(engine.ErrorCode(), kRegBacktrackLimit);
  EXPECT_EQ(N(engine.ErrorText()), "regexp backtracking memory exhausted");
  EXPECT_TRUE(result.text.empty());
  // With a budget that holds it, the same rule finishes with the right result.
  engine.SetBacktrackLimit(std::size_t{160} << 20);
  const auto done = engine.ReplaceAllText(text.substr(0, 2'000'000), u"(a|b)*", u"<\\1>");
  EXPECT_EQ(N(done.text), "<b>");
}

TEST(MatchLimitsTest, BacktrackBudget) {
  const std::u16string text = Repeat(u"ab", 100'000);
  CRegEngine engine;
  engine.SetBacktrackLimit(10'000);
  ASSERT_TRUE(engine.Compile(u"(ab)*$"));
  EXPECT_FALSE(engine.Exec(text.c_str()));
  EXPECT_EQ(engine.ErrorCode(), kRegBacktrackLimit);
  // The buffer form of ReplaceAll: the counting run reports the stop, nothing is written.
  EXPECT_EQ(engine.ReplaceAll(text.c_str(), nullptr, u"(ab)*", u"x"), CRegEngine::kReplaceAborted);
  std::u16string out(8, u'?');
  EXPECT_EQ(engine.ReplaceAll(text.c_str(), out.data(), out.size(), u"(ab)*", u"x"),
            CRegEngine::kReplaceAborted);
  EXPECT_EQ(out[0], u'\0');
  // Enough budget: the same search succeeds.
  engine.SetBacktrackLimit(CRegEngine::kDefaultBacktrackWords);
  ASSERT_TRUE(engine.Compile(u"(ab)*$"));
  EXPECT_TRUE(engine.Exec(text.c_str()));
  EXPECT_EQ(engine.GroupEnd(0) - engine.GroupStart(0), 200'000);
}

TEST(MatchLimitsTest, StepBudget) {
  const std::u16string text = std::u16string(30, u'a') + u"!c";
  CRegEngine engine;
  engine.SetStepLimit(200'000);
  ASSERT_TRUE(engine.Compile(u"(a|aa)*c"));
  EXPECT_FALSE(engine.Exec(text.c_str()));
  EXPECT_EQ(engine.ErrorCode(), kRegStepLimit);
  // A cheap search on the same engine stays within the budget.
  ASSERT_TRUE(engine.Compile(u"a+!"));
  engine.ClearError();
  EXPECT_TRUE(engine.Exec(text.c_str()));
  EXPECT_EQ(engine.ErrorCode(), kRegOk);
}

// Many alternatives with different first units: an attempt costs a step or two, as the walk
// of the program would charge, not one per alternative. The highlighter's budget (64 steps a
// unit) then holds on a text where every position is worth an attempt.
TEST(MatchLimitsTest, LongAlternationsOfLiteralsStayWithinABudgetPerUnit) {
  std::u16string pattern;
  std::u16string text;
  for (char16_t i = 0; i < 300; ++i) {
    const auto unit = static_cast<char16_t>(0x4E00 + i);
    pattern += (i > 0 ? u"|" : u"") + std::u16string{unit, u'x'};
    text += std::u16string{unit, u'y'};
  }
  CRegEngine engine;
  ASSERT_TRUE(engine.Compile(pattern));
  engine.SetStepLimit(64 * text.size());
  EXPECT_FALSE(engine.Exec(text.c_str()));
  EXPECT_EQ(engine.ErrorCode(), kRegOk);
  text.back() = u'x';
  EXPECT_TRUE(engine.Exec(text.c_str()));
  EXPECT_EQ(engine.GroupStart(0) - text.c_str(), static_cast<std::ptrdiff_t>(text.size()) - 2);
}

TEST(MatchLimitsTest, CancelledFromAnotherThread) {
  // Exponential without cancellation: it would run for days.
  const std::u16string text = std::u16string(60, u'a') + u"!c";
  std::atomic<bool> cancel{false};
  CRegEngine engine;
  engine.SetCancelFlag(&cancel);
  ASSERT_TRUE(engine.Compile(u"(a|aa)*c"));
  std::thread canceller([&cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    cancel.store(true);
  });
  EXPECT_FALSE(engine.Exec(text.c_str()));
  canceller.join();
  EXPECT_EQ(engine.ErrorCode(), kRegInterrupted);
  EXPECT_EQ(N(engine.ErrorText()), "regexp search interrupted");

  // A cancelled ReplaceAll produces nothing, in both its forms.
  const auto result = engine.ReplaceAllText(text, u"(a|aa)*c", u"x");
  EXPECT_EQ(result.status, CRegEngine::kReplaceAborted);
  EXPECT_TRUE(result.text.empty());
  EXPECT_EQ(engine.ReplaceAll(text.c_str(), nullptr, u"a", u"x"), CRegEngine::kReplaceAborted);

  cancel.store(false);
  EXPECT_EQ(engine.ReplaceAll(text.c_str(), nullptr, u"a", u"x"),
            static_cast<std::int64_t>(text.size()));
}

TEST(MatchLimitsTest, CancellationReachesBackwardSearchesAndFilters) {
  const std::u16string text = std::u16string(60, u'a') + u"!c";
  std::atomic<bool> cancel{true};
  CRegEngine engine;
  engine.SetCancelFlag(&cancel);
  ASSERT_TRUE(engine.Compile(u"(a|aa)*c"));
  EXPECT_FALSE(engine.ExecBackward(text.c_str(), 5));
  EXPECT_EQ(engine.ErrorCode(), kRegInterrupted);
}

TEST(MatchLimitsTest, DeepStructuresDoNotExhaustTheStack) {
  CRegEngine engine;
  // 99 nested groups: the compiler's recursion is bounded by the group limit.
  std::u16string nested = std::u16string(99, u'(') + u"a" + std::u16string(99, u')');
  ASSERT_TRUE(engine.Compile(nested));
  EXPECT_TRUE(engine.Exec(u"xa"));
  EXPECT_EQ(N(engine.GroupText(99)), "a");
  std::u16string tooDeep = std::u16string(100, u'(') + u"a" + std::u16string(100, u')');
  EXPECT_FALSE(engine.Compile(tooDeep));
  EXPECT_EQ(engine.CompileErrorCode(), kRegTooManyParens);

  // Braces in templates nest without limit in the text; the compiler refuses deep ones.
  const std::u16string deep = std::u16string(100'000, u'{') + u"x";
  EXPECT_FALSE(engine.CompileTemplate(deep));
  EXPECT_EQ(engine.ErrorCode(), kRegTemplateTooDeep);
  EXPECT_FALSE(engine.HasTemplate());
  const std::u16string fine = std::u16string(100, u'{') + u"x" + std::u16string(100, u'}') + u"y";
  EXPECT_TRUE(engine.CompileTemplate(fine));
  EXPECT_EQ(N(engine.ExpandTemplate()), "xy");
}

}  // namespace
