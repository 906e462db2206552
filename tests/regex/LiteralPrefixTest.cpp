// The literal-prefix prefilter: which patterns get one and with which literals, the scan
// against a plain position-by-position search (both of its passes, at every alignment, up to
// an unmapped page), and searches with the prefilter against the same searches without it.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "regex/LiteralPrefixScan.h"
#include "regex/RegLiteralPrefixes.h"
#include "regex/RegEngine.h"

using qmregex::LiteralPrefixScan;

namespace {

std::string Join(const std::vector<std::u16string>& literals) {
  std::string out;
  for (const std::u16string& s : literals) out += (out.empty() ? "" : ",") + N(s);
  return out;
}

// ---- Which patterns get literals ------------------------------------------------------------

struct PrefixCase {
  int line;
  std::u16string pattern;
  const char* literals;  // sorted and joined by commas; "" for no prefilter
};

const PrefixCase kPrefixCases[] = {
    {__LINE__, u"struct|union|enum|typedef|static", "enum,static,struct,typedef,union"},
    {__LINE__, u"(struct|union) +[a-z_]+", "struct,union"},
    {__LINE__, u"a|b", "a,b"},
    // One literal beginning with another: the shorter one begins every match of both.
    {__LINE__, u"abc|ab", "ab"},
    {__LINE__, u"ab|abc|abd|b", "ab,b"},
    {__LINE__, u"ab|ab", "ab"},
    // Zero-width tests before the literals decide nothing about what a match begins with.
    {__LINE__, u"^(ab|cd)", "ab,cd"},
    {__LINE__, u"<(ab|cd)>", "ab,cd"},
    {__LINE__, u"$ab|cd", "ab,cd"},
    // Optional and repeated groups: what follows them can begin a match too.
    {__LINE__, u"(ab)?cd", "ab,cd"},
    {__LINE__, u"(ab|cd)*ef", "ab,cd,ef"},
    {__LINE__, u"(ab|cd)+ef", "ab,cd"},
    {__LINE__, u"((ab|c)|de)f", "ab,c,de"},
    // A match that can be empty, or that can begin with something else than a literal.
    {__LINE__, u"ab|", ""},
    {__LINE__, u"|ab", ""},
    {__LINE__, u"(ab|)cd|ef", "ab,cd,ef"},
    {__LINE__, u"(ab|cd)*", ""},
    {__LINE__, u"(ab)?", ""},
    {__LINE__, u"ab|[cd]e", ""},
    {__LINE__, u"ab|.c", ""},
    {__LINE__, u"ab|c*d", ""},
    {__LINE__, u"ab|c+d", ""},
    {__LINE__, u"ab|\\dc", ""},
    {__LINE__, u"ab|\\nc", ""},
    {__LINE__, u"(a)\\1|bc", "a,bc"},
    {__LINE__, u"(a)|\\1bc", ""},
    // One leading literal: the single-literal search serves it already.
    {__LINE__, u"abc", ""},
    {__LINE__, u"abc|abd", "abc,abd"},
};

TEST(LiteralPrefixTest, PatternsAndTheirLiterals) {
  for (const PrefixCase& c : kPrefixCases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << N(c.pattern));
    CRegEngine engine;
    ASSERT_TRUE(engine.Compile(c.pattern)) << engine.CompileErrorCode();
    std::vector<std::u16string> want;
    for (std::string rest = c.literals; !rest.empty();) {
      const std::size_t comma = rest.find(',');
      want.push_back(U(rest.substr(0, comma)));
      rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Join(engine.LiteralPrefixes().Prefixes()), Join(want));
    EXPECT_TRUE(engine.LiteralPrefixes().Check());
  }
}

