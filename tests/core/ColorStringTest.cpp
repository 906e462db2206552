/*
 * Tests CColorString, a UTF-16 text with a line-start index, per-line states and foreground and
 * background colour arrays, and CColorArray, which stores colours at 0, 1 or 4 bytes per element.
 * Fixed cases pin down line starts, the mapping from position to line, out-of-range edits,
 * self-insertion and NUL handling. A long random edit sequence checks the text, the colours and
 * the index against a plain model after each step, with CheckLines as the judge of the index.
 * Further tests cover nested update batches, bookmarks kept by line number, lock release and
 * clearing the highlight definition.
 */
#include "core/ColorString.h"

#include <gtest/gtest.h>

#include <future>
#include <random>
#include <thread>

namespace {

// Collects the start of each index entry, so a test can compare the whole index with one vector.
std::vector<int32_t> Starts(const CColorString& s) {
  std::vector<int32_t> starts;
  for (const LineEntry& e : s.Lines()) starts.push_back(e.start);
  return starts;
}

// Wraps CheckLines and prints the problem text it fills when the index is inconsistent.
void ExpectConsistent(const CColorString& s) {
  std::string problem;
  EXPECT_TRUE(s.CheckLines(&problem)) << problem;
}

TEST(ColorString, LineIndexOfSmallTexts) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<int32_t> starts;
    std::vector<std::pair<int32_t, int32_t>> posToLine;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"empty", u"", {0}, {{0, 0}, {5, 0}, {-1, 0}}, {u""}},
      {"a LF b LF", u"a\nb\n", {0, 2, 4}, {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {99, 2}}, {u"a", u"b", u""}},
      {"CR LF", u"a\r\nb", {0, 3}, {{1, 0}, {2, 0}, {3, 1}}, {u"a\r", u"b"}},
      {"only LFs", u"\n\n", {0, 1, 2}, {{0, 0}, {1, 1}, {2, 2}}, {u"", u"", u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CColorString s;
    ASSERT_TRUE(s.Assign(c.text));
    EXPECT_EQ(Starts(s), c.starts);
    EXPECT_EQ(s.LineCount(), static_cast<int32_t>(c.starts.size()));
    for (auto [pos, line] : c.posToLine) EXPECT_EQ(s.LineFromPos(pos), line) << "pos " << pos;
    for (size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(s.GetLine(static_cast<int32_t>(k)), c.lines[k]);
    // Asking for the line one past the last gives an empty string rather than failing.
    EXPECT_EQ(s.GetLine(static_cast<int32_t>(c.lines.size())), u"");
    ExpectConsistent(s);
  }
}

// Even before any text is assigned, the index reports a single line that starts at 0.
TEST(ColorString, EmptyIndexActsAsOneLine) {
  CColorString s;
  EXPECT_EQ(s.LineCount(), 1);
  EXPECT_EQ(s.LineFromPos(3), 0);
  EXPECT_EQ(s.LineStart(0), 0);
  ASSERT_TRUE(s.Insert(0, u"ab\ncd"));  // the first insert builds entry 0 itself
  EXPECT_EQ(Starts(s), (std::vector<int32_t>{0, 3}));
  ExpectConsistent(s);
}

TEST(ColorString, InsertAndEraseKeepTheIndex) {
  CColorString s;
  s.Assign(u"ab");
  ASSERT_TRUE(s.Insert(1, u"x\ny\n"));
  EXPECT_EQ(s.Text(), u"ax\ny\nb");
  EXPECT_EQ(Starts(s), (std::vector<int32_t>{0, 3, 5}));
  ExpectConsistent(s);

  s.Assign(u"l0\nl1\nl2\nl3\n");
  // Removing "0\nl1\n" leaves "l" + "l2\nl3\n", whose lines "ll2\n" and "l3\n" end at 4 and 7.
  ASSERT_TRUE(s.Erase(1, 5));  // "0\nl1\n" holds two LF
  EXPECT_EQ(s.Text(), u"ll2\nl3\n");
  EXPECT_EQ(Starts(s), (std::vector<int32_t>{0, 4, 7}));
  ExpectConsistent(s);

  ASSERT_TRUE(s.Erase(5, 100));  // runs past the end: the tail only
  EXPECT_EQ(s.Text(), u"ll2\nl");
  // Both colour arrays shrink with the text, one element per character.
  EXPECT_EQ(s.foreColors.size(), 5u);
  EXPECT_EQ(s.backColors.size(), 5u);
  ExpectConsistent(s);
}

TEST(ColorString, OutOfRangeEditsChangeNothing) {
  CColorString s;
  s.Assign(u"abc");
  // Position 4 lies past a three-character text and fails. Position 3, the end, is accepted, but
  // GetChar reads 0 there and GetText clamps its range to the text.
  EXPECT_FALSE(s.Insert(4, u"x"));
  EXPECT_FALSE(s.Insert(-1, u"x"));
  EXPECT_FALSE(s.InsertChar(9, u'x'));
  EXPECT_FALSE(s.Erase(4, 1));
  EXPECT_FALSE(s.Erase(-1, 1));
  EXPECT_TRUE(s.Insert(3, u""));
  EXPECT_EQ(s.Text(), u"abc");
  EXPECT_EQ(s.GetChar(3), 0);
  EXPECT_EQ(s.GetText(4, 9), u"");
  EXPECT_EQ(s.GetText(1, 99), u"bc");
  ExpectConsistent(s);
}

TEST(ColorString, InsertingItsOwnTextIsSafe) {
  CColorString s;
  s.Assign(u"ab\ncd");
  // The argument views the very buffer being changed. The result shows that the original "ab\ncd"
  // went in whole after "a", and that the second insert took "\ncdb" from offsets 3 to 6 of the
  // new text.
  ASSERT_TRUE(s.Insert(1, s.Text()));
  EXPECT_EQ(s.Text(), u"aab\ncdb\ncd");
  ASSERT_TRUE(s.Insert(0, std::u16string_view(s.Text()).substr(3, 4)));
  EXPECT_EQ(s.Text(), u"\ncdbaab\ncdb\ncd");
  ExpectConsistent(s);
}

TEST(ColorString, TextStopsAtTheFirstNul) {
  CColorString s;
  // Only the part before the NUL is kept, both on Assign and on Insert, where "x\0y" adds just
  // "x".
  s.Assign(std::u16string(u"ab\0cd", 5));
  EXPECT_EQ(s.Text(), u"ab");
  s.Insert(1, std::u16string_view(u"x\0y", 3));
  EXPECT_EQ(s.Text(), u"axb");
  ExpectConsistent(s);
}

TEST(ColorString, BookmarksFollowLineNumbers) {
  CColorString s;
  s.Assign(u"one\ntwo\nthree\n");
  s.SetLineState(1, kLineBookmark);
  s.Insert(5, u"\n");  // split the bookmarked line "two": the first half keeps it
  EXPECT_EQ(s.LineState(1), kLineBookmark);
  EXPECT_EQ(s.LineState(2), 0);
  s.SetLineState(3, kLineBookmark);  // "three"
  s.Erase(4, 6);                     // "t\nwo\nt" merges lines 1 to 3 into line 1
  EXPECT_EQ(s.Text(), u"one\nhree\n");
  EXPECT_EQ(s.LineState(1), kLineBookmark);
  EXPECT_EQ(s.LineState(2), 0);
  // A rebuild keeps states by number, not by content.
  s.SetLineState(2, kLineBookmark);
  s.Assign(u"new first\nnew second\nthird\n");
  EXPECT_EQ(s.LineState(1), kLineBookmark);
  EXPECT_EQ(s.LineState(2), kLineBookmark);
  ExpectConsistent(s);
}

TEST(ColorString, LongestLineIsTheFirstOfTheLongest) {
  struct Case {
    std::u16string text;
    int32_t longest;
  } cases[] = {
      {u"", 0}, {u"ab\ncd", 0}, {u"a\nbcd\nefg", 1}, {u"a\nb\nlongest", 2}, {u"abc\n\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.longest);
    CColorString s;
    s.Assign(c.text);
    EXPECT_EQ(s.longestLine, c.longest);
  }
}

TEST(ColorString, NestedUpdatesRebuildOnceAtTheEnd) {
  CColorString s;
  s.Assign(u"a");
  s.BeginUpdate();
  s.BeginUpdate();
  // Only the EndUpdate that brings the depth back to 0 rebuilds the index; the inner one leaves it
  // stale at one line.
  s.Assign(u"x\ny\nz");  // inside the batch: the index stays stale
  EXPECT_EQ(s.LineCount(), 1);
  s.EndUpdate();
  EXPECT_EQ(s.LineCount(), 1);
  s.EndUpdate();
  EXPECT_EQ(s.LineCount(), 3);
  EXPECT_EQ(s.updateDepth(), 0);
  ExpectConsistent(s);
}

TEST(ColorString, ColoursFollowEditsAndResetOnRebuild) {
  CColorString s;
  s.Assign(u"abcdef");
  s.foreColors.Set(0, 6, 0x0000FF);
  s.backColors.Set(2, 2, 0x00FF00);
  // The old colours shift right by two, so the background span at 2 and 3 moves to 4 and 5. The
  // inserted characters read 0 in front and 0xFFFFFF behind, as the tables show.
  s.Insert(2, u"XY");
  const uint32_t fore[] = {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  const uint32_t back[] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFF00, 0xFF00, 0xFFFFFF, 0xFFFFFF};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s.foreColors.Get(static_cast<size_t>(i)), fore[i]) << i;
    EXPECT_EQ(s.backColors.Get(static_cast<size_t>(i)), back[i]) << i;
  }
  // After removing three characters, index 0 holds the old index 3, an inserted 0, and index 1
  // holds the old index 4 with background 0xFF00.
  s.Erase(0, 3);
  EXPECT_EQ(s.foreColors.Get(0), 0u);
  EXPECT_EQ(s.backColors.Get(1), 0xFF00u);
  // A rebuild resets every colour to the defaults, whatever was set before.
  s.RebuildLines();
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(s.foreColors.Get(i), kDefaultForeColor);
    EXPECT_EQ(s.backColors.Get(i), kDefaultBackColor);
  }
}

