#include "core/TextRoundTrip.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/TextDecoder.h"
#include "core/TextEncoder.h"
#include "tests/support/SimdPaths.h"

namespace {

using namespace std::string_literals;

// The shortcut must agree with the slow way (encode again and compare) on every case.
bool ComesBackTheSlowWay(const std::string& bytes, const std::u16string& text, TextEncoding encoding) {
  bool lossy = false;
  return EncodeText(text, encoding, true, &lossy) == bytes && !lossy;
}

TEST(TextRoundTrip, AgreesWithEncodingAgain) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    bool comesBack;
  } cases[] = {
      {"ASCII through the code page", "plain text\r\nwith \\ and ~\n", Ansi, true},
      {"well-formed UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC abc \xF0\x9F\x98\x80\n", Utf8, true},
      {"UTF-8 with mark", "\xEF\xBB\xBF\xE3\x81\x82", Utf8Bom, true},
      {"overlong slash", "a\xC0\xAF" "b\xE3\x81\x82", Utf8, false},
      // Not well-formed, so encoded again: a lone surrogate is written as the same three bytes.
      {"encoded surrogate", "\xED\xA0\x80\xE3\x81\x82", Utf8, true},
      {"sequence cut at the end", "\xE3\x81\x82\xE3\x81", Utf8, false},
      {"past U+10FFFF", "\xF4\x90\x80\x80\xE3\x81\x82", Utf8, false},
      {"Shift-JIS that comes back", "\x93\xFA\x96\x7B\x8C\xEA\n", Ansi, true},
      {"Shift-JIS with a lone lead byte", "abc\x93", Ansi, false},
      {"EUC-JP", "\xC6\xFC\xCB\xDC abc", Euc, true},
      {"EUC-JP with a three-byte form", "\x8F\xA2\xF1\xC6\xFC", Euc, false},
      {"UTF-16 LE with mark", "\xFF\xFE" "a\0b\0"s, Utf16Le, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextDecoder decoder(kLanguageJapanese);
    decoder.ChooseEncoding(c.encoding);
    decoder.Decode(c.bytes);
    ASSERT_EQ(decoder.encoding(), c.encoding);
    EXPECT_EQ(BytesComeBack(c.bytes, decoder.text(), c.encoding), c.comesBack);
    EXPECT_EQ(ComesBackTheSlowWay(c.bytes, decoder.text(), c.encoding), c.comesBack);
  }
}

// The well-formedness test runs on every instruction-set path, each held to the same answers.
class WellFormedUtf8 : public SimdPathTest {};
QM_INSTANTIATE_FOR_SIMD_PATHS(WellFormedUtf8);

TEST_P(WellFormedUtf8, FollowsTheStandard) {
  struct Case {
    std::string bytes;
    bool wellFormed;
  } cases[] = {
      {"", true},
      {"0123456789abcdef0123", true},           // the eight-byte steps and the tail
      {"01234567\xC3\xA9" "89", true},          // a two-byte form right after a step
      {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},
      {"\xC1\xBF", false},                      // overlong two-byte
      {"\xE0\x9F\xBF", false},                  // overlong three-byte
      {"\xF0\x8F\xBF\xBF", false},              // overlong four-byte
      {"\x80", false},                          // a stray continuation byte
      {"\xF8\x88\x80\x80\x80", false},          // five-byte form
      {"abcdefg\xE3", false},                   // cut by the end
  };
  for (const Case& c : cases) EXPECT_EQ(IsWellFormedUtf8(c.bytes), c.wellFormed) << c.bytes;
}

// Table 3-7 of the Unicode standard, one sequence at a time.
bool WellFormedByTheTable(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
  for (std::size_t i = 0; i < n;) {
    const unsigned b = p[i];
    std::size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (b <= 0x7F) len = 1;
    else if (in(b, 0xC2, 0xDF)) len = 2;
    else if (b == 0xE0) len = 3, lo = 0xA0;
    else if (in(b, 0xE1, 0xEC) || in(b, 0xEE, 0xEF)) len = 3;
    else if (b == 0xED) len = 3, hi = 0x9F;
    else if (b == 0xF0) len = 4, lo = 0x90;
    else if (in(b, 0xF1, 0xF3)) len = 4;
    else if (b == 0xF4) len = 4, hi = 0x8F;
    else return false;
    if (n - i < len) return false;
    for (std::size_t k = 1; k < len; ++k)
      if (!in(p[i + k], k == 1 ? lo : 0x80, k == 1 ? hi : 0xBF)) return false;
    i += len;
  }
  return true;
}