TEST(LiteralPrefixTest, LimitsOnTheLiterals) {
  // A long literal is cut; the attempt still compares all of it.
  const std::u16string longer(40, u'x');
  CRegEngine engine;
  ASSERT_TRUE(engine.Compile(longer + u"y|ab"));
  ASSERT_EQ(engine.LiteralPrefixes().Prefixes().size(), 2u);
  EXPECT_EQ(engine.LiteralPrefixes().Prefixes()[1], std::u16string(32, u'x'));
  const std::u16string almost = u"z" + longer + u"z";
  EXPECT_FALSE(engine.Exec(almost.c_str()));
  const std::u16string whole = u"z" + longer + u"y";
  ASSERT_TRUE(engine.Exec(whole.c_str()));
  EXPECT_EQ(engine.GroupStart(0), whole.c_str() + 1);
  EXPECT_EQ(engine.GroupEnd(0), whole.c_str() + whole.size());

  // Many alternatives: up to the limit they are kept, beyond it the pattern has none.
  auto alternatives = [](std::size_t n) {
    std::u16string pattern;
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) pattern += u'|';
      pattern += static_cast<char16_t>(u'A' + i / 26);
      pattern += static_cast<char16_t>(u'a' + i % 26);
    }
    return pattern;
  };
  ASSERT_TRUE(engine.Compile(alternatives(qmregex::kMaxLiteralPrefixes)));
  EXPECT_EQ(engine.LiteralPrefixes().Prefixes().size(), qmregex::kMaxLiteralPrefixes);
  EXPECT_FALSE(engine.LiteralPrefixes().Vectored());
  ASSERT_TRUE(engine.Compile(alternatives(qmregex::kMaxLiteralPrefixes + 1)));
  EXPECT_TRUE(engine.LiteralPrefixes().Empty());
  // A later compile forgets the literals of the one before.
  ASSERT_TRUE(engine.Compile(u"ab|cd"));
  ASSERT_TRUE(engine.Compile(u"x+"));
  EXPECT_TRUE(engine.LiteralPrefixes().Empty());
}

TEST(LiteralPrefixTest, OnlyALoneLiteralIsPure) {
  // Callers search for a pure literal's occurrences by other means: only a pattern that is
  // one literal and nothing else may say it is one.
  const struct {
    const char16_t* pattern;
    const char16_t* pure;
  } cases[] = {{u"abc", u"abc"}, {u"ab|cd", u""}, {u"ab|", u""}, {u"(ab)", u""}, {u"ab*", u""},
               {u"^ab", u""}, {u"\u3042\u3044", u"\u3042\u3044"}};
  for (const auto& c : cases) {
    CRegEngine engine;
    ASSERT_TRUE(engine.Compile(c.pattern));
    EXPECT_EQ(N(std::u16string(engine.PureLiteral())), N(c.pure)) << N(c.pattern);
  }
}

// ---- The scan ---------------------------------------------------------------------------------

// The first position at or after from where a literal begins, one position at a time.
std::size_t PlainFind(const std::vector<std::u16string>& literals, const char16_t* text,
                      std::size_t from) {
  const std::size_t end = std::char_traits<char16_t>::length(text);
  for (std::size_t at = from; at < end; ++at) {
    for (const std::u16string& s : literals) {
      if (end - at >= s.size() && std::equal(s.begin(), s.end(), text + at)) return at;
    }
  }
  return end;
}

// Units of the random literals and texts: a few letters, so that literals overlap and share
// their first units, CR, and both halves of a surrogate pair, which sort above the rest.
constexpr char16_t kUnits[] = {u'a', u'b', u'c', u'\r', 0xD83D, 0xDE00};

std::u16string RandomText(std::mt19937& rng, std::size_t maxLength) {
  std::u16string s(rng() % (maxLength + 1), u'a');
  for (char16_t& c : s) c = kUnits[rng() % std::size(kUnits)];
  return s;
}

std::vector<std::u16string> RandomLiterals(std::mt19937& rng, std::size_t count) {
  std::vector<std::u16string> literals;
  for (std::size_t i = 0; i < count; ++i) {
    std::u16string s = RandomText(rng, 4);
    if (s.empty()) s = u"a";
    literals.push_back(s);
  }
  return literals;
}

// The vector passes this processor has: eight positions per step, and sixteen where it has
// AVX2. The scan tests run each.
std::vector<bool> WidthsHere() {
  LiteralPrefixScan probe;
  probe.AllowWide(true);
  return probe.Wide() ? std::vector<bool>{false, true} : std::vector<bool>{false};
}

// Every start of text inside a buffer placed at each of the sixteen unit offsets of a 32-byte
// block, so the scan's first block, its middle blocks and its last block all meet every case,
// with each vector pass.
void CheckScan(LiteralPrefixScan& scan, const std::vector<std::u16string>& literals,
               const std::u16string& text) {
  std::vector<char16_t> buffer(text.size() + 64, u'a');
  for (const bool wide : WidthsHere()) {
    scan.AllowWide(wide);
    for (std::size_t shift = 0; shift < 16; ++shift) {
      char16_t* at = buffer.data() + 16 - (reinterpret_cast<std::uintptr_t>(buffer.data()) / 2) % 16 + shift;
      std::copy(text.begin(), text.end(), at);
      at[text.size()] = 0;
      for (std::size_t from = 0; from <= text.size(); ++from) {
        const std::size_t want = PlainFind(literals, at, from);
        ASSERT_EQ(static_cast<std::size_t>(scan.Find(at + from) - at), want)
            << "literals " << Join(literals) << " text \"" << N(text) << "\" from " << from
            << " shift " << shift << " wide " << wide;
        const bool starts = want == from && from < text.size();
        ASSERT_EQ(scan.StartsAt(at + from), starts) << "text \"" << N(text) << "\" at " << from;
      }
    }
  }
}

