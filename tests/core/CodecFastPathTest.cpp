// The codecs read and write sixteen bytes or units at a time where they can. These tests hold
// each codec to a plain one-unit-at-a-time rendering of its rules on long random and hostile
// inputs, cut at every offset so that every sequence falls across every block boundary.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/AnsiCodePage.h"
#include "core/EucTables.h"
#include "core/JisCodec.h"
#include "core/TextDecoder.h"
#include "core/TextEncoder.h"
#include "core/UnitScan.h"
#include "tests/core/JisReference.h"
#include "tests/core/Utf8Reference.h"

namespace {

TEST(CodecFastPaths, Utf8AgreesWithTheByteByByteRules) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 300; ++round) {
    const std::string whole = RandomUtf8(rng, 4 + rng() % 20, round % 2 == 1);
    // Every start offset puts every sequence at every place in a block; every length cuts the
    // last sequence everywhere.
    for (size_t from = 0; from < std::min<size_t>(whole.size(), 17); ++from) {
      for (size_t to : {whole.size(), whole.size() - (whole.size() - from) / 3, from + (whole.size() - from) / 2}) {
        const std::string bytes = whole.substr(from, to - from);
        SCOPED_TRACE(testing::PrintToString(bytes));
        std::u16string plain, checked;
        bool multi = false, ignored = false;
        ReferenceUtf8(bytes, false, plain, &ignored);
        const bool valid = ReferenceUtf8(bytes, true, checked, &multi);
        ASSERT_EQ(DecodeUtf8(bytes), plain);
        ASSERT_EQ(IsUtf8(bytes), valid && multi);
        if (bytes.size() >= 2 && (bytes[0] & 0x80) == 0) {  // no mark can start it
          CTextDecoder decoder(kLanguageJapanese);
          decoder.Decode(bytes);
          if (valid && multi) {
            ASSERT_EQ(decoder.encoding(), Utf8);
            ASSERT_EQ(decoder.text(), plain);
          } else {
            ASSERT_NE(decoder.encoding(), Utf8);
          }
          const size_t nul = plain.find(u'\0');
          if (decoder.encoding() == Utf8) {
            ASSERT_EQ(decoder.nulPosition(), nul);
          }
        }
      }
    }
  }
}

TEST(CodecFastPaths, FindUnitFindsTheFirstAtEveryOffset) {
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    std::u16string text(rng() % 80, u'a');
    for (char16_t& c : text) c = rng() % 9 == 0 ? u'\n' : rng() % 5 == 0 ? u'\u0A0A' : u'\u3042';
    for (size_t from = 0; from <= text.size(); ++from) {
      for (char16_t unit : {u'\n', u'\u0A0A', u'\0'}) {
        const size_t found = text.find(unit, from);
        ASSERT_EQ(FindUnit(text.data(), from, text.size(), unit), found == std::u16string::npos ? text.size() : found)
            << round << " from " << from;
      }
    }
  }
}

// JIS as mail and old files have it, with runs long enough for the block readers, and now and
// then a stray high byte (which the code page reads as a lead byte), an odd kanji byte, an
// unknown or cut escape.
std::string RandomJis(std::mt19937& rng, size_t pieces) {
  static const std::string kPieces[] = {"\x1B$B", "\x1B(B", "\x1B(I", "\x1B$@", "\x1B(J", "0!$\"F|", "\x21\x21\x7E\x7E",
                                        "hello world ", "\r\n", "1234", "\x82", "\x88\x9F", "\xB1", "\x1B(Z",
                                        "\x1B$", "\x1B", "\x7F", std::string(1, '\0'), "$", "\x20"};
  std::string s;
  for (size_t k = 0; k < pieces; ++k) {
    const size_t which = rng() % std::size(kPieces);
    // Text pieces come in runs; escapes and hostile bytes alone.
    for (unsigned r = which == 5 || which == 7 ? 1 + rng() % 10 : 1; r > 0; --r) s += kPieces[which];
  }
  return s;
}

TEST(CodecFastPaths, JisAgreesWithTheByteByByteRules) {
  std::mt19937 rng(77);
  for (int round = 0; round < 300; ++round) {
    const std::string whole = RandomJis(rng, 4 + rng() % 24);
    for (size_t from = 0; from < std::min<size_t>(whole.size(), 17); ++from) {
      for (size_t to : {whole.size(), whole.size() - (whole.size() - from) / 3}) {
        const std::string bytes = whole.substr(from, to - from);
        SCOPED_TRACE(testing::PrintToString(bytes));
        const std::string sjis = ReferenceJisToSjis(bytes);
        ASSERT_EQ(JisToSjis(bytes), sjis);
        ASSERT_EQ(DecodeJis(bytes), AnsiDecode(sjis));
      }
    }
  }
}

