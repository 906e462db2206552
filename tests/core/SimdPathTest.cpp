// The block paths run sixteen or thirty-two bytes or units a step, with AVX2 where the processor
// has it. Each path is held to a one-unit-at-a-time reference on the same inputs: a table of
// cases placed at every offset of a block, and a randomized sweep with a fixed seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "core/CpuFeatures.h"
#include "core/TextDecoder.h"
#include "core/TextEncoder.h"
#include "core/UnitScan.h"
#include "tests/core/Utf8Reference.h"
#include "tests/support/SimdPaths.h"

namespace {

TEST(SimdPathChoice, EnvironmentAndProcessorDecide) {
  struct Case {
    const char* qmSimd;
    bool cpuHasAvx2;
    SimdPath expected;
  } const cases[] = {
      {nullptr, true, SimdPath::Avx2},       {nullptr, false, SimdPath::Portable},
      {"portable", true, SimdPath::Portable}, {"portable", false, SimdPath::Portable},
      {"avx2", true, SimdPath::Avx2},        {"avx2", false, SimdPath::Portable},
      {"", true, SimdPath::Avx2},            {"Portable-ish", true, SimdPath::Avx2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.qmSimd ? c.qmSimd : "(unset)") + (c.cpuHasAvx2 ? " with avx2" : " without"));
    EXPECT_EQ(SimdPathFor(c.qmSimd, c.cpuHasAvx2), c.expected);
  }
}

TEST(SimdPathChoice, SwitchingIsRefusedWhereTheProcessorCannot) {
  const SimdPath saved = ActiveSimdPath();
  EXPECT_TRUE(SetSimdPath(SimdPath::Portable));
  EXPECT_EQ(ActiveSimdPath(), SimdPath::Portable);
  EXPECT_FALSE(UseAvx2());
  EXPECT_EQ(SetSimdPath(SimdPath::Avx2), CpuHasAvx2());
  EXPECT_EQ(ActiveSimdPath(), CpuHasAvx2() ? SimdPath::Avx2 : SimdPath::Portable);
  EXPECT_EQ(UseAvx2(), CpuHasAvx2());
  SetSimdPath(saved);
}

size_t ReferenceFind(std::u16string_view text, size_t from, char16_t unit) {
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] == unit) return i;
  return text.size();
}

class FindUnitPaths : public SimdPathTest {};
QM_INSTANTIATE_FOR_SIMD_PATHS(FindUnitPaths);

// The unit alone in a field of units that share one of its bytes or differ in the sign bit, at
// every offset of the first blocks and at the end, searched from every start before it; and the
// field without it.
TEST_P(FindUnitPaths, FindsTheUnitAtEveryOffsetAndReportsItsAbsence) {
  struct Case {
    char16_t unit;
    char16_t field;
  } const cases[] = {
      {u'\n', u'\u0A00'}, {u'\n', u'\u010A'}, {u'\0', u'\u0100'}, {u'\0', u'\u8000'},
      {u'\uFFFF', u'\uFF7F'}, {u'\u8000', u'\u0000'}, {u'\u3042', u'\u3043'}, {u'\r', u'\n'},
  };
  for (const Case& c : cases) {
    for (size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 100u}) {
      std::u16string text(length, c.field);
      SCOPED_TRACE(testing::Message() << std::hex << "unit " << unsigned(c.unit) << " in " << unsigned(c.field)
                                      << std::dec << ", length " << length);
      for (size_t from = 0; from <= length; ++from) ASSERT_EQ(FindUnit(text.data(), from, length, c.unit), length);
      for (size_t at = 0; at < length; ++at) {
        text[at] = c.unit;
        for (size_t from = 0; from <= at; ++from)
          ASSERT_EQ(FindUnit(text.data(), from, length, c.unit), at) << "at " << at << " from " << from;
        ASSERT_EQ(FindUnit(text.data(), at + 1, length, c.unit), length) << "past " << at;
        text[at] = c.field;
      }
    }
  }
}

// Mixed text with the unit now and then; the search never reads past its end, which the
// sanitizer build checks on a buffer cut to the length.
TEST_P(FindUnitPaths, RandomTextAgreesWithTheReference) {
  std::mt19937 rng(14);
  static const char16_t kUnits[] = {u'\n', u'\r', u'\0', u'a', u'\u0A0A', u'\u3042', u'\uFFFF', u'\u8000'};
  for (int round = 0; round < 300; ++round) {
    const size_t length = rng() % 200;
    std::u16string text(length, u'a');
    for (char16_t& c : text) c = rng() % 4 == 0 ? kUnits[rng() % std::size(kUnits)] : u'\u65E5';
    const auto exact = std::make_unique<char16_t[]>(length);
    std::copy(text.begin(), text.end(), exact.get());
    for (char16_t unit : kUnits)
      for (size_t from = 0; from <= length; from += 1 + rng() % 5)
        ASSERT_EQ(FindUnit(exact.get(), from, length, unit), ReferenceFind(text, from, unit))
            << "round " << round << " unit " << unsigned(unit) << " from " << from;
  }
}

