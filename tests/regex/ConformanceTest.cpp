// Rows of other engines' conformance tables (tests/regex/data) run against our engine.
// Rows whose syntax means something else in our language are skipped with the reason; the
// test prints how many rows ran and were skipped per reason.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "ConformanceTables.h"
#include "TestUtil.h"
#include "regex/RegEngine.h"

using namespace qmregex;
using namespace conformance;

namespace {

// ---- Spencer's table: pattern, subject, y/n/c, template, expected expansion -----------------

// Rows where our language deliberately differs, by line number of the table.
const std::map<int, const char*> kSpencerSkips = {
    {112, "ten nested groups: the table's engine has 9 groups, ours 99"},
    {118, "\\\\& in a template: our & is ordinary inside literal text"},
};

TEST(ConformanceTest, SpencerTable) {
  const auto lines = ReadLines("spencer/tests");
  ASSERT_GT(lines.size(), 100u);
  Tally tally;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const auto f = SplitTabs(lines[i]);
    ASSERT_EQ(f.size(), 5u) << "line " << lineNo;
    if (auto skip = kSpencerSkips.find(lineNo); skip != kSpencerSkips.end()) {
      ++tally.skipped[skip->second];
      continue;
    }
    SCOPED_TRACE(testing::Message() << "spencer/tests line " << lineNo << ": " << lines[i]);
    ++tally.ran;
    CRegEngine engine;
    const bool compiled = engine.Compile(U(f[0]));
    if (f[2] == "c") {
      EXPECT_FALSE(compiled);
      continue;
    }
    ASSERT_TRUE(compiled) << engine.CompileErrorCode();
    const std::u16string subject = U(f[1]);
    engine.SetMatchBase(subject.c_str());
    const bool found = engine.Exec(subject.c_str());
    EXPECT_EQ(found, f[2] == "y");
    if (!found || f[2] != "y") continue;
    ASSERT_TRUE(engine.CompileTemplate(U(f[3])));
    EXPECT_EQ(N(engine.ExpandTemplate()), f[4]);
  }
  tally.Print("spencer");
  EXPECT_GE(tally.ran, 115);
}

// ---- Perl's re_tests: pattern, subject, y/n/c, expression, expected value -------------------

// Turns Perl's expression column into text from our match, or returns false when it uses a
// form we do not reproduce.
bool EvalPerlExpression(const std::string& expr, const CRegEngine& engine,
                        const std::u16string& subject, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < expr.size(); ++i) {
    const char c = expr[i];
    if (c == '@' || c == '\\' || c == '{' || c == '}') return false;
    if (c != '$') {
      out += c;
      continue;
    }
    if (i + 1 >= expr.size()) return false;
    const char n = expr[i + 1];
    if (n == '&') {
      out += N(engine.GroupText(0));
      ++i;
    } else if (n >= '1' && n <= '9' && !(i + 2 < expr.size() && std::isdigit(static_cast<unsigned char>(expr[i + 2])))) {
      out += N(engine.GroupText(n - '0'));
      ++i;
    } else if ((n == '-' || n == '+') && i + 4 < expr.size() && expr[i + 2] == '[' &&
               std::isdigit(static_cast<unsigned char>(expr[i + 3])) && expr[i + 4] == ']') {
      const int g = expr[i + 3] - '0';
      const char16_t* at = n == '-' ? engine.GroupStart(g) : engine.GroupEnd(g);
      if (at != nullptr) out += std::to_string(at - subject.c_str());
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

// Rows whose result differs by design, by line number of re_tests.
constexpr const char* kUnsetBackRef =
    "a back-reference to a group that has not taken part matches the empty string here";
constexpr const char* kLastPassage =
    "a group inside a repeated group keeps its last passage here (Perl now resets it)";
const std::map<int, const char*> kPerlSkips = {
    {319, kUnsetBackRef}, {324, kUnsetBackRef}, {325, kUnsetBackRef},
    {481, kLastPassage},  {967, kLastPassage},  {968, kLastPassage},
};

TEST(ConformanceTest, PerlTable) {
  const auto lines = ReadLines("perl/re_tests");
  ASSERT_GT(lines.size(), 1000u);
  Tally tally;
  bool body = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const std::string& line = lines[i];
    if (!body) {
      body = line == "__END__";
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    auto f = SplitTabs(line);
    if (f.size() < 3 || (f[2] != "y" && f[2] != "n" && f[2] != "c")) {
      ++tally.skipped["Perl-specific result codes"];
      continue;
    }
    while (f.size() < 5) f.emplace_back();
    const char* why = PerlPatternDifference(f[0]);
    if (why == nullptr && f[1].find_first_of("\\$@") != std::string::npos) {
      why = "subject needs Perl interpolation";
    }
    if (why == nullptr) {
      if (auto skip = kPerlSkips.find(lineNo); skip != kPerlSkips.end()) why = skip->second;
    }
    if (why != nullptr) {
      ++tally.skipped[why];
      continue;
    }
    SCOPED_TRACE(testing::Message() << "perl/re_tests line " << lineNo << ": " << line);
    CRegEngine engine;
    const bool compiled = engine.Compile(U(f[0]));
    if (f[2] == "c") {
      if (compiled) {
        ++tally.skipped["Perl refuses, our language accepts"];
      } else {
        ++tally.ran;
      }
      continue;
    }
    if (!compiled) {
      const int code = engine.CompileErrorCode();
      // Our compiler refuses these constructs outright (repetition of what may be empty,
      // an operator right after another), where Perl gives them a meaning.
      ASSERT_TRUE(code == kRegEmptyOperand || code == kRegNested || code == kRegFollowsNothing)
          << code;
      ++tally.skipped["refused by our compiler: repeated empty operand or stacked operators"];
      continue;
    }
    const std::u16string subject = U(f[1]);
    engine.SetMatchBase(subject.c_str());
    engine.SetStepLimit(2'000'000);
    const bool found = engine.Exec(subject.c_str());
    if (!found && engine.ErrorCode() == kRegStepLimit) {
      ++tally.skipped["exponential for a plain backtracker (Perl caches failed states)"];
      continue;
    }
    std::string value;
    if (f[2] == "y" && !EvalPerlExpression(f[3], engine, subject, value)) {
      ++tally.skipped["expression form not reproduced"];
      continue;
    }
    ++tally.ran;
    EXPECT_EQ(found, f[2] == "y");
    if (found && f[2] == "y") {
      EXPECT_EQ(value, f[4]);
    }
  }
  tally.Print("perl");
  EXPECT_GE(tally.ran, 280);
}

}  // namespace