// UTF-16 goes through the output in blocks of some thousands of units: sizes on both sides of
// a block, odd byte counts, and input that starts at an odd address.
TEST(CodecFastPaths, Utf16AcrossBlocksAndAlignments) {
  std::mt19937 rng(16);
  std::string storage(2 * 20000 + 3, ' ');
  for (char& c : storage) c = static_cast<char>(rng());
  for (size_t bytes : {0u, 1u, 2u, 3u, 16351u, 16352u, 16353u, 16354u, 32705u, 40000u}) {
    for (size_t from : {0u, 1u}) {
      const std::string_view in(storage.data() + from, bytes);
      for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(std::to_string(bytes) + (bigEndian ? " be" : " le") + " from " + std::to_string(from));
        std::u16string expected;
        for (size_t k = 0; k + 1 < in.size(); k += 2) {
          const auto a = static_cast<unsigned char>(in[k]), b = static_cast<unsigned char>(in[k + 1]);
          expected += static_cast<char16_t>(bigEndian ? a << 8 | b : b << 8 | a);
        }
        ASSERT_EQ(DecodeUtf16(in, bigEndian), expected);
        std::string back;
        AppendUtf16(expected, bigEndian, back);
        ASSERT_EQ(back, in.substr(0, in.size() / 2 * 2));
      }
    }
  }
}

std::string ReferenceAnsi(std::u16string_view text, bool* lossy) {
  const AnsiCodePageTables& t = AnsiTables();
  std::string out;
  *lossy = false;
  for (char16_t c : text) {
    const uint16_t v = c < 0x80 ? c : t.encode[c];
    if (v == AnsiCodePageTables::kUnmapped) {
      out += '?';
      *lossy = true;
    } else if (v < 0x100) {
      out += static_cast<char>(v);
    } else {
      out += static_cast<char>(v >> 8);
      out += static_cast<char>(v & 0xFF);
    }
  }
  return out;
}

// Through the sorted table's bisection rather than the direct table the encoder reads.
std::string ReferenceEuc(std::u16string_view text, bool* complete) {
  std::string out;
  *complete = true;
  for (char16_t c : text) {
    const uint16_t code = c >= 1 && c <= 0x7F ? c : EucEncodeLookup(c);
    if (code == 0) *complete = false;
    else if (code < 0x100) out += static_cast<char>(code);
    else (out += static_cast<char>(code >> 8)) += static_cast<char>(code & 0xFF);
  }
  return out;
}

TEST(CodecFastPaths, EncodersAgreeWithTheUnitByUnitRules) {
  std::mt19937 rng(932);
  for (int round = 0; round < 300; ++round) {
    const std::u16string whole = RandomUtf16(rng, 4 + rng() % 24);
    for (size_t from = 0; from < std::min<size_t>(whole.size(), 9); ++from) {
      for (size_t to : {whole.size(), whole.size() - (whole.size() - from) / 3}) {
        const std::u16string_view text = std::u16string_view(whole).substr(from, to - from);
        SCOPED_TRACE(testing::PrintToString(std::u16string(text)));
        bool lossy = false, expectedLossy = false;
        ASSERT_EQ(AnsiEncode(text, &lossy), ReferenceAnsi(text, &expectedLossy));
        ASSERT_EQ(lossy, expectedLossy);
        std::string euc;
        bool complete = false, expectedComplete = false;
        complete = AppendEuc(text, euc);
        ASSERT_EQ(euc, ReferenceEuc(text, &expectedComplete));
        ASSERT_EQ(complete, expectedComplete);
        std::string utf8;
        AppendUtf8(text, utf8);
        ASSERT_EQ(utf8, ReferenceUtf8(text));
      }
    }
  }
}