class Utf8DecodePaths : public SimdPathTest {};
QM_INSTANTIATE_FOR_SIMD_PATHS(Utf8DecodePaths);

// Decoding as DecodeUtf8 does and as opening a file does (which checks and decodes in one pass),
// against the byte rules.
void ExpectDecodesLikeTheReference(const std::string& bytes) {
  std::u16string plain, checked;
  bool multi = false, ignored = false;
  ReferenceUtf8(bytes, false, plain, &ignored);
  const bool valid = ReferenceUtf8(bytes, true, checked, &multi);
  ASSERT_EQ(DecodeUtf8(bytes), plain);
  const auto first = bytes.empty() ? 0u : static_cast<unsigned char>(bytes[0]);
  if (bytes.size() < 2 || first == 0xEF || first >= 0xFE) return;  // a mark, or no detection
  CTextDecoder decoder(kLanguageJapanese);
  decoder.Decode(bytes);
  if (valid && multi) {
    ASSERT_EQ(decoder.encoding(), Utf8);
    ASSERT_EQ(decoder.text(), plain);
    ASSERT_EQ(decoder.nulPosition(), plain.find(u'\0'));
  } else {
    ASSERT_NE(decoder.encoding(), Utf8);
  }
}

// Each piece at every offset of the first blocks, after ASCII (the ASCII step meets it) and
// after Japanese (the three-byte step meets it), with Japanese behind it (so a step that misreads
// where a run stops takes the piece in); and every cut of that text, so that the piece and its
// neighbours end the input everywhere.
TEST_P(Utf8DecodePaths, EveryKindOfSequenceAtEveryOffsetAndCut) {
  const std::string kJapanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82";
  struct Piece {
    const char* name;
    std::string bytes;
  } const pieces[] = {
      {"three-byte", "\xE3\x81\x82"},          {"two-byte", "\xC3\xA9"},
      {"four-byte", "\xF0\x9F\x98\x80"},       {"last four-byte", "\xF4\x8F\xBF\xBF"},
      {"stray continuation", "\x80"},          {"invalid lead F8", "\xF8"},
      {"byte FF", "\xFF"},                     {"cut three-byte", "\xE3\x81"},
      {"lone lead", "\xE3"},                   {"ASCII as second byte", "\xE3\x41\x82"},
      {"ASCII as third byte", "\xE3\x81\x41"}, {"two-byte lead before ASCII", "\xC3\x41"},
      {"three continuations", "\xE3\x81\x82\x83"}, {"overlong NUL", "\xC0\x80"},
      {"encoded surrogate", "\xED\xA0\x80"},   {"NUL", std::string(1, '\0')},
      {"DEL", "\x7F"},                        {"ASCII before stray continuations", "a\x81\x82"},
  };
  for (const Piece& piece : pieces) {
    for (size_t offset = 0; offset <= 40; ++offset) {
      const std::string afterAscii = std::string(offset, 'a') + piece.bytes + kJapanese + kJapanese + "tail text";
      std::string afterJapanese = std::string(offset % 3, 'b');
      for (size_t k = 0; k < offset / 3; ++k) afterJapanese += "\xE3\x81\x84";
      afterJapanese += piece.bytes + kJapanese + kJapanese + std::string(40, 'c');
      for (const std::string& whole : {afterAscii, afterJapanese}) {
        for (size_t length = offset; length <= whole.size(); ++length) {
          SCOPED_TRACE(std::string(piece.name) + " at " + std::to_string(offset) + ", cut at " + std::to_string(length));
          ExpectDecodesLikeTheReference(whole.substr(0, length));
        }
      }
    }
  }
}

// Text whose only multi-byte characters are of one kind is still found to be UTF-8, whichever
// step decodes them; each text repeated to cover short inputs and several blocks, and followed
// by ASCII, so that the last bytes, which the byte rules take, do not tell.
TEST_P(Utf8DecodePaths, TextOfOneMultiByteKindIsUtf8) {
  const char* const texts[] = {
      "caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65 ",                     // ASCII and two bytes
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",                    // two bytes only
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",                                // three bytes only
      "see \xE3\x81\x82 ",                                                // ASCII and three bytes
      "\xF0\x9F\x98\x80 x ",                                               // ASCII and four bytes
  };
  for (const char* text : texts) {
    for (size_t times : {1u, 3u, 7u, 20u}) {
      std::string bytes = "x";  // no mark
      for (size_t k = 0; k < times; ++k) bytes += text;
      bytes += std::string(80, 'z');
      SCOPED_TRACE(testing::PrintToString(bytes));
      ExpectDecodesLikeTheReference(bytes);
      CTextDecoder decoder(kLanguageJapanese);
      decoder.Decode(bytes);
      ASSERT_EQ(decoder.encoding(), Utf8);
    }
  }
}