TEST(LiteralPrefixScanTest, FindsWhatAPlainSearchFinds) {
  std::mt19937 rng(7u);
  int vectored = 0;
  int hashed = 0;
  for (int round = 0; round < 400; ++round) {
    // Up to forty literals (many share their first units): both the vector pass (eight keys
    // or fewer) and the table.
    const std::vector<std::u16string> literals = RandomLiterals(rng, 1 + rng() % 40);
    LiteralPrefixScan scan;
    scan.Build(literals);
    ASSERT_TRUE(scan.Check()) << Join(literals);
    (scan.Vectored() ? vectored : hashed)++;
    for (int t = 0; t < 5; ++t) CheckScan(scan, literals, RandomText(rng, 48));
  }
  // Both passes were exercised often.
  EXPECT_GT(vectored, 100);
  EXPECT_GT(hashed, 100);
}

TEST(LiteralPrefixScanTest, EdgesOfTheText) {
  struct Case {
    int line;
    std::vector<std::u16string> literals;
    std::u16string text;
    std::size_t want;
  };
  const Case cases[] = {
      {__LINE__, {u"ab", u"cd"}, u"", 0},
      {__LINE__, {u"ab", u"cd"}, u"ab", 0},
      {__LINE__, {u"ab", u"cd"}, u"xxxxxxxxxxxxxxxcd", 15},   // at the very end, past a block
      {__LINE__, {u"ab", u"cd"}, u"xxxxxxxxxxxxxxxxc", 17},   // cut by the end
      {__LINE__, {u"ab", u"cd"}, u"xxxxxxxa", 8},             // the key's second unit is the NUL
      {__LINE__, {u"abc", u"cd"}, u"xxxxxxxxabxcd", 11},      // a key without its literal
      {__LINE__, {u"x"}, u"yyyyyyyyyyyyyyyyyyyyx", 20},       // one-unit literals
      {__LINE__, {u"\U0001F600"}, u"\xD83D\xD83D\xDE01\xD83D\xDE00", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    LiteralPrefixScan scan;
    scan.Build(c.literals);
    const std::u16string text = c.text;
    EXPECT_EQ(static_cast<std::size_t>(scan.Find(text.c_str()) - text.c_str()), c.want);
    CheckScan(scan, c.literals, c.text);
  }
  // The text ends at its first NUL: a literal after it is not found. A search from the next
  // piece finds what is there, whatever lies before it in the same block.
  LiteralPrefixScan scan;
  scan.Build({u"cd", u"yz"});
  const char16_t pieces[] = u"xxab\0cdxxxxxxxxxxxxxxxxcd";
  alignas(32) char16_t buffer[64] = {};
  for (const bool wide : WidthsHere()) {
    scan.AllowWide(wide);
    for (std::size_t shift = 0; shift < 16; ++shift) {
      SCOPED_TRACE(testing::Message() << "shift " << shift << " wide " << wide);
      char16_t* at = buffer + shift;
      std::copy(std::begin(pieces), std::end(pieces), at);
      EXPECT_EQ(scan.Find(at), at + 4);
      EXPECT_EQ(scan.Find(at + 5), at + 5);
      EXPECT_EQ(scan.Find(at + 6), at + 23);
    }
  }
}

// Text between two pages no one may read, starting right after the first or ending right
// before the second: a read into a page the text does not touch would fault here.
TEST(LiteralPrefixScanTest, ReadsNoPageTheTextDoesNotTouch) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* map = mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  auto* bytes = static_cast<unsigned char*>(map);
  ASSERT_EQ(mprotect(bytes, page, PROT_NONE), 0);
  ASSERT_EQ(mprotect(bytes + 2 * page, page, PROT_NONE), 0);
  auto* begin = reinterpret_cast<char16_t*>(bytes + page);
  auto* end = reinterpret_cast<char16_t*>(bytes + 2 * page);
  for (const int pass : {0, 1, 2}) {  // the table, then each vector pass
    std::vector<std::u16string> literals{u"ab", u"cd"};
    if (pass == 0) {
      for (char16_t c = u'e'; c < u'q'; ++c) literals.push_back(std::u16string{c, c});
    }
    LiteralPrefixScan scan;
    scan.Build(literals);
    scan.AllowWide(pass == 2);
    if (pass == 2 && !scan.Wide()) continue;  // a processor without AVX2
    for (std::size_t length = 0; length < 40; ++length) {
      SCOPED_TRACE(testing::Message() << "pass " << pass << " length " << length);
      char16_t* text = end - length - 1;
      std::fill(text, end - 1, u'x');
      end[-1] = 0;
      EXPECT_EQ(scan.Find(text), end - 1);
      std::fill(begin, begin + length, u'x');
      begin[length] = 0;
      EXPECT_EQ(scan.Find(begin), begin + length);
      if (length >= 2) {
        end[-3] = u'c';
        end[-2] = u'd';
        EXPECT_EQ(scan.Find(text), end - 3);
        begin[0] = u'a';
        begin[1] = u'b';
        EXPECT_EQ(scan.Find(begin), begin);
      }
    }
  }
  munmap(map, 3 * page);
}

