// Windows of whole lines: how a text is cut, and that queries whose matches hold no line feed
// find in the windows what they find in the whole text.

#include "cli/LineWindows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cli/FindQueries.h"
#include "core/Utf.h"

namespace {

// Each unit is drawn uniformly from the nine entries, so a line feed, listed twice, comes about
// twice as often as any other unit. Carriage returns, NULs and a non-ASCII unit are included so
// that windows meet them. A length of zero gives an empty text.
std::u16string RandomText(std::mt19937& rng, std::size_t length) {
  static const char16_t kUnits[] = {u'a', u'b', u'1', u' ', u'\n', u'\n', u'\r', u'\u732B', u'\0'};
  std::u16string text;
  for (std::size_t i = 0; i < length; ++i) text += kUnits[rng() % std::size(kUnits)];
  return text;
}

// Hands text on in random pieces; returns the windows with their offsets and last flags.
struct Window {
  std::u16string text;
  // Position of the window's first unit within the whole text.
  std::size_t offset;
  // Set only on the window handed over by Finish, or with it.
  bool last;
};
// Feeds the text in pieces of 1 to 9 units, never more than remain, and keeps every window
// visited. The visitor always returns true, so the cutter is never told to stop. Finish runs even
// for an empty text, which is why the caller may expect at least one window.
std::vector<Window> Cut(const std::u16string& text, std::size_t size, std::mt19937& rng) {
  std::vector<Window> windows;
  LineWindows cutter(size);
  const LineWindows::Visit keep = [&](const std::u16string& w, std::size_t offset, bool last) {
    windows.push_back({w, offset, last});
    return true;
  };
  for (std::size_t at = 0; at < text.size();) {
    // Example: with at = 55 on a 60-unit text and 1 + rng() % 9 = 8, the piece is cut to the 5
    // units left.
    const std::size_t n = std::min<std::size_t>(1 + rng() % 9, text.size() - at);
    EXPECT_TRUE(cutter.Add(std::u16string_view(text).substr(at, n), keep));
    at += n;
  }
  EXPECT_TRUE(cutter.Finish(keep));
  return windows;
}

// Over 500 random texts and window sizes from 1 to 12, this checks four things: each window starts
// where the previous one ended, only the final window is marked last, every other window ends with
// a line feed, and the windows joined give back the text.
TEST(LineWindows, CutsAfterLineFeedsAndLosesNothing) {
  std::mt19937 rng(1217u);
  for (int round = 0; round < 500; ++round) {
    const std::u16string text = RandomText(rng, rng() % 60);
    const std::size_t size = 1 + rng() % 12;
    const std::vector<Window> windows = Cut(text, size, rng);
    ASSERT_FALSE(windows.empty());
    std::u16string joined;
    for (std::size_t i = 0; i < windows.size(); ++i) {
      const Window& w = windows[i];
      EXPECT_EQ(w.offset, joined.size());
      EXPECT_EQ(w.last, i + 1 == windows.size());
      if (!w.last) {
        ASSERT_FALSE(w.text.empty());
        EXPECT_EQ(w.text.back(), u'\n');
      } else {
        // So an empty last window appears only when the whole text is empty.
        EXPECT_EQ(w.text.empty(), text.empty()) << "a last window holds text unless there is none";
      }
      if (i > 0) {
        EXPECT_NE(w.text[0], u'\0') << "a window never starts a piece ended by a NUL";
      }
      joined += w.text;
    }
    EXPECT_EQ(joined, text);
  }
}

// The spans of every match, as `qmorph find` gathers them: the whole text at once, or window
// by window, a window leaving a match at its end to the next one.
std::vector<std::pair<std::size_t, std::size_t>> Matches(FindQueries& queries, const std::vector<Window>& windows) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (const Window& w : windows) {
    queries.Search(w.text, [&](const FindHit& hit) {
      // A hit starting at or past the end of a window that is not the last is dropped, and
      // returning false ends the search of that window. The next window's offset equals that
      // position, so such a match, for example "$" just after a line feed, is counted once, by the
      // next window.
      if (!w.last && hit.match.start >= w.text.size()) return false;
      // Window-relative positions become whole-text positions by adding the window's offset.
      spans.push_back({w.offset + hit.match.start, w.offset + hit.match.end});
      return true;
    });
  }
  return spans;
}

// Each query set must compile and report LineLocal. Then, for 500 random texts cut into windows of
// 1 to 10, the matches found window by window must equal those found in a single window holding
// the whole text. That single window is marked last, so it drops no hit.
TEST(LineWindows, LineLocalQueriesFindWhatTheWholeTextGives) {
  const std::vector<std::vector<std::string>> queries = {
      {"$"},    {"^"},      {"^$"},   {"a*"},       {"<"},        {">"},       {"\\d+"},
      {".*"},   {"a+$"},    {"<\\a"}, {"(a|b)\\1"}, {"[^\\N]*$"}, {"\\r"},     {"b>", "^a*"},
      {"猫?"},  {"\\S+"},   {"x*$"},  {"\\w*"},     {"^\\r?$"},   {".{-0,2}b"},
  };
  std::mt19937 rng(20261217u);
  for (const std::vector<std::string>& sources : queries) {
    std::vector<FindQuery> list;
    for (const std::string& s : sources) list.push_back({s, false});
    FindQueries compiled;
    std::string error;
    ASSERT_TRUE(compiled.Compile(list, nullptr, error)) << error;
    ASSERT_TRUE(compiled.LineLocal()) << sources[0];
    for (int round = 0; round < 500; ++round) {
      const std::u16string text = RandomText(rng, rng() % 60);
      const std::vector<Window> windows = Cut(text, 1 + rng() % 10, rng);
      // One window that is both first and last, at offset 0, stands for searching the whole text
      // at once.
      const std::vector<Window> whole = {{text, 0, true}};
      ASSERT_EQ(Matches(compiled, windows), Matches(compiled, whole)) << sources[0] << " on " << testing::PrintToString(Utf16ToUtf8(text)) << " windows "
          << windows.size();
    }
  }
}

// An escaped line feed, a class that includes space characters, a dot and a negated class may all
// take a line feed, so none of them may be reported as line-local.
TEST(LineWindows, QueriesThatMayTakeALineFeedAreSearchedWhole) {
  for (const char* source : {"a\\nb", "\\s+", ".", "[^a]"}) {
    FindQueries compiled;
    std::string error;
    ASSERT_TRUE(compiled.Compile({{source, false}}, nullptr, error)) << error;
    EXPECT_FALSE(compiled.LineLocal()) << source;
  }
  FindQueries plain;
  std::string error;
  // The same holds when the flag is true and the source holds an actual line feed character.
  ASSERT_TRUE(plain.Compile({{"a\nb", true}}, nullptr, error));
  EXPECT_FALSE(plain.LineLocal());
}

}  // namespace
