/*
 * Tests how CTextDecoder picks an encoding and turns bytes into UTF-16 text, and how
 * SystemDefaultLanguageId reads the locale environment. Each case uses fresh decoders. The choice
 * DetectEncoding makes is checked against the choice Decode makes on its own. Decode's text is
 * then checked against a second decode with that encoding forced through the process-wide
 * SetForcedOpenEncoding, which a ForcedEncoding guard sets and clears. A seeded random test
 * repeats that three-way agreement over many short byte strings for both languages.
 */
#include "core/TextDecoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace std::string_literals;

// Restores the process-wide forced encoding when a test ends.
class ForcedEncoding {
public:
  explicit ForcedEncoding(TextEncoding e) { SetForcedOpenEncoding(e); }
  // Resets to Auto rather than to the earlier value, so when two guards are nested, the inner
  // one's end already leaves nothing forced.
  ~ForcedEncoding() { SetForcedOpenEncoding(Auto); }
};

// The cases show the edges: fewer than two bytes leave Auto. A cut UTF-8 mark still reads as plain
// UTF-8. A JIS escape counts only when all its bytes are present. On a Chinese system the EUC
// bytes fall back to Ansi.
TEST(TextDecoder, DetectsTheEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    uint16_t language;
    TextEncoding expected;
    // Count of leading mark bytes that DetectEncoding returns for the caller to pass over, for
    // example 3 for EF BB BF and 0 when there is no mark.
    size_t skip;
  } cases[] = {
      {"empty", "", kLanguageJapanese, Auto, 0},
      {"one byte", "\xFE", kLanguageJapanese, Auto, 0},
      {"utf16be mark", "\xFE\xFF\x00\x61", kLanguageJapanese, Utf16Be, 2},
      {"utf16le mark", "\xFF\xFE\x61\x00", kLanguageJapanese, Utf16Le, 2},
      {"utf8 mark", "\xEF\xBB\xBF", kLanguageJapanese, Utf8Bom, 3},
      {"utf8 mark cut", "\xEF\xBB", kLanguageJapanese, Utf8, 0},
      {"pure ascii", "plain text\n", kLanguageJapanese, Ansi, 0},
      {"utf8", "\xC3\xA9", kLanguageJapanese, Utf8, 0},
      {"utf8 broken", "\xC3\x41", kLanguageJapanese, Ansi, 0},
      {"utf8 cut at end", "a\xE3\x81", kLanguageJapanese, Utf8, 0},
      {"utf8 stray continuation", "a\x80\xC3\xA9", kLanguageJapanese, Euc, 0},
      {"neither utf8 nor euc", "a\x80\xC3\x41", kLanguageJapanese, Ansi, 0},
      {"jis kanji", "ab\x1B$B0!\x1B(B", kLanguageJapanese, Jis, 0},
      {"jis old kanji", "\x1B$@0!", kLanguageJapanese, Jis, 0},
      {"jis kana", "\x1B(I1", kLanguageJapanese, Jis, 0},
      {"jis escape at the last place", "abc\x1B$B", kLanguageJapanese, Jis, 0},
      {"jis escape too late", "abcd\x1B$", kLanguageJapanese, Ansi, 0},
      {"ascii escape only", "a\x1B(Bb", kLanguageJapanese, Ansi, 0},
      {"euc", "\xA4\xA2\x8E\xB1", kLanguageJapanese, Euc, 0},
      {"euc lead at end", "\xA4\xA2\xA4", kLanguageJapanese, Euc, 0},
      {"euc on chinese system", "\xA4\xA2\x8E\xB1", kLanguageChinesePrc, Ansi, 0},
      {"sjis", "\x82\xA0\x88\x9F", kLanguageJapanese, Ansi, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextDecoder decoder(c.language);
    // DetectEncoding both returns the skip count and records its choice, which encoding() then
    // reads.
    EXPECT_EQ(decoder.DetectEncoding(c.bytes), c.skip);
    EXPECT_EQ(decoder.encoding(), c.expected);
    // Decode detects on its own path (sharing work with the decoding): same choice, and the
    // same text as decoding in that encoding on purpose.
    CTextDecoder detected(c.language);
    detected.Decode(c.bytes);
    EXPECT_EQ(detected.encoding(), c.expected);
    // Forcing Auto forces nothing, so a case that makes no choice has no forced decode to compare
    // with.
    if (c.expected != Auto) {
      // Scoped to this block so the forced encoding is cleared before the next case's detection
      // runs.
      ForcedEncoding forced(c.expected);
      CTextDecoder chosen(c.language);
      chosen.Decode(c.bytes);
      EXPECT_EQ(detected.text(), chosen.text());
    }
  }
}

