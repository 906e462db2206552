/*
 * Checks CPlainList against fixed cases and against Reference on random lists in both directions,
 * and checks CKeyTrie on its own with duplicate, empty and very long keys.
 */
#include "replace/PlainList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// The rule as the list files define it, tried pair by pair: at each position the pairs are taken
// in descending order of the key side (later pairs first among equal keys) and the first key that
// matches wins. Slow on purpose: it is the yardstick for the trie.
std::u16string Reference(const Pairs& pairs, std::u16string_view text, int direction) {
  std::vector<std::size_t> order(pairs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [&](std::size_t i) -> const std::u16string& {
    return direction == 0 ? pairs[i].first : pairs[i].second;
  };
  // Descending comparison puts a key ahead of its own prefixes ("abc" > "ab"), so the first key
  // that matches at a position is the longest one there; equal keys fall back to the higher index.
  // With {ab,X},{abc,Y} the order is 1,0 and "abcab" gives Y, then X.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (key(a) != key(b)) return key(a) > key(b);
    return a > b;
  });
  std::u16string out;
  std::size_t p = 0;
  while (p < text.size()) {
    bool hit = false;
    for (std::size_t i : order) {
      const std::u16string& k = key(i);
      // An empty key is skipped: it would match without moving p, so the loop would never end.
      if (k.empty() || text.compare(p, k.size(), k) != 0) continue;
      out += direction == 0 ? pairs[i].second : pairs[i].first;
      p += k.size();
      hit = true;
      break;
    }
    // Output is never scanned again: a unit that no key matches is copied, and the search moves
    // one unit on.
    if (!hit) out += text[p++];
  }
  return out;
}

struct Case {
  int line;
  Pairs pairs;
  int direction;
  std::u16string text;
  std::u16string expected;
  std::size_t replacements;
};

TEST(PlainList, AppliesLongestKeyWithoutRescanning) {
  const Case cases[] = {
      {__LINE__, {{u"ab", u"X"}, {u"abc", u"Y"}}, 0, u"abcab", u"YX", 2},
      {__LINE__, {{u"x", u"y"}, {u"y", u"z"}}, 0, u"xy", u"yz", 2},
      {__LINE__, {{u"ab", u"X"}, {u"abc", u"Y"}}, 1, u"YX", u"abcab", 2},
      {__LINE__, {{u"cat", u""}}, 0, u"a cat sat", u"a  sat", 1},
      {__LINE__, {{u"k", u"first"}, {u"k", u"second"}}, 0, u"kk", u"secondsecond", 2},
      {__LINE__, {{u"", u"never"}, {u"a", u"b"}}, 0, u"xa", u"xb", 1},
      {__LINE__, {{u"a", u""}}, 1, u"aaa", u"aaa", 0},  // empty key side in reverse
      {__LINE__, {}, 0, u"same", u"same", 0},
      {__LINE__, {{u"abcd", u"L"}, {u"b", u"S"}}, 0, u"abcx", u"aScx", 1},  // fallback after a miss
      {__LINE__, {{u"\u65e5\u672c", u"\u30cb\u30c3\u30dd\u30f3"}}, 0, u"\u65e5\u672c\u8a9e",
       u"\u30cb\u30c3\u30dd\u30f3\u8a9e", 1},
      {__LINE__, {{u"\xd83d\xde00", u":)"}}, 0, u"a\xd83d\xde00", u"a:)", 1},
      {__LINE__, {{u"a", u"b"}}, 0, u"", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CPlainList list;
    list.Assign(c.pairs);
    // Seeded with 99 so the check shows that Apply writes the count even when no replacement is
    // made.
    std::size_t n = 99;
    EXPECT_EQ(list.Apply(c.text, c.direction, &n), c.expected);
    EXPECT_EQ(n, c.replacements);
  }
}

TEST(PlainList, MatchesPairByPairRuleOnRandomLists) {
  std::mt19937 rng(12345);
  // Lengths from zero and only three letters make empty, equal and overlapping keys common.
  auto word = [&](std::size_t maxLen) {
    std::u16string s(rng() % (maxLen + 1), u'a');
    for (char16_t& c : s) c = static_cast<char16_t>(u'a' + rng() % 3);
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    Pairs pairs;
    std::size_t n = rng() % 12;
    for (std::size_t i = 0; i < n; ++i) pairs.emplace_back(word(4), word(3));
    std::u16string text = word(40);
    CPlainList list;
    list.Assign(pairs);
    for (int direction : {0, 1}) EXPECT_EQ(list.Apply(text, direction), Reference(pairs, text, direction));
  }
}

TEST(KeyTrie, KeepsInvariantsAndSurvivesVeryLongKeys) {
  std::u16string longKey(200000, u'q');
  // Key indices follow this vector: the two "ab" entries are 1 and 5, and the empty key is 3.
  std::vector<std::u16string_view> keys = {u"b", u"ab", u"abc", u"", longKey, u"ab"};
  CKeyTrie trie;
  trie.Build(keys);
  EXPECT_TRUE(trie.Check());
  std::u16string text = u"abcz";
  CKeyTrie::Match m = trie.LongestAt(text.data(), text.data() + text.size());
  EXPECT_EQ(m.length, 3u);
  EXPECT_EQ(m.key, 2u);
  text = u"abz";
  m = trie.LongestAt(text.data(), text.data() + text.size());
  EXPECT_EQ(m.length, 2u);
  EXPECT_EQ(m.key, 5u);  // the later of the two equal keys
  m = trie.LongestAt(longKey.data(), longKey.data() + longKey.size());
  EXPECT_EQ(m.length, longKey.size());
  // The end pointer bounds the walk: within 10 units no non-empty key fits, so the length is 0.
  m = trie.LongestAt(longKey.data(), longKey.data() + 10);
  EXPECT_EQ(m.length, 0u);
  // Check must hold on the emptied trie as well as on the built one.
  trie.Clear();
  EXPECT_TRUE(trie.Empty());
  EXPECT_TRUE(trie.Check());
}

}  // namespace