TEST_P(Utf8DecodePaths, RandomMixesAgreeWithTheReference) {
  std::mt19937 rng(1401);
  for (int round = 0; round < 400; ++round) {
    const std::string whole = RandomUtf8(rng, 4 + rng() % 60, round % 2 == 1);
    for (size_t from = 0; from < std::min<size_t>(whole.size(), 33); ++from) {
      for (size_t to : {whole.size(), whole.size() - (whole.size() - from) / 3, from + (whole.size() - from) / 2}) {
        SCOPED_TRACE(testing::PrintToString(whole.substr(from, to - from)));
        ExpectDecodesLikeTheReference(whole.substr(from, to - from));
      }
    }
  }
}

// Texts long enough that the decoder hands its output on in several chunks.
TEST_P(Utf8DecodePaths, LongTextsAgreeWithTheReference) {
  std::mt19937 rng(1402);
  for (int round = 0; round < 6; ++round) {
    const std::string bytes = RandomUtf8(rng, 2000 + rng() % 4000, round % 2 == 1);
    ExpectDecodesLikeTheReference(bytes);
  }
}

class Utf8EncodePaths : public SimdPathTest {};
QM_INSTANTIATE_FOR_SIMD_PATHS(Utf8EncodePaths);

void ExpectEncodesLikeTheReference(std::u16string_view text) {
  std::string bytes = "kept";  // the encoder appends
  AppendUtf8(text, bytes);
  ASSERT_EQ(bytes, "kept" + ReferenceUtf8(text));
}

// Each unit kind at every offset after ASCII and after Japanese, and every cut: the ends of the
// ranges the block steps take, surrogates paired, lone and cut from their partner.
TEST_P(Utf8EncodePaths, EveryKindOfUnitAtEveryOffsetAndCut) {
  const std::u16string kJapanese = u"\u65E5\u672C\u8A9E\u3067\u3059\u3002\uFF71";
  struct Piece {
    const char* name;
    std::u16string units;
  } const pieces[] = {
      {"ASCII end", u"\u007F"},         {"two-byte first", u"\u0080"},   {"two-byte last", u"\u07FF"},
      {"three-byte first", u"\u0800"},  {"before surrogates", u"\uD7FF"}, {"after surrogates", u"\uE000"},
      {"last unit", u"\uFFFF"},         {"pair", u"\U0001F600"},         {"lone high", u"\xD800"},
      {"lone low", u"\xDFFF"},          {"low before high", u"\xDC00\xD800"}, {"NUL", std::u16string(1, u'\0')},
      {"sign bit", u"\u8000"},
  };
  for (const Piece& piece : pieces) {
    for (size_t offset = 0; offset <= 40; ++offset) {
      const std::u16string afterAscii = std::u16string(offset, u'a') + piece.units + kJapanese + kJapanese + u"tail";
      std::u16string afterJapanese(offset, u'\u3042');
      afterJapanese += piece.units + std::u16string(20, u'c') + kJapanese;
      for (const std::u16string& whole : {afterAscii, afterJapanese}) {
        for (size_t length = offset; length <= whole.size(); ++length) {
          SCOPED_TRACE(std::string(piece.name) + " at " + std::to_string(offset) + ", cut at " + std::to_string(length));
          ExpectEncodesLikeTheReference(std::u16string_view(whole).substr(0, length));
        }
      }
    }
  }
}

TEST_P(Utf8EncodePaths, RandomMixesAgreeWithTheReference) {
  std::mt19937 rng(1403);
  for (int round = 0; round < 400; ++round) {
    const std::u16string whole = RandomUtf16(rng, 4 + rng() % 60);
    for (size_t from = 0; from < std::min<size_t>(whole.size(), 17); ++from) {
      for (size_t to : {whole.size(), whole.size() - (whole.size() - from) / 3}) {
        SCOPED_TRACE(testing::PrintToString(whole.substr(from, to - from)));
        ExpectEncodesLikeTheReference(std::u16string_view(whole).substr(from, to - from));
      }
    }
  }
}

// Output of many chunks; the sanitizer build sees any write past the encoder's buffer.
TEST_P(Utf8EncodePaths, LongTextsAgreeWithTheReference) {
  std::mt19937 rng(1404);
  for (int round = 0; round < 6; ++round) ExpectEncodesLikeTheReference(RandomUtf16(rng, 3000 + rng() % 3000));
  // Runs of one kind only, the most each block step writes, over many chunks.
  ExpectEncodesLikeTheReference(std::u16string(20000, u'\u3042'));
  ExpectEncodesLikeTheReference(std::u16string(50000, u'a'));
}

}  // namespace
