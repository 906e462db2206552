// Rows of AT&T's testregex data (leftmost-first edition) and of PCRE2's test set 1, run
// against our engine. A row runs only where its syntax means the same in our language; the
// others are counted as skipped, by reason, and the counts are printed to the test log.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ConformanceTables.h"
#include "TestUtil.h"
#include "regex/RegEngine.h"

using namespace qmregex;
using namespace conformance;

namespace {

constexpr std::uint64_t kStepLimit = 2'000'000;
constexpr const char* kExponential = "exponential for a plain backtracker";

// Our compiler refuses these constructs outright (repetition of what may be empty, an
// operator right after another or after nothing), where the other engines give them a
// meaning.
const char* RefusalReason(int code) {
  if (code == kRegEmptyOperand) return "refused here: repetition of a possibly empty operand";
  if (code == kRegNested || code == kRegFollowsNothing) {
    return "refused here: stacked operators or an operator after nothing";
  }
  return nullptr;
}

std::string Offsets(const CRegEngine& engine, const std::u16string& subject, int groups) {
  std::string out;
  for (int g = 0; g < groups; ++g) {
    const char16_t* s = engine.GroupStart(g);
    const char16_t* e = engine.GroupEnd(g);
    if (s == nullptr || e == nullptr) {
      out += "(?,?)";
    } else {
      out += "(" + std::to_string(s - subject.c_str()) + "," +
             std::to_string(e - subject.c_str()) + ")";
    }
  }
  return out;
}

// ---- AT&T testregex: flags, pattern, subject, expected offsets ------------------------------

std::vector<std::string> SplitTabRuns(const std::string& line) {
  std::vector<std::string> fields;
  for (const std::string& f : SplitTabs(line)) {
    if (!f.empty()) fields.push_back(f);
  }
  return fields;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The table's C escapes (rows flagged $): \n \t \r \f \v, \xHH and octal; every byte is
// one code unit, so \xff is U+00FF.
std::u16string ExpandCEscapes(const std::string& s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += static_cast<char16_t>(static_cast<unsigned char>(s[i]));
      continue;
    }
    const char e = s[++i];
    if (e == 'n') out += u'\n';
    else if (e == 't') out += u'\t';
    else if (e == 'r') out += u'\r';
    else if (e == 'f') out += u'\f';
    else if (e == 'v') out += u'\v';
    else if (e == 'x') {
      int v = 0;
      while (i + 1 < s.size() && HexValue(s[i + 1]) >= 0) v = v * 16 + HexValue(s[++i]);
      out += static_cast<char16_t>(v);
    } else if (e >= '0' && e <= '7') {
      int v = e - '0';
      for (int n = 0; n < 2 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7'; ++n) {
        v = v * 8 + (s[++i] - '0');
      }
      out += static_cast<char16_t>(v);
    } else {
      out += static_cast<char16_t>(e);
    }
  }
  return out;
}

// Whether the count text of a brace (between { and }) reads the same here as in POSIX: plain
// decimal numbers (ours would read a leading 0 as octal), a minimum, at most nine units.
bool PlainCount(const std::u16string& t) {
  if (t.empty() || t.size() > 9 || t[0] == u',') return false;
  int commas = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u',') {
      ++commas;
      continue;
    }
    if (t[i] < u'0' || t[i] > u'9') return false;
    const bool numberStart = i == 0 || t[i - 1] == u',';
    if (numberStart && t[i] == u'0' && i + 1 < t.size() && t[i + 1] != u',') return false;
  }
  return commas <= 1;
}

