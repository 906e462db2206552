#include "core/TextEncoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/AnsiCodePage.h"
#include "core/JisCodec.h"
#include "core/TextDecoder.h"
#include "tests/core/JisReference.h"

namespace {

using namespace std::string_literals;

class ForcedEncoding {
public:
  explicit ForcedEncoding(TextEncoding e) { SetForcedOpenEncoding(e); }
  ~ForcedEncoding() { SetForcedOpenEncoding(Auto); }
};

TEST(TextEncoder, EncodesEachEncoding) {
  struct Case {
    const char* name;
    std::u16string text;
    TextEncoding encoding;
    bool withBom;
    std::string bytes;
    bool lossy;
  } cases[] = {
      {"auto writes utf8 with mark", u"a", Auto, true, "\xEF\xBB\xBF" "a", false},
      {"utf8 mark", u"\u00E9", Utf8Bom, true, "\xEF\xBB\xBF\xC3\xA9", false},
      {"utf8 no mark", u"\u65E5", Utf8, true, "\xE6\x97\xA5", false},
      {"utf8 astral", u"\U0001F600", Utf8, false, "\xF0\x9F\x98\x80", false},
      {"utf8 lone high surrogate keeps its neighbour", u"\xD800" u"a", Utf8, false,
       "\xED\xA0\x80" "a", false},
      {"utf8 high surrogate at the end", u"a\xD800", Utf8, false, "a\xED\xA0\x80", false},
      {"utf16le", u"\u3042", Utf16Le, true, "\xFF\xFE\x42\x30", false},
      {"utf16be", u"\u3042", Utf16Be, true, "\xFE\xFF\x30\x42", false},
      {"ansi abc", u"abc", Ansi, true, "abc", false},
      {"ansi kanji", u"\u4E9C\uFF71", Ansi, false, "\x88\x9F\xB1", false},
      {"ansi unmappable", u"\u00E9", Ansi, false, "?", true},
      {"euc abc no terminator", u"abc", Euc, true, "abc", false},
      {"euc kana", u"\uFF71", Euc, false, "\x8E\xB1", false},
      {"euc yen", u"\u00A5", Euc, false, "\xA1\xC0", false},
      {"euc full-width yen", u"\uFFE5", Euc, false, "\xA1\xEF", false},
      {"euc left out", u"a\u2225b", Euc, false, "ab", true},
      {"jis kanji first and last", u"\u4E9C" u"a\u3042", Jis, false,
       "\x1B$B0!\x1B(Ba\x1B$B$\"", false},
      {"jis kana", u"\uFF71\n", Jis, false, "\x1B(I1\x1B(B\n", false},
      // Former bugs: IBM extension characters went out as their 8-bit code page form inside
      // the 7-bit stream and read back as other characters; now they take their NEC-selected
      // rows 89 to 92, and only what no row holds is lost, as "?".
      {"jis ibm extension through row 92", u"\u2170", Jis, false, "\x1B$B|q", false},
      {"jis ibm extension kanji through rows 89 and 92", u"\u7E8A\u91EE\n", Jis, false,
       "\x1B$By!|$\x1B(B\n", false},
      {"jis user area", u"a\uE000\u3042", Jis, false, "a?\x1B$B$\"", true},
      {"jis user area between kanji", u"\u3042\uE000\u3042", Jis, false,
       "\x1B$B$\"\x1B(B?\x1B$B$\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool lossy = !c.lossy;
    EXPECT_EQ(EncodeText(c.text, c.encoding, c.withBom, &lossy), c.bytes);
    EXPECT_EQ(lossy, c.lossy);
  }
}

TEST(TextEncoder, EveryEncodingRoundTripsJapaneseText) {
  // Kanji, kana, half-width kana, NEC special characters and IBM extensions (which code
  // page 932 writes in its rows from F0, and JIS through the NEC-selected rows 89 to 92).
  const std::u16string text = u"第1章\r\n日本語のテキスト、ｶﾀｶﾅ and ASCII.\n①②③\nⅰⅱ 纊釮\n";
  for (TextEncoding e : {Utf16Be, Utf16Le, Utf8Bom, Utf8, Ansi, Euc, Jis}) {
    SCOPED_TRACE(e);
    bool lossy = true;
    std::string bytes = EncodeText(text, e, true, &lossy);
    EXPECT_FALSE(lossy);
    {
      ForcedEncoding forced(e);
      CTextDecoder decoder(kLanguageJapanese);
      decoder.Decode(bytes);
      EXPECT_EQ(decoder.text(), text);
    }
    // Detection finds the same encoding without being told (JIS and EUC included).
    CTextDecoder detected(kLanguageJapanese);
    detected.Decode(bytes);
    EXPECT_EQ(detected.encoding(), e);
    EXPECT_EQ(detected.text(), text);
  }
}

// Every character of the code page's pairs beyond JIS X 0208 (lead bytes F0 and up) goes into
// JIS as 7-bit bytes: the IBM extensions (leads FA to FC) read back as themselves, the user
// area (leads F0 to F9), which no JIS row holds, becomes "?" and is reported lost.
TEST(TextEncoder, JisWritesTheCodePagesExtensionsInSevenBits) {
  const AnsiCodePageTables& t = AnsiTables();
  // Both kinds are there in the code page these tests expect.
  ASSERT_EQ(t.pair[0xFA40], u'\u2170');
  ASSERT_EQ(t.pair[0xF040], u'\uE000');
  for (unsigned code = 0xF040; code <= 0xFCFC; ++code) {
    const char16_t c = t.pair[code];
    if (c == 0) continue;
    const std::u16string text(1, c);
    SCOPED_TRACE(testing::Message() << std::hex << "pair " << code << " U+" << unsigned{c});
    bool lossy = false;
    const std::string bytes = EncodeText(text, Jis, false, &lossy);
    for (char b : bytes) ASSERT_EQ(static_cast<unsigned char>(b) & 0x80, 0);
    if (code >= 0xFA00) {
      EXPECT_FALSE(lossy);
      EXPECT_EQ(DecodeJis(bytes), text);
    } else {
      EXPECT_TRUE(lossy);
      EXPECT_EQ(bytes, "?");
    }
  }
}

TEST(TextEncoder, WritingInPiecesGivesTheSameBytes) {
  const std::u16string text = u"漢字a\uFF71b漢\n字";
  for (TextEncoding e : {Auto, Utf16Be, Utf8, Ansi, Euc, Jis}) {
    SCOPED_TRACE(e);
    std::string out;
    CTextEncoder encoder;
    encoder.SetOutput(&out);
    encoder.SetEncoding(e);
    encoder.SetBomPending(true);
    size_t total = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      int64_t n = encoder.Write(text.data() + i, 1);
      ASSERT_GE(n, 0);
      total += static_cast<size_t>(n);
    }
    EXPECT_EQ(out, EncodeText(text, e, true));
    EXPECT_EQ(total, out.size());
  }
}

TEST(TextEncoder, WithoutOutputWritesNothing) {
  CTextEncoder encoder;
  encoder.SetEncoding(Utf8);
  EXPECT_EQ(encoder.Write(u"abc"), 0);
}

TEST(TextEncoder, CountsHalvesOfSurrogatePairsWithoutTheirOtherHalf) {
  struct Case {
    std::u16string text;
    size_t lone;
  } cases[] = {
      {u"", 0},
      {u"a\U0001F600b\U0001F600", 0},
      {u"\xD83D", 1},
      {u"\xDE00", 1},
      {u"\xDE00\xD83D", 2},            // the wrong order pairs nothing
      {u"\xD83D\xD83D\xDE00", 1},      // the second high half takes the low one
      {u"a\xD83D", 1},
      // Past the blocks of eight units that hold no surrogate, and across their edges.
      {std::u16string(7, u'a') + u"\U0001F600" + std::u16string(9, u'b') + u"\xDE00", 1},
      {std::u16string(15, u'x') + u"\xD83D", 1},
      {std::u16string(16, u'x') + u"\U0001F600" + std::u16string(16, u'y') + u"\xD83D" + std::u16string(8, u'z'), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CountLoneSurrogates(c.text), c.lone) << c.text.size();
}

TEST(JisCodec, PairArithmeticIsInvertible) {
  for (unsigned j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (unsigned j2 = 0x21; j2 <= 0x7E; ++j2) {
      uint16_t s = JisPairToSjis(static_cast<unsigned char>(j1), static_cast<unsigned char>(j2));
      ASSERT_TRUE(IsSjisLeadByte(static_cast<unsigned char>(s >> 8))) << j1 << "," << j2;
      ASSERT_GE(s & 0xFF, 0x40);
      ASSERT_EQ(SjisPairToJis(static_cast<unsigned char>(s >> 8), static_cast<unsigned char>(s & 0xFF)),
                j1 << 8 | j2);
    }
  }
  EXPECT_EQ(JisPairToSjis(0x24, 0x22), 0x82A0);
}

}  // namespace

namespace {

TEST(JisCodec, ReadingAgreesWithTheByteByByteRulesOnRandomInput) {
  std::mt19937 rng(7);
  const char alphabet[] = "\x1B\x1B$(B@IJHZ0!\"~\n\x80\xB1\x82\x88\xFD ";
  for (int round = 0; round < 5000; ++round) {
    std::string bytes(rng() % 24, ' ');
    for (char& c : bytes) c = alphabet[rng() % (sizeof alphabet - 1)];
    ASSERT_EQ(JisToSjis(bytes), ReferenceJisToSjis(bytes)) << testing::PrintToString(bytes);
    ASSERT_EQ(DecodeJis(bytes), AnsiDecode(ReferenceJisToSjis(bytes))) << testing::PrintToString(bytes);
  }
}

}  // namespace