TEST(ColorArray, EveryColourReadsBackPastThePaletteLimit) {
  CColorArray a;
  a.Resize(1000, 7);
  // A second colour switches to one byte per element, and 1000 distinct colours force four.
  EXPECT_EQ(a.BytesPerElement(), 0u);  // one colour throughout needs no storage per element
  EXPECT_EQ(a.Get(999), 7u);
  a.Set(3, 2, 9);
  EXPECT_EQ(a.BytesPerElement(), 1u);
  EXPECT_EQ(a.Get(2), 7u);
  EXPECT_EQ(a.Get(4), 9u);
  for (size_t i = 0; i < 1000; ++i) a.Set(i, 1, static_cast<uint32_t>(0x010203 * i));
  EXPECT_EQ(a.BytesPerElement(), 4u);  // 1000 colours in use cannot fit one byte
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(a.Get(i), 0x010203 * i) << i;
  // Many colours over time, few at once: the palette compacts and stays one byte wide.
  CColorArray b;
  b.Resize(10, 0);
  // Each round paints all ten elements with c and then one element with another colour, so at most
  // two colours are live at once. After the last round, element 9 holds 1999 + 0x100000 and the
  // others hold 1999.
  for (uint32_t c = 1; c < 2000; ++c) {
    b.Set(0, 10, c);
    b.Set(c % 10, 1, c + 0x100000);
  }
  EXPECT_EQ(b.BytesPerElement(), 1u);
  EXPECT_EQ(b.Get(1999 % 10), 1999u + 0x100000);
  EXPECT_EQ(b.Get((1999 + 1) % 10), 1999u);
  // Every form follows inserts and erases; a reset makes the array uniform again.
  std::vector<uint32_t> model(6, 5);
  CColorArray c;
  c.Resize(6, 5);
  // Asks Read for three elements past the end: it copies only what exists and returns that count.
  auto check = [&] {
    ASSERT_EQ(c.size(), model.size());
    std::vector<uint32_t> got(model.size());
    EXPECT_EQ(c.Read(0, got.size() + 3, got.data()), model.size());
    EXPECT_EQ(got, model);
  };
  c.Insert(2, 3, 5);
  model.insert(model.begin() + 2, 3, 5);
  check();
  c.Erase(0, 4);
  model.erase(model.begin(), model.begin() + 4);
  check();
  c.Insert(1, 2, 8);  // needs a second colour: indexed from here
  model.insert(model.begin() + 1, 2, 8);
  check();
  for (uint32_t k = 0; k < 300; ++k) {  // more colours than the palette holds: wide
    c.Insert(0, 1, 1000 + k);
    model.insert(model.begin(), 1000 + k);
  }
  EXPECT_EQ(c.BytesPerElement(), 4u);
  c.Erase(3, 5);
  model.erase(model.begin() + 3, model.begin() + 8);
  check();
  // A reset with one colour makes the array uniform again, needing no storage per element.
  c.Reset(4, 1);
  model.assign(4, 1);
  EXPECT_EQ(c.BytesPerElement(), 0u);
  check();
}