// A forced encoding drops only its own mark. Other leading bytes stay text, so FE FF under Utf16Le
// becomes U+FFFE, and under plain Utf8 the bytes EF BB BF become U+FEFF.
TEST(TextDecoder, ForcedEncodingWinsOverDetectionWithOrWithoutAMark) {
  struct Case {
    // Holds __LINE__ so the trace names the failing row.
    int line;
    TextEncoding forced;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {__LINE__, Utf16Le, "\xFF\xFE" "a\0b\0"s, u"ab"},
      {__LINE__, Utf16Le, "\xFE\xFF" "a\0"s, u"\uFFFE" u"a"},  // the other order's mark is text
      {__LINE__, Utf16Be, "\xFE\xFF\x30\x42"s, u"\u3042"},
      {__LINE__, Utf16Be, "\xFF\xFE\x30\x42"s, u"\uFFFE\u3042"},
      {__LINE__, Utf8Bom, "\xEF\xBB\xBF" "abc\xE3\x81\x82"s, u"abc\u3042"},
      {__LINE__, Utf8, "\xEF\xBB\xBF" "a"s, u"\uFEFF" u"a"},  // kept, so a save writes it back
      {__LINE__, Utf8, "a\xC3\xA9"s, u"a\u00E9"},
      {__LINE__, Ansi, "\xC3\xA9"s, u"\uFF83\uFF69"},  // UTF-8 bytes read as half-width kana
      {__LINE__, Euc, "\xA4\xA2"s, u"\u3042"},
      {__LINE__, Jis, "\x1B$B$\"\x1B(Ba"s, u"\u3042" u"a"},
      // Former bugs: an encoding with a mark, when forced, skipped the first bytes whether or
      // not they were the mark, so the text lost its first character (and a save lost it
      // for good).
      {__LINE__, Utf16Le, "a\0b\0c\0"s, u"abc"},
      {__LINE__, Utf16Le, "abcdef"s, u"\u6261\u6463\u6665"},
      {__LINE__, Utf16Le, "a\0"s, u"a"},
      {__LINE__, Utf16Be, "\x30\x42\x30\x44"s, u"\u3042\u3044"},
      {__LINE__, Utf8Bom, "abc\xE3\x81\x82"s, u"abc\u3042"},
      {__LINE__, Utf8Bom, "ab"s, u"ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    ForcedEncoding forced(c.forced);
    CTextDecoder decoder(kLanguageJapanese);
    decoder.Decode(c.bytes);
    EXPECT_EQ(decoder.encoding(), c.forced);
    EXPECT_EQ(decoder.text(), c.text);
  }
  ForcedEncoding forced(Utf16Le);
  CTextDecoder decoder(kLanguageJapanese);
  decoder.Decode("a");  // below two bytes nothing is forced
  EXPECT_EQ(decoder.encoding(), Auto);
  EXPECT_EQ(decoder.text(), u"a");
}

// Gives piece joined times over; zero or negative times gives an empty string.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Each case forces its encoding. An odd last UTF-16 byte or an unfinished UTF-8 sequence at the
// end is left out of the text. An EUC empty cell becomes U+FFFD and counts one lost byte. In "euc
// dropped bytes" the 0x80, the 0x8F and the final lone A4 make the three lost.
TEST(TextDecoder, DecodesEachEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::u16string text;
    std::size_t lost = 0;  // bytes of Shift-JIS or EUC-JP without a character
  } cases[] = {
      {"utf16be odd byte", "\xFE\xFF\x30\x42\x00"s, Utf16Be, u"\u3042"},
      {"utf16le odd byte", "\xFF\xFE\x42\x30\x41"s, Utf16Le, u"\u3042"},
      {"utf8 bom", "\xEF\xBB\xBF\xE6\x97\xA5"s, Utf8Bom, u"\u65E5"},
      {"utf8 astral", "\xF0\x9F\x98\x80"s, Utf8, u"\U0001F600"},
      {"utf8 unfinished at end", "\xC3\xA9z\xE3\x81"s, Utf8, u"\u00E9z"},
      {"utf8 lone surrogate form", "\xC3\xA9\xED\xA0\x80"s, Utf8, u"\u00E9\xD800"},
      {"euc kana and kanji", "\xA4\xA2\x8E\xB1\xB0\xA1"s, Euc, u"\u3042\uFF71\u4E9C"},
      {"euc yen", "a\xA1\xC0"s, Euc, u"a\u00A5"},
      {"euc empty cell", "\xA2\xAF" "a\xA4\xA2"s, Euc, u"\uFFFD" u"a\u3042", 1},
      {"euc dropped bytes", "\xA4\xA2\x80\x8F\xA4\xA2\xA4"s, Euc, u"\u3042\u3042", 3},
      {"euc empty cell among pairs read eight at once", Repeat("\xA4\xA2", 9) + "\xA2\xAF" + Repeat("\xA4\xA2", 9), Euc,
       std::u16string(9, u'\u3042') + u"\uFFFD" + std::u16string(9, u'\u3042'), 1},
      {"euc bad second bytes", "\x8E\x41\xA4\x41z"s, Euc, u"z", 2},
      {"jis", "a\x1B$B$\"0!\x1B(Bb\x1B(I1\x1B(B"s, Jis, u"a\u3042\u4E9Cb\uFF71"},
      {"jis held byte at end", "\x1B$B$\"0"s, Jis, u"\u3042"},
      {"jis unknown escape in ascii", "a\x1B(Zx"s, Jis, u"a\x1B(Zx"},
      {"jis unknown escape in kanji", "\x1B$B$\"\x1B(Zx"s, Jis, u"\u3042\x1B(\u6698"},
      {"ansi", "\x82\xA0 \xB1"s, Ansi, u"\u3042 \uFF71"},
      {"ansi unmapped", "\x85\x40?\xFF"s, Ansi, u"???", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForcedEncoding forced(c.encoding);
    CTextDecoder decoder(kLanguageJapanese);
    decoder.Decode(c.bytes);
    EXPECT_EQ(decoder.encoding(), c.encoding);
    EXPECT_EQ(decoder.text(), c.text);
    // None of these inputs decodes to a zero unit, so no NUL is reported.
    EXPECT_FALSE(decoder.containsNul());
    EXPECT_EQ(decoder.lost(), c.lost);
  }
  // Detected rather than forced, through the decoding that tests the encoding on its way.
  CTextDecoder decoder(kLanguageJapanese);
  decoder.Decode("\xA4\xA2\xA2\xAF\xA4\xA2"s);
  EXPECT_EQ(decoder.encoding(), Euc);
  EXPECT_EQ(decoder.lost(), 1u);
  // The pair 85 40 has no character in the code page; it counts as one lost byte, as in the "ansi
  // unmapped" case where it and FF make two.
  decoder.Decode("\x82\xA0\x85\x40"s);
  EXPECT_EQ(decoder.encoding(), Ansi);
  EXPECT_EQ(decoder.lost(), 1u);
  decoder.Decode("\xE6\x97\xA5 plain"s);
  EXPECT_EQ(decoder.lost(), 0u) << "each decoding counts afresh";
}

// The position is an index into the decoded UTF-16 text, not into the bytes. For example, C3 A9 00
// decodes to é at 0 and NUL at 1, and the overlong C0 80 after "a" also gives a NUL at 1.
TEST(TextDecoder, ReportsDecodedNulInsteadOfCuttingTheText) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t position;
  } cases[] = {
      {"ansi zero byte", "ab\0cd"s, 2},
      {"one zero byte", "\0"s, 0},
      {"utf16 zero unit", "\xFF\xFE" "a\0\0\0b\0"s, 1},
      {"utf8 zero byte", "\xC3\xA9\0x"s, 1},
      {"utf8 overlong zero", "a\xC0\x80"s, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextDecoder decoder(kLanguageJapanese);
    decoder.Decode(c.bytes);
    EXPECT_TRUE(decoder.containsNul());
    EXPECT_EQ(decoder.nulPosition(), c.position);
    // A text longer than the position shows that decoding went on past the NUL.
    EXPECT_GT(decoder.text().size(), c.position);  // nothing after the NUL was lost
  }
  CTextDecoder euc(kLanguageJapanese);
  euc.Decode("\xA4\xA2\0\xA4\xA2"s);  // a zero byte is no EUC character and is dropped
  EXPECT_EQ(euc.encoding(), Euc);
  // So with EUC, the zero byte leaves no NUL in the text to report.
  EXPECT_FALSE(euc.containsNul());
}