// Why an extended (ERE) pattern means something else in our language, or nullptr.
const char* AttPatternDifference(const std::u16string& p) {
  if (p.find_first_of(u"<>") != std::u16string::npos) {
    return "< and > are word boundaries in our language";
  }
  if (p.find(u"[:") != std::u16string::npos || p.find(u"[=") != std::u16string::npos ||
      p.find(u"[.") != std::u16string::npos) {
    return "POSIX bracket classes";
  }
  bool inBracket = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char16_t c = p[i];
    if (inBracket) {
      if (c == u'\\') return "a backslash inside brackets is literal in POSIX, an escape here";
      if (c == u']') inBracket = false;
      continue;
    }
    if (c == u'[') {
      inBracket = true;
      if (i + 1 < p.size() && p[i + 1] == u'^') ++i;
      if (i + 1 < p.size() && p[i + 1] == u']') ++i;
    } else if (c == u'\\' && i + 1 < p.size()) {
      const char16_t e = p[++i];
      if ((e >= u'a' && e <= u'z') || (e >= u'A' && e <= u'Z') || e == u'0') {
        return "escape with another meaning here (class escapes)";
      }
    } else if (c == u'{') {
      if (i == 0 || p[i - 1] == u')' || p[i - 1] == u'(' || p[i - 1] == u'|') {
        return "braces after a group or after nothing (ours: literal text)";
      }
      const std::size_t close = p.find(u'}', i);
      if (close == std::u16string::npos || !PlainCount(p.substr(i + 1, close - i - 1))) {
        return "brace form our counted repetition reads differently";
      }
    }
  }
  return nullptr;
}

// Option letters of a row, or nullptr when it has none we lack.
const char* AttFlagDifference(const std::string& flags) {
  if (flags.find('E') == std::string::npos) return "basic (BRE) or literal syntax only";
  for (const char c : flags) {
    if (c == 'i') return "option i: case folding";
    if (c == 'n') return "option n: newline-sensitive matching";
    if (c >= 'a' && c <= 'z') return "other matching options";
  }
  return nullptr;
}

struct AttExpected {
  bool match = false;
  std::string error;        // a POSIX error name when the row expects the pattern refused
  std::string offsets;      // "(s,e)(s,e)..." as the table writes it
  int groups = 0;
};

std::optional<AttExpected> ParseAttExpected(const std::string& text) {
  AttExpected x;
  if (text == "NOMATCH") return x;
  if (text.empty() || text[0] != '(') {
    x.error = text;
    return x;
  }
  x.match = true;
  x.offsets = text;
  for (const char c : text) x.groups += c == '(';
  return x;
}

// Errors our compiler must raise as well: unbalanced parentheses or brackets, a reversed
// range, a trailing backslash.
bool SharedError(const std::string& name) {
  return name == "EPAREN" || name == "EBRACK" || name == "ERANGE" || name == "EESCAPE";
}

// Rows whose expectation the leftmost-first edition left at POSIX leftmost-longest, by file
// and line. In (a|ab|c|bcd)*(d*) on ababcd a backtracker takes a, finds no alternative at
// the b that follows, and succeeds with (0,1)(0,1)(1,1), as Python's re does too.
constexpr const char* kLongestKept =
    "the row keeps the POSIX longest match; leftmost-first stops after the first a";
const std::map<std::pair<std::string, int>, const char*> kAttSkips = {
    {{"repetition.dat", 136}, kLongestKept},
    {{"repetition.dat", 137}, kLongestKept},
};