// EUC one byte at a time, through the table of rows and cells.
std::u16string ReferenceEuc(const std::string& bytes) {
  const EucDecodeRows& rows = EucDecodeTable();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  std::u16string out;
  for (size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      if (b != 0) out += static_cast<char16_t>(b);
      ++i;
    } else if (b == 0x8E || (b >= 0xA1 && b <= 0xFE)) {
      if (i + 1 >= n) break;
      const unsigned char c = p[i + 1];
      if (b == 0x8E && c >= 0xA1 && c <= 0xDF) out += static_cast<char16_t>(c + 0xFEC0);
      if (b != 0x8E && c >= 0xA1 && c <= 0xFE) {
        const char16_t u = rows[b - 0xA1][c - 0xA1];
        out += u ? u : u'\uFFFD';
      }
      i += 2;
    } else {
      ++i;
    }
  }
  return out;
}

TEST(CodecFastPaths, EucAgreesWithTheByteByByteRules) {
  std::mt19937 rng(51);
  static const std::string kPieces[] = {"\xA4\xA2\xC6\xFC", "\xB0\xA1", "text ", "\r\n", "\x8E\xB1",
                                        "\xA2\xAF", "\xFE\xFE", "\xA4\x41", "\x80", "\x8F",
                                        std::string(1, '\0'), "\xA4", "\xFF", "\x8E\xE0", "\x7F\x01"};
  for (int round = 0; round < 300; ++round) {
    std::string whole;
    for (size_t k = 4 + rng() % 24; k > 0; --k) {
      const size_t which = rng() % std::size(kPieces);
      for (unsigned r = which < 4 ? 1 + rng() % 10 : 1; r > 0; --r) whole += kPieces[which];
    }
    for (size_t from = 0; from < std::min<size_t>(whole.size(), 17); ++from) {
      for (size_t to : {whole.size(), whole.size() - (whole.size() - from) / 3}) {
        const std::string bytes = whole.substr(from, to - from);
        SCOPED_TRACE(testing::PrintToString(bytes));
        const std::u16string expected = ReferenceEuc(bytes);
        ASSERT_EQ(DecodeEuc(bytes), expected);
        // Detection runs the same blocks with its checks: where it finds EUC, the text agrees.
        CTextDecoder decoder(kLanguageJapanese);
        decoder.Decode(bytes);
        CTextDecoder detector(kLanguageJapanese);
        detector.DetectEncoding(bytes);
        ASSERT_EQ(decoder.encoding(), detector.encoding());
        if (decoder.encoding() == Euc) {
          ASSERT_EQ(decoder.text(), expected);
        }
      }
    }
  }
}

// Code page 932 one byte at a time, through the raw tables.
std::u16string ReferenceAnsiDecode(const std::string& bytes) {
  const AnsiCodePageTables& t = AnsiTables();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  std::u16string out;
  for (size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
    } else if (!t.isLead[b] || i + 1 >= n) {
      out += !t.isLead[b] && t.single[b] ? t.single[b] : u'?';
      ++i;
    } else {
      const char16_t c = t.pair[b * 256 + p[i + 1]];
      out += c ? c : u'?';
      i += c || IsSjisTrailByte(p[i + 1]) ? 2 : 1;
    }
  }
  return out;
}

TEST(CodecFastPaths, AnsiAgreesWithTheByteByByteRules) {
  std::mt19937 rng(932);
  // Kana and kanji pairs (trail bytes below and above 0x80), ASCII, half-width kana, unmapped
  // pairs, a lead before a byte that cannot trail, lone high bytes, zero bytes.
  static const std::string kPieces[] = {"\x82\xA0\x93\xFA", "\x88\x9F\x83\x41", "text ", "\r\n", "\xB1\xDF",
                                        "\x85\x40", "\x81\x7F", "\x82\x0A", "\x80", "\xA0", "\xFD", "\xFC\xFC",
                                        std::string(1, '\0'), "\xE0", "\xEF\x40"};
  for (int round = 0; round < 300; ++round) {
    std::string whole;
    for (size_t k = 4 + rng() % 24; k > 0; --k) {
      const size_t which = rng() % std::size(kPieces);
      for (unsigned r = which < 4 ? 1 + rng() % 10 : 1; r > 0; --r) whole += kPieces[which];
    }
    for (size_t from = 0; from < std::min<size_t>(whole.size(), 17); ++from) {
      for (size_t to : {whole.size(), whole.size() - (whole.size() - from) / 3}) {
        const std::string bytes = whole.substr(from, to - from);
        SCOPED_TRACE(testing::PrintToString(bytes));
        ASSERT_EQ(AnsiDecode(bytes), ReferenceAnsiDecode(bytes));
      }
    }
  }
}

}  // namespace