// LC_ALL wins over LANG. A zh_CN locale gives the Chinese language id, and the other locales here,
// zh_TW included, give Japanese.
TEST(TextDecoder, LanguageComesFromTheLocaleEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lang;
    uint16_t expected;
  } cases[] = {
      {nullptr, "zh_CN.UTF-8", kLanguageChinesePrc},
      {nullptr, "ja_JP.UTF-8", kLanguageJapanese},
      {"ja_JP.UTF-8", "zh_CN.UTF-8", kLanguageJapanese},
      {"zh_CN.GB2312", "C", kLanguageChinesePrc},
      {nullptr, "zh_TW.UTF-8", kLanguageJapanese},
  };
  // An unset variable is saved as an empty string, so a variable that was set to empty before the
  // test is left unset after it.
  std::string savedAll = getenv("LC_ALL") ? getenv("LC_ALL") : "";
  std::string savedType = getenv("LC_CTYPE") ? getenv("LC_CTYPE") : "";
  std::string savedLang = getenv("LANG") ? getenv("LANG") : "";
  // Cleared for the whole loop so only LC_ALL and LANG take part in the cases.
  unsetenv("LC_CTYPE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    if (c.lcAll) setenv("LC_ALL", c.lcAll, 1);
    else unsetenv("LC_ALL");
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(SystemDefaultLanguageId(), c.expected);
  }
  auto restore = [](const char* name, const std::string& v) {
    if (v.empty()) unsetenv(name);
    else setenv(name, v.c_str(), 1);
  };
  restore("LC_ALL", savedAll);
  restore("LC_CTYPE", savedType);
  restore("LANG", savedLang);
}

}  // namespace

