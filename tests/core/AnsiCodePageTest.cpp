#include "core/AnsiCodePage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

namespace {

// The whole buffer through glibc iconv in one call, as the reference for the tables.
std::u16string IconvDecode(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-16LE", "CP932");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out(bytes.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* o = out.data();
  size_t outLeft = out.size();
  size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  EXPECT_NE(r, static_cast<size_t>(-1));
  std::u16string text((out.size() - outLeft) / 2, u'\0');
  std::memcpy(text.data(), out.data(), text.size() * 2);
  return text;
}

TEST(AnsiCodePage, KnownCharactersBothWays) {
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"abc\\~", u"abc\\~"},           // ASCII maps to itself, backslash and tilde included
      {"\x82\xA0", u"\u3042"},          // hiragana a
      {"\x88\x9F", u"\u4E9C"},          // first JIS level 1 kanji
      {"\xB1", u"\uFF71"},              // half-width katakana
      {"\x87\x40", u"\u2460"},          // NEC special row: circled one
      {"\xFA\x40", u"\u2170"},          // IBM extension: small roman one
      {"\x81\x60", u"\uFF5E"},          // Microsoft's wave dash form
      {"\x81\x5F", u"\uFF3C"},          // full-width reverse solidus
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(AnsiDecode(c.bytes), c.text);
    bool lossy = true;
    EXPECT_EQ(AnsiEncode(c.text, &lossy), c.bytes);
    EXPECT_FALSE(lossy);
  }
}

// Each "?" that stands for bytes without a character is counted, so that a caller can tell
// them from a "?" of the text; the pairs of the block path are counted as the others.
TEST(AnsiCodePage, MalformedBytesBecomeQuestionMarks) {
  const std::string pairs = "\x93\xfa\x96\x7b\x8c\xea\x93\xfa\x96\x7b\x8c\xea\x93\xfa\x96\x7b";  // 日本語..., whole pairs
  struct Case {
    std::string bytes;
    std::u16string text;
    std::size_t unknown;
  } cases[] = {
      {"a\x82", u"a?", 1},             // lead byte at the end
      {"\x82\x20z", u"? z", 1},        // lead byte before a byte that cannot trail: re-read it
      {"\x85\x40z", u"?z", 1},         // well-formed pair in an empty row: one character
      {"\xa0\xff?", u"???", 2},        // unmapped single bytes; the last "?" is text
      {std::string("\0x", 2), std::u16string(u"\0x", 2), 0},  // zero byte is U+0000
      {pairs + "\x85\x40" + pairs, u"日本語日本語日本?日本語日本語日本", 1},
      {"\x85\x40\x86\x40" + pairs, u"??日本語日本語日本", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::size_t unknown = 99;
    EXPECT_EQ(AnsiDecode(c.bytes, &unknown), c.text);
    EXPECT_EQ(unknown, c.unknown);
  }
}

TEST(AnsiCodePage, UnmappableCharactersAreReportedAsLossy) {
  bool lossy = false;
  EXPECT_EQ(AnsiEncode(u"a\u00E9b", &lossy), "a?b");
  EXPECT_TRUE(lossy);
  EXPECT_EQ(AnsiEncode(u"\U0001F600", &lossy), "??");  // each half of the pair
  EXPECT_TRUE(lossy);
  EXPECT_EQ(AnsiEncode(u"ok", &lossy), "ok");
  EXPECT_FALSE(lossy);
}

TEST(AnsiCodePage, TablesAgreeWithIconvOnEveryMappedPair) {
  const AnsiCodePageTables& t = AnsiTables();
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (!t.isLead[b] && t.single[b]) all.push_back(static_cast<char>(b));
  for (int lead = 0; lead < 256; ++lead) {
    if (!t.isLead[lead]) continue;
    for (int trail = 0; trail < 256; ++trail) {
      if (!t.pair[lead * 256 + trail]) continue;
      all.push_back(static_cast<char>(lead));
      all.push_back(static_cast<char>(trail));
    }
  }
  ASSERT_GT(all.size(), 15000u);  // the code page has some 7900 double-byte characters
  EXPECT_EQ(AnsiDecode(all), IconvDecode(all));
  // Every decoded character encodes to bytes that decode to it again.
  std::u16string text = AnsiDecode(all);
  bool lossy = true;
  EXPECT_EQ(AnsiDecode(AnsiEncode(text, &lossy)), text);
  EXPECT_FALSE(lossy);
}

}  // namespace