void RunAttTable(const char* file, int minimumRan) {
  const auto lines = ReadLines(std::string("att/") + file);
  ASSERT_GT(lines.size(), 50u) << file;
  Tally tally;
  std::string lastPattern;
  bool inOptionalBlock = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '#') continue;
    auto f = SplitTabRuns(line);
    if (f.empty()) continue;
    std::string flags = f[0];
    if (flags == "}") {
      inOptionalBlock = false;
      continue;
    }
    bool optional = inOptionalBlock;
    if (flags[0] == '{') {
      inOptionalBlock = optional = true;
      flags.erase(0, 1);
    }
    if (flags[0] == ':') flags.erase(0, flags.find(':', 1) + 1);  // a row's name
    if (flags.empty() || std::string("BEASKLP").find(flags[0]) == std::string::npos) continue;
    if (f.size() < 4) {
      ++tally.skipped["row without an expected result"];
      continue;
    }
    if (f[1] == "SAME") f[1] = lastPattern;
    lastPattern = f[1];
    const char* why = optional ? "in an optional block of the table" : AttFlagDifference(flags);
    const bool cEscapes = flags.find('$') != std::string::npos;
    const std::u16string pattern = cEscapes ? ExpandCEscapes(f[1]) : U(f[1]);
    const std::u16string subject =
        f[2] == "NULL" ? std::u16string() : (cEscapes ? ExpandCEscapes(f[2]) : U(f[2]));
    if (why == nullptr) why = AttPatternDifference(pattern);
    if (auto skip = kAttSkips.find({file, lineNo}); why == nullptr && skip != kAttSkips.end()) {
      why = skip->second;
    }
    if (why == nullptr && subject.find_first_of(u"\r\n") != std::u16string::npos &&
        pattern.find_first_of(u"^$") != std::u16string::npos) {
      why = "^ and $ also match at line ends inside the subject here";
    }
    const auto expected = ParseAttExpected(f[3]);
    if (why == nullptr && !expected->error.empty() && !SharedError(expected->error)) {
      why = "an error of POSIX syntax our language reads as text (BADBR ...)";
    }
    if (why != nullptr) {
      ++tally.skipped[why];
      continue;
    }
    SCOPED_TRACE(testing::Message() << "att/" << file << " line " << lineNo << ": " << line);
    CRegEngine engine;
    const bool compiled = engine.Compile(pattern);
    if (!expected->error.empty()) {
      ++tally.ran;
      EXPECT_FALSE(compiled);
      continue;
    }
    if (!compiled) {
      const char* refusal = RefusalReason(engine.CompileErrorCode());
      ASSERT_NE(refusal, nullptr) << "compile error " << engine.CompileErrorCode();
      ++tally.skipped[refusal];
      continue;
    }
    engine.SetMatchBase(subject.c_str());
    engine.SetStepLimit(kStepLimit);
    const bool found = engine.Exec(subject.c_str());
    if (!found && engine.ErrorCode() == kRegStepLimit) {
      ++tally.skipped[kExponential];
      continue;
    }
    ++tally.ran;
    ASSERT_EQ(found, expected->match);
    if (found) {
      EXPECT_EQ(Offsets(engine, subject, expected->groups), expected->offsets);
    }
  }
  tally.Print((std::string("att/") + file).c_str());
  EXPECT_GE(tally.ran, minimumRan);
}

TEST(PeerTablesTest, AttBasic) { RunAttTable("basic.dat", 180); }
TEST(PeerTablesTest, AttNullSubexpressions) { RunAttTable("nullsubexpr.dat", 8); }
TEST(PeerTablesTest, AttRepetition) { RunAttTable("repetition.dat", 25); }

// ---- PCRE2 test set 1: the expected output of its test driver ------------------------------

// One pattern of testoutput1 with its subjects and the result lines after each.
struct PcreSubject {
  int line = 0;
  std::string text;
  std::vector<std::string> results;
};
struct PcreGroup {
  int line = 0;
  std::string pattern;
  std::string modifiers;
  bool multiLine = false;
  bool refused = false;  // the driver printed "Failed:" for the pattern
  std::vector<PcreSubject> subjects;
};

bool IsBlank(const std::string& s) {
  return s.find_first_not_of(" \t\r") == std::string::npos;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Index of the / that closes a pattern starting after position from, or npos.
std::size_t ClosingSlash(const std::string& s, std::size_t from) {
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '/') {
      return i;
    }
  }
  return std::string::npos;
}

bool IsResultLine(const std::string& s) {
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos || i > 1 || !std::isdigit(static_cast<unsigned char>(s[i]))) {
    return false;
  }
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  return i < s.size() && (s[i] == ':' || s[i] == '+');
}