// Random edits against a plain model of text and colours; the index is checked after each.
TEST(ColorString, RandomEditSequencesKeepEveryInvariant) {
  std::mt19937 rng(12345);
  CColorString s;
  std::u16string model;
  std::vector<uint32_t> fore;
  const char16_t alphabet[] = u"ab\n\r\u3042";
  auto randomText = [&](size_t maxLen) {
    std::u16string t(rng() % (maxLen + 1), u'a');
    for (char16_t& c : t) c = alphabet[rng() % 5];
    return t;
  };
  // op 0 to 3 inserts, 4 to 6 erases, and 7 to 8 recolours a span when there is text. op 9
  // reassigns only on every fiftieth step, and other draws leave the string untouched that step.
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    uint32_t op = rng() % 10;
    int32_t len = static_cast<int32_t>(model.size());
    if (op < 4) {
      int32_t pos = static_cast<int32_t>(rng() % (model.size() + 1));
      std::u16string t = randomText(6);
      ASSERT_TRUE(s.Insert(pos, t));
      model.insert(static_cast<size_t>(pos), t);
      fore.insert(fore.begin() + pos, t.size(), kDefaultForeColor);
    } else if (op < 7) {
      int32_t pos = static_cast<int32_t>(rng() % (model.size() + 1));
      int32_t count = static_cast<int32_t>(rng() % 8);
      ASSERT_TRUE(s.Erase(pos, count));
      // Erase is allowed to run past the end, so the model trims the count to what remains from
      // pos.
      size_t cut = std::min<size_t>(static_cast<size_t>(count), model.size() - static_cast<size_t>(pos));
      model.erase(static_cast<size_t>(pos), cut);
      fore.erase(fore.begin() + pos, fore.begin() + pos + static_cast<ptrdiff_t>(cut));
    } else if (op < 9 && len > 0) {
      size_t from = rng() % model.size();
      size_t count = rng() % 5;
      uint32_t color = rng() % 4 * 0x111111;
      s.foreColors.Set(from, count, color);
      for (size_t i = from; i < std::min(model.size(), from + count); ++i) fore[i] = color;
    } else if (op == 9 && step % 50 == 0) {
      model = randomText(40);
      s.Assign(model);
      fore.assign(model.size(), kDefaultForeColor);
    }
    ASSERT_EQ(s.Text(), model);
    std::string problem;
    ASSERT_TRUE(s.CheckLines(&problem)) << problem;
    for (size_t i = 0; i < fore.size(); ++i) ASSERT_EQ(s.foreColors.Get(i), fore[i]) << i;
    if (!model.empty()) {
      int32_t pos = static_cast<int32_t>(rng() % model.size());
      int32_t line = s.LineFromPos(pos);
      // The line of a position must equal the number of LFs before it.
      int32_t lfs = static_cast<int32_t>(std::count(model.begin(), model.begin() + pos, u'\n'));
      ASSERT_EQ(line, lfs) << "pos " << pos;
    }
  }
}