// ---- Searches with and without the prefilter ------------------------------------------------

struct Outcome {
  bool found = false;
  std::vector<std::ptrdiff_t> spans;  // start and end of group 0 and each group, -1 if absent
  bool operator==(const Outcome&) const = default;
};

Outcome Take(const CRegEngine& e, bool found, const char16_t* base) {
  Outcome o;
  o.found = found;
  if (!found) return o;
  for (int g = 0; g <= e.GroupCount(); ++g) {
    o.spans.push_back(e.GroupStart(g) ? e.GroupStart(g) - base : -1);
    o.spans.push_back(e.GroupEnd(g) ? e.GroupEnd(g) - base : -1);
  }
  return o;
}

std::string Describe(const Outcome& o) {
  if (!o.found) return "no match";
  std::string out;
  for (std::ptrdiff_t v : o.spans) out += std::to_string(v) + " ";
  return out;
}

// The pattern around a random set of literals: bare, in a group with something after it, or
// behind a zero-width test.
std::u16string Around(std::mt19937& rng, const std::vector<std::u16string>& literals) {
  std::u16string alternation;
  for (const std::u16string& s : literals) alternation += (alternation.empty() ? u"" : u"|") + s;
  switch (rng() % 6) {
    case 0: return u"(" + alternation + u")c";
    case 1: return u"(" + alternation + u")[ab]+";
    case 2: return u"(" + alternation + u")\\1";
    case 3: return u"^(" + alternation + u")";
    case 4: return u"(" + alternation + u")$";
    default: return alternation;
  }
}

TEST(LiteralPrefixTest, SearchesFindWhatTheyFindWithoutThePrefilter) {
  std::mt19937 rng(20261217u);
  int prefiltered = 0;
  for (int round = 0; round < 600; ++round) {
    const std::vector<std::u16string> literals = RandomLiterals(rng, 2 + rng() % 12);
    const std::u16string pattern = Around(rng, literals);
    CRegEngine with;
    CRegEngine without;
    ASSERT_TRUE(with.Compile(pattern)) << N(pattern);
    ASSERT_TRUE(without.Compile(pattern));
    without.SetLiteralPrefilter(false);
    if (!with.LiteralPrefixes().Empty()) ++prefiltered;
    for (int t = 0; t < 6; ++t) {
      // Pieces of a text split by NUL, as a caller hands a text holding NUL: the search must
      // stay inside the first piece.
      std::u16string text = RandomText(rng, 40);
      if (rng() % 4 == 0) text += std::u16string(1, u'\0') + literals[0] + RandomText(rng, 8);
      text += u'\0';
      const char16_t* base = text.c_str();
      const auto size = static_cast<std::ptrdiff_t>(std::char_traits<char16_t>::length(base));
      with.SetMatchBase(base);
      without.SetMatchBase(base);
      for (std::ptrdiff_t from = 0; from <= size; ++from) {
        const Outcome a = Take(with, with.Exec(base + from), base);
        const Outcome b = Take(without, without.Exec(base + from), base);
        ASSERT_EQ(a, b) << N(pattern) << " on \"" << N(text) << "\" forward from " << from
                        << ": " << Describe(a) << " instead of " << Describe(b);
        const Outcome c = Take(with, with.ExecBackward(base, from), base);
        const Outcome d = Take(without, without.ExecBackward(base, from), base);
        ASSERT_EQ(c, d) << N(pattern) << " on \"" << N(text) << "\" backward from " << from
                        << ": " << Describe(c) << " instead of " << Describe(d);
      }
    }
  }
  // Nearly every pattern had the prefilter (only an empty match or a lone literal has none).
  EXPECT_GT(prefiltered, 500);
}

}  // namespace