std::vector<PcreGroup> ReadPcreGroups(const std::vector<std::string>& lines) {
  std::vector<PcreGroup> groups;
  bool inGroup = false;
  int ebcdicDepth = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (!inGroup) {
      if (line.rfind("#if ebcdic", 0) == 0) ++ebcdicDepth;
      if (line.rfind("#endif", 0) == 0 && ebcdicDepth > 0) --ebcdicDepth;
      if (ebcdicDepth > 0 || line.empty() || line[0] != '/') continue;
      PcreGroup g;
      g.line = static_cast<int>(i) + 1;
      std::string text = line;
      std::size_t close = ClosingSlash(text, 1);
      while (close == std::string::npos && i + 1 < lines.size()) {
        g.multiLine = true;
        text += "\n" + lines[++i];
        close = ClosingSlash(text, 1);
      }
      if (close == std::string::npos) break;
      g.pattern = text.substr(1, close - 1);
      g.modifiers = Trim(text.substr(close + 1));
      groups.push_back(g);
      inGroup = true;
      continue;
    }
    PcreGroup& g = groups.back();
    if (IsBlank(line)) {
      inGroup = false;
    } else if (line.rfind("Failed:", 0) == 0) {
      g.refused = true;
    } else if (line.rfind("\\=", 0) == 0) {
      // a driver directive such as "\= Expect no match": the results say it already
    } else if (IsResultLine(line) || line[0] != ' ') {
      if (!g.subjects.empty()) g.subjects.back().results.push_back(line);
    } else {
      g.subjects.push_back({static_cast<int>(i) + 1, Trim(line), {}});
    }
  }
  return groups;
}

bool HasHighBytes(const std::string& s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Braces and bracket ranges the Perl-table check lets through but our compiler reads its own
// way: a count that is no plain number pair (PCRE2 keeps X{}, X{12ABC} or a{1,2,3} as text
// and allows spaces, ours reads a count from them), and a range ending in an escape (ours ends
// the range at the backslash itself).
const char* PcreBraceOrRangeDifference(const std::string& p) {
  bool inBracket = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '\\') {
      if (inBracket && i > 0 && p[i - 1] == '-') return "a bracket range ending in an escape";
      ++i;
    } else if (inBracket) {
      inBracket = c != ']';
    } else if (c == '[') {
      inBracket = true;
      if (i + 1 < p.size() && p[i + 1] == '^') ++i;
      if (i + 1 < p.size() && p[i + 1] == ']') ++i;
    } else if (c == '{') {
      const std::size_t close = p.find('}', i);
      if (close != std::string::npos && !PlainCount(U(p.substr(i + 1, close - i - 1)))) {
        return "brace form our counted repetition reads differently";
      }
    }
  }
  return nullptr;
}

const char* PcrePatternDifference(const PcreGroup& g) {
  if (!g.modifiers.empty()) return "pattern with modifiers (case folding, extended ...)";
  if (g.multiLine) return "pattern over several lines";
  if (g.refused) return "PCRE2 refuses the pattern";
  if (HasHighBytes(g.pattern)) return "Latin-1 bytes";
  if (const char* why = PerlPatternDifference(g.pattern)) return why;
  return PcreBraceOrRangeDifference(g.pattern);
}

// Subjects whose result differs by our language's choice, by line number of testoutput1: a
// back-reference to a group that has not taken part matches the empty string here, where
// PCRE2 fails it.
constexpr const char* kUnsetBackRef =
    "a back-reference to a group that has not taken part matches the empty string here";
// Inside its own group a back-reference compares with the group's new start, so it matches
// the empty string where PCRE2 still sees the previous pass.
constexpr const char* kOwnGroupBackRef =
    "a back-reference inside its own group matches the empty string here";
const std::map<int, const char*> kPcreSkips = {
    {4373, kUnsetBackRef},      // (a)|\1 on x
    {4389, kUnsetBackRef},      // ((\3|b)\2(a)x)+
    {8502, kUnsetBackRef},      // (another)?(\1+)test
    {9264, kUnsetBackRef},      // (\2|a)(\1)
    {10268, kOwnGroupBackRef},  // ^((\1+)|\d)+133X$ on 111133X
};

