/*
 * Checks that LiteralByteSearch, which looks for a UTF-16 literal straight in raw bytes and
 * reports each match as a line and a column, gives the same places as the general path: decode
 * with CTextDecoder, walk the hits with FindCursor, and place each with TextPlacer. Applies is
 * tested first on fixed cases, because it decides which bytes the byte search may take at all.
 * Fixed and random texts then compare both paths. SearchFile, reading a temporary file in blocks
 * as small as one byte, must give what searching the whole bytes gives, or report that it does not
 * apply exactly where Applies says no.
 */
#include "cli/LiteralByteSearch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cli/FindCursor.h"
#include "cli/TextPlacer.h"
#include "core/TextDecoder.h"
#include "core/Utf.h"

namespace {

using namespace std::string_literals;
using Places = std::vector<std::pair<std::size_t, std::size_t>>;

// The callback returns true each time, so every match is collected in the order it is reported.
Places FromBytes(const std::string& bytes, const std::u16string& literal) {
  Places places;
  LiteralByteSearch(literal).Search(bytes, [&](std::size_t line, std::size_t column) {
    places.emplace_back(line, column);
    return true;
  });
  return places;
}

// The way every other search goes: decode, search the UTF-16 text, place each match.
Places FromDecodedText(const std::string& bytes, const std::u16string& literal) {
  // Japanese language settings, with no encoding chosen, so the encoding is found from the bytes
  // themselves.
  CTextDecoder decoder(kLanguageJapanese);
  decoder.Decode(bytes);
  const std::u16string& text = decoder.text();
  FindCursor cursor(0, text, nullptr, &literal);
  TextPlacer placer(text);
  Places places;
  // Each hit's start is turned into a line and a column by the placer, the same form that
  // FromBytes collects.
  for (FindHit hit; cursor.Next(hit);) {
    placer.MoveTo(hit.match.start);
    places.emplace_back(placer.Line(), placer.Column());
  }
  return places;
}

// Fixed inputs paired with what Applies must answer for each.
TEST(LiteralByteSearch, AppliesOnlyWhereEachByteIsItsOwnCharacter) {
  struct Case {
    const char* name;
    std::string bytes;
    bool applies;
  } cases[] = {
      {"empty", "", true},
      {"ASCII", "plain\r\ntext\n", true},
      {"UTF-8", "\xE7\x8C\xAB abc \xF0\x9F\x98\x80", true},
      {"UTF-8 with mark", "\xEF\xBB\xBF\xE7\x8C\xAB", false},
      {"UTF-16 with mark", "\xFF\xFEx\0"s, false},
      {"a NUL", "ab\0cd"s, false},
      {"ASCII with an escape (JIS)", "a\x1B$B$\"\x1B(Bb", false},
      {"UTF-8 with an escape", "\x1B$B \xE7\x8C\xAB", true},
      {"Shift-JIS", "\x94\x4C abc", false},
      {"overlong UTF-8", "\xC0\xAF\xE7\x8C\xAB", false},
      {"one byte past ASCII", "\xE7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For every case that applies, the decoded text converted back to UTF-8 must equal the input
    // bytes.
    EXPECT_EQ(LiteralByteSearch::Applies(c.bytes), c.applies);
    if (c.applies) {
      CTextDecoder decoder(kLanguageJapanese);
      decoder.Decode(c.bytes);
      // What it applies to is decoded to exactly the characters of its bytes.
      EXPECT_EQ(Utf16ToUtf8(decoder.text()), c.bytes);
    }
  }
}

TEST(LiteralByteSearch, PlacesEveryMatchAsTheDecodedSearchDoes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string literal;
  } cases[] = {
      {"ASCII over lines", "one two\r\nthree two two\nlast two", u"two"},
      {"matches do not overlap", "aaaaa\naaaa", u"aa"},
      {"columns count characters", "\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF\xE7\x8C\xAB\n\xF0\x9F\x98\x80\xE7\x8C\xAB", u"\u732B"},
      {"a literal over a line end", "ab\ncd\nab\ncd", u"b\nc"},
      {"at the very start and end", "xyzxyz", u"xyz"},
      {"none", "abc", u"abd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LiteralByteSearch::Applies(c.bytes));
    EXPECT_EQ(FromBytes(c.bytes, c.literal), FromDecodedText(c.bytes, c.literal));
    // Every case except "none" must find at least one match, so that agreement is never just two
    // empty lists.
    EXPECT_FALSE(FromBytes(c.bytes, c.literal).empty() && std::string(c.name) != "none");
  }
}

// Up to 119 random pieces are joined per round. The assert requires Applies to accept every such
// text, so each round really compares the two paths.
TEST(LiteralByteSearch, AgreesWithTheDecodedSearchOnRandomText) {
  // Pieces long enough to cross the sixteen-byte steps of the counting in every way.
  const std::vector<std::string> pieces = {"a", "ab", "\n", "\r\n", "\t", "\xE7\x8C\xAB",
                                           "\xE3\x81\x82\xE3\x81\x84", "\xC3\xA9",
                                           "\xF0\x9F\x98\x80", std::string(17, 'x'), " "};
  // The literals include one outside the BMP, held as a surrogate pair, and one ending in a line
  // feed. Twenty x's is longer than the 17-byte piece, so it can match only where x pieces lie
  // next to each other.
  const std::vector<std::u16string> literals = {u"a", u"ab", u"\u732B", u"\u3042\u3044", u"\U0001F600",
                                                u"a\n", u"x\u732B", u"xxxxxxxxxxxxxxxxxxxx"};
  std::mt19937 rng(20261217);
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    const int count = static_cast<int>(rng() % 120);
    for (int k = 0; k < count; ++k) bytes += pieces[rng() % pieces.size()];
    ASSERT_TRUE(LiteralByteSearch::Applies(bytes)) << bytes;
    const std::u16string& literal = literals[rng() % literals.size()];
    ASSERT_EQ(FromBytes(bytes, literal), FromDecodedText(bytes, literal)) << bytes;
  }
}

// SearchFile on the bytes, read from a temporary file in blocks of the given size.
std::optional<Places> FromFile(const std::string& bytes, const std::u16string& literal, std::size_t block) {
  std::FILE* f = std::tmpfile();
  // The flush and the rewind below make the written bytes visible at the start of the descriptor
  // that SearchFile reads.
  EXPECT_NE(f, nullptr);
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fflush(f);
  std::rewind(f);
  const LiteralByteSearch::FileOutcome found = LiteralByteSearch(literal).SearchFile(::fileno(f), SIZE_MAX, block);
  std::fclose(f);
  // Neither the read nor the search may report an error, whether or not the search applies.
  EXPECT_EQ(found.error, 0);
  // Where the search does not apply, the result is nullopt; the caller compares this with its own
  // nullopt for bytes Applies rejects.
  if (!found.applies) return std::nullopt;
  // The reported count must equal the number of places returned.
  EXPECT_EQ(found.count, found.places.size());
  Places places;
  // Only line and column are kept, to compare with FromBytes.
  for (const LiteralByteSearch::Place& p : found.places) places.emplace_back(p.line, p.column);
  return places;
}

// Random texts with optional breaking pieces are searched from a file at several block sizes and
// compared with the whole-bytes search.
TEST(LiteralByteSearch, AFileReadInBlocksGivesWhatTheWholeBytesGive) {
  // Blocks that cut characters, line ends and matches at every place, and a file-sized one.
  const std::vector<std::string> pieces = {"a", "ab", "\n", "\r\n", "\xE7\x8C\xAB", "\xE3\x81\x82",
                                           "\xC3\xA9", "\xF0\x9F\x98\x80", "xxxxx",
                                           // what makes the search not apply
                                           std::string(1, '\0'), "\x1B$B", "\xEF\xBB\xBF", "\x93", "\xE3\x81"};
  const std::vector<std::u16string> literals = {u"a", u"ab", u"\u732B", u"\u3042", u"\U0001F600", u"b\r\n",
                                                u"xxx"};
  std::mt19937 rng(17);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int count = static_cast<int>(rng() % 60);
    for (int k = 0; k < count; ++k)
      bytes += pieces[rng() % 50 == 0 ? 9 + rng() % 5 : rng() % 9];
    // About one text in ten gets the three mark bytes in front, which the fixed cases show Applies
    // rejects.
    if (rng() % 10 == 0) bytes.insert(0, "\xEF\xBB\xBF");
    const std::u16string& literal = literals[rng() % literals.size()];
    const std::optional<Places> whole =
        LiteralByteSearch::Applies(bytes) ? std::optional<Places>(FromBytes(bytes, literal)) : std::nullopt;
    // Blocks of 1, 2, 3, 5 and 16 bytes split pieces, line ends and matches. 1 << 20 holds any of
    // these texts in one read.
    for (std::size_t block : {1, 2, 3, 5, 16, 1 << 20})
      ASSERT_EQ(FromFile(bytes, literal, block), whole) << testing::PrintToString(bytes) << " block " << block;
  }
}

}  // namespace
