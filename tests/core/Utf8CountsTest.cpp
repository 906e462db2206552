#include "core/Utf8Counts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/TextDecoder.h"
#include "tests/support/SimdPaths.h"

namespace {

class Utf8CountsPaths : public SimdPathTest {};
QM_INSTANTIATE_FOR_SIMD_PATHS(Utf8CountsPaths);

// Well-formed text counts as its decoded text does: line feeds, code points, UTF-16 units. The
// lengths run past the steps of both paths and past the span their byte counters are summed
// over, with a four-byte form (two units) in every piece.
TEST_P(Utf8CountsPaths, CountsWhatTheTextHolds) {
  const std::string pieces[] = {"a", "\n", "\xC3\xA9", "\xE6\x9C\x88", "\xF0\x9F\x98\x80", "\r\n", "\xE3\x81\x82\xE3\x81\x84"};
  std::mt19937 rng(1217);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const std::size_t count = round < 280 ? rng() % 60 : 9000 + rng() % 3000;
    for (std::size_t k = 0; k < count; ++k) bytes += pieces[rng() % std::size(pieces)];
    const std::u16string text = DecodeUtf8(bytes);
    std::size_t feeds = 0, characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      feeds += text[i] == u'\n';
      characters += !(text[i] >= 0xDC00 && text[i] <= 0xDFFF);
    }
    const Utf8Counts counts = CountUtf8(bytes);
    ASSERT_EQ(counts.units, text.size()) << round;
    ASSERT_EQ(counts.lineFeeds, feeds) << round;
    ASSERT_EQ(counts.characters, characters) << round;
  }
}

// Any bytes, a byte at a time by the rules: the block steps must not lose or add a count.
TEST_P(Utf8CountsPaths, AgreesWithTheBytesOneAtATime) {
  std::mt19937 rng(2026);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(rng() % (round < 190 ? 100 : 20000), '\0');
    for (char& c : bytes) c = static_cast<char>(rng() % 4 == 0 ? '\n' : rng() % 256);
    Utf8Counts want;
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      want.lineFeeds += b == '\n';
      want.characters += (b & 0xC0) != 0x80;
      want.units += ((b & 0xC0) != 0x80) + (b >= 0xF0);
    }
    const Utf8Counts counts = CountUtf8(bytes);
    ASSERT_EQ(counts.lineFeeds, want.lineFeeds) << round;
    ASSERT_EQ(counts.characters, want.characters) << round;
    ASSERT_EQ(counts.units, want.units) << round;
  }
}

}  // namespace