// After a run of operations, another thread must be able to take the text lock and both colour
// locks, which shows that no operation left one held.
TEST(ColorString, LocksAreFreeAfterEveryOperation) {
  CColorString s;
  s.Assign(u"");
  s.RebuildLines();
  s.Insert(0, u"a\nb");
  s.Erase(0, 1);
  (void)s.GetLine(0);
  // Another thread can take each lock at once.
  auto canLock = [&s] {
    bool text = false;
    std::thread t([&] {
      s.Lock();
      s.foreColors.Lock();
      s.foreColors.Unlock();
      s.backColors.Lock();
      s.backColors.Unlock();
      s.Unlock();
      text = true;
    });
    t.join();
    return text;
  };
  EXPECT_TRUE(canLock());
  // The text lock is recursive: an operation can run while the caller holds it.
  s.Lock();
  // The text at this point is "\nb", so inserting "x" gives length 3.
  EXPECT_TRUE(s.Insert(0, u"x"));
  EXPECT_EQ(s.GetLength(), 3);
  s.Unlock();
  EXPECT_TRUE(canLock());
}

TEST(ColorString, ClearingTheDefinitionEmptiesEveryList) {
  CColorString s;
  s.keywordBuckets[5].push_back(std::make_unique<CKeywordInfo>(CKeywordInfo{u"int", 0xFF}));
  s.comments.push_back(std::make_unique<CCommentInfo>(CCommentInfo{u"/*", u"*/", 0x80}));
  s.quotes.push_back(std::make_unique<CQuoteInfo>(CQuoteInfo{u"\"", u"\"", 0x80}));
  s.hasComments = true;
  // Clearing must empty the keyword buckets, the comments and the quotes, and also reset
  // hasComments.
  s.ClearHighlightDefinition();
  EXPECT_FALSE(s.hasComments);
  EXPECT_TRUE(s.keywordBuckets[5].empty());
  EXPECT_TRUE(s.comments.empty());
  EXPECT_TRUE(s.quotes.empty());
}

}  // namespace