namespace {

// Decode shares its detection work with the decoding; on any bytes it must choose what
// DetectEncoding chooses and give the text that decoding in that encoding gives.
TEST(TextDecoder, DecodingAgreesWithDetectionOnRandomBytes) {
  // Fixed seed, so a failing input printed below comes back on every run.
  std::mt19937 rng(99);
  // Bytes taken from marks, JIS escapes, EUC, Shift-JIS and UTF-8 lead and continuation forms, so
  // short strings often look like more than one encoding.
  const unsigned char alphabet[] = {'a', ' ', '\n', 0x00, 0x1B, '$', 'B', '(', 'I', 0x80, 0x82, 0x8E, 0xA0,
                                    0xA4, 0xB1, 0xC3, 0xA9, 0xE3, 0x81, 0xF0, 0x9F, 0xFE, 0xFF, 0xEF};
  for (int round = 0; round < 20000; ++round) {
    // Lengths run from 2 to 13, never below two, the length under which nothing is forced.
    std::string bytes(2 + rng() % 12, ' ');
    for (char& c : bytes) c = static_cast<char>(alphabet[rng() % sizeof alphabet]);
    for (uint16_t language : {kLanguageJapanese, kLanguageChinesePrc}) {
      CTextDecoder detector(language);
      const size_t skip = detector.DetectEncoding(bytes);
      CTextDecoder decoder(language);
      decoder.Decode(bytes);
      ASSERT_EQ(decoder.encoding(), detector.encoding()) << testing::PrintToString(bytes);
      ForcedEncoding forced(detector.encoding());
      CTextDecoder chosen(language);
      chosen.Decode(bytes);
      // The skip count is printed only to help read a failure.
      ASSERT_EQ(decoder.text(), chosen.text()) << testing::PrintToString(bytes) << " skip " << skip;
    }
  }
}

}  // namespace