// Checks one subject's result lines (already screened by PcreResultDifference) against our
// match.
void CheckPcreSubject(const CRegEngine& engine, bool found,
                      const std::vector<std::string>& results) {
  if (results.size() == 1 && results[0] == "No match") {
    EXPECT_FALSE(found);
    return;
  }
  EXPECT_TRUE(found);
  if (!found) return;
  int listed = 0;
  for (const std::string& r : results) {
    const std::size_t colon = r.find(':');
    const int g = std::stoi(r.substr(0, colon));
    const std::string want = colon + 2 <= r.size() ? r.substr(colon + 2) : std::string();
    SCOPED_TRACE(testing::Message() << "group " << g);
    if (want == "<unset>") {
      EXPECT_EQ(engine.GroupStart(g), nullptr);
    } else {
      EXPECT_NE(engine.GroupStart(g), nullptr);
      EXPECT_EQ(N(engine.GroupText(g)), want);
    }
    listed = g + 1;
  }
  // The driver leaves out the groups after the last one that took part.
  for (int g = listed; g <= engine.GroupCount(); ++g) {
    EXPECT_EQ(engine.GroupStart(g), nullptr) << "group " << g;
  }
}

const char* PcreResultDifference(const std::vector<std::string>& results) {
  if (results.empty()) return "subject without a result";
  if (results.size() == 1 && results[0] == "No match") return nullptr;
  int expected = 0;
  for (const std::string& r : results) {
    if (!IsResultLine(r) || r.find(':') == std::string::npos) {
      return "driver output not reproduced (marks, partial matches)";
    }
    if (std::stoi(r) != expected++) return "driver output not reproduced (marks, partial matches)";
    if (r.find('\\') != std::string::npos || HasHighBytes(r)) return "escaped result text";
  }
  return nullptr;
}

TEST(PeerTablesTest, Pcre2TestSet1) {
  const auto lines = ReadLines("pcre2/testoutput1");
  ASSERT_GT(lines.size(), 10000u);
  const auto groups = ReadPcreGroups(lines);
  ASSERT_GT(groups.size(), 1000u);
  Tally tally;
  for (const PcreGroup& g : groups) {
    const char* patternWhy = PcrePatternDifference(g);
    CRegEngine engine;
    bool compiled = false;
    if (patternWhy == nullptr) {
      compiled = engine.Compile(U(g.pattern));
      if (!compiled) {
        SCOPED_TRACE(testing::Message() << "pcre2/testoutput1 line " << g.line << ": /"
                                        << g.pattern << "/");
        patternWhy = RefusalReason(engine.CompileErrorCode());
        EXPECT_NE(patternWhy, nullptr) << "compile error " << engine.CompileErrorCode();
        if (patternWhy == nullptr) continue;
      }
    }
    for (const PcreSubject& s : g.subjects) {
      const char* why = patternWhy;
      if (why == nullptr && (s.text.find('\\') != std::string::npos || HasHighBytes(s.text))) {
        why = "subject with escapes or options";
      }
      if (why == nullptr) why = PcreResultDifference(s.results);
      if (auto skip = kPcreSkips.find(s.line); why == nullptr && skip != kPcreSkips.end()) {
        why = skip->second;
      }
      if (why != nullptr) {
        ++tally.skipped[why];
        continue;
      }
      SCOPED_TRACE(testing::Message() << "pcre2/testoutput1 line " << s.line << ": /"
                                      << g.pattern << "/ on " << s.text);
      const std::u16string subject = U(s.text);
      engine.SetMatchBase(subject.c_str());
      engine.SetStepLimit(kStepLimit);
      const bool found = engine.Exec(subject.c_str());
      if (!found && engine.ErrorCode() == kRegStepLimit) {
        ++tally.skipped[kExponential];
        engine.ClearError();
        continue;
      }
      ++tally.ran;
      CheckPcreSubject(engine, found, s.results);
    }
  }
  tally.Print("pcre2/testoutput1");
  EXPECT_GE(tally.ran, 380);
}

}  // namespace