TEST_P(WellFormedUtf8, AgreesWithTheTableOnRandomBytes) {
  // Runs of three-byte forms (the block path) broken by the forms at the edges of the table.
  const std::vector<std::string> pieces = {
      "a", std::string(20, 'b'), "\xE3\x81\x82", "\xE7\x8C\xAB\xE7\x8C\xAB\xE7\x8C\xAB\xE7\x8C\xAB",
      "\xE0\xA0\x80", "\xE0\x9F\xBF", "\xED\x9F\xBF", "\xED\xA0\x80", "\xEF\xBF\xBF",
      "\xC2\x80", "\xC1\xBF", "\xF0\x90\x80\x80", "\xF4\x90\x80\x80", "\x80", "\xE3\x81", "\xFF"};
  std::mt19937 rng(1217);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int count = static_cast<int>(rng() % 24);
    for (int k = 0; k < count; ++k) {
      // Mostly valid pieces, so that long valid stretches reach the block path.
      const std::size_t pick = rng() % 8 == 0 ? rng() % pieces.size() : rng() % 4;
      bytes += pieces[pick];
    }
    ASSERT_EQ(IsWellFormedUtf8(bytes), WellFormedByTheTable(bytes)) << testing::PrintToString(bytes);
  }
}

// The bytes are read where they lie, in the caller's buffer: nothing past their end may be read,
// nor change the answer. They end at a page that cannot be read; ASCII stretches of every length
// around the sixty-four-byte step end there, alone or after Japanese text.
TEST_P(WellFormedUtf8, ReadsNothingPastTheBytes) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* map = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  ASSERT_EQ(::mprotect(static_cast<char*>(map) + page, page, PROT_NONE), 0);
  char* const end = static_cast<char*>(map) + page;
  for (const std::string lead : {"", "\xE7\x8C\xAB"}) {
    for (std::size_t ascii = 0; ascii <= 200; ++ascii) {
      const std::string bytes = lead + std::string(ascii, 'a');
      std::memcpy(end - bytes.size(), bytes.data(), bytes.size());
      EXPECT_TRUE(IsWellFormedUtf8(std::string_view(end - bytes.size(), bytes.size()))) << ascii;
    }
  }
  // A byte just past the end that would spoil a sequence is not looked at either.
  const std::string bytes(64, 'a');
  char* const start = static_cast<char*>(map);
  std::memcpy(start, bytes.data(), bytes.size());
  start[bytes.size()] = '\x80';
  EXPECT_TRUE(IsWellFormedUtf8(std::string_view(start, bytes.size())));
  ::munmap(map, 2 * page);
}

// Every sequence of two and three bytes from a lead, and four-byte ones over the values at the
// edges of each byte's range, in ASCII that puts them across the 32-byte steps of the block path
// and at the very end of the text.
TEST_P(WellFormedUtf8, AgreesWithTheTableOnEverySequence) {
  const std::string ascii(64, 'a');
  std::size_t round = 0;
  auto check = [&](const std::string& sequence) {
    std::string bytes = ascii;
    bytes.replace(28 + round++ % 6, sequence.size(), sequence);
    const std::string atEnd = ascii.substr(0, 30 + round % 3) + sequence;
    ASSERT_EQ(IsWellFormedUtf8(bytes), WellFormedByTheTable(bytes)) << testing::PrintToString(bytes);
    ASSERT_EQ(IsWellFormedUtf8(atEnd), WellFormedByTheTable(atEnd)) << testing::PrintToString(atEnd);
  };
  for (unsigned a = 0; a < 256; ++a) {
    for (unsigned b = 0; b < 256; ++b) {
      check({static_cast<char>(a), static_cast<char>(b)});
      if (a < 0xC0) continue;
      for (unsigned c = 0; c < 256; ++c) check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
    }
  }
  const unsigned edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  for (unsigned a = 0xF0; a < 0x100; ++a)
    for (unsigned b : edges)
      for (unsigned c : edges)
        for (unsigned d : edges)
          check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)});
}

}  // namespace
