/*
 * Checks that writing UTF-16 text to a stdio file slice by slice gives the same bytes as encoding
 * it whole, for each encoding, with and without a byte-order mark. It also checks that only the
 * Japanese code pages report they can lose characters, and that a write the device refuses is
 * reported as failure.
 */
#include "cli/EncodedOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/TextEncoder.h"

namespace {

// What WriteEncodedInSlices wrote, read back from a temporary file.
std::string WrittenInSlices(const std::u16string& text, TextEncoding encoding, bool withBom) {
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  EXPECT_TRUE(WriteEncodedInSlices(f, text, encoding, withBom));
  // The file was written from its start, so the position after writing is its byte count.
  std::string bytes(static_cast<std::size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  return bytes;
}

// A text over several slices with a surrogate pair across each place a slice could end.
std::u16string TextWithPairsOnSliceEdges() {
  std::u16string text;
  for (int k = 1; k <= 3; ++k) {
    // Pads with U+3042 up to one unit short of k * 32768: 32767 units on the first pass, then
    // 32766 more after the two-unit pair.
    text.append(static_cast<std::size_t>(k * 32768 - 1) - text.size(), u'\u3042');
    text += u"\U0001F600";  // its halves straddle k * 32768
  }
  return text + u"end";
}

TEST(EncodedOutput, SlicesWriteWhatTheWholeEncodingWrites) {
  const std::u16string texts[] = {u"", u"abc", TextWithPairsOnSliceEdges()};
  for (TextEncoding encoding : {Utf8, Utf8Bom, Utf16Le, Utf16Be, Auto}) {
    for (const std::u16string& text : texts) {
      SCOPED_TRACE(testing::Message() << "encoding " << encoding << ", " << text.size() << " units");
      for (bool withBom : {false, true})
        EXPECT_EQ(WrittenInSlices(text, encoding, withBom), EncodeText(text, encoding, withBom));
    }
  }
}

TEST(EncodedOutput, OnlyTheJapaneseCodePagesCanLoseCharacters) {
  for (TextEncoding e : {Auto, Utf16Be, Utf16Le, Utf8Bom, Utf8}) EXPECT_FALSE(CanLoseCharacters(e));
  for (TextEncoding e : {Ansi, Euc, Jis}) EXPECT_TRUE(CanLoseCharacters(e));
}

TEST(EncodedOutput, AFailedWriteIsReported) {
  // Writes to /dev/full fail with no space left on the device.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  // Unbuffered, so each failing write reaches the device during the call instead of waiting in a
  // stdio buffer until fclose.
  std::setvbuf(full, nullptr, _IONBF, 0);
  EXPECT_FALSE(WriteEncodedInSlices(full, std::u16string(100000, u'x'), Utf8, false));
  std::fclose(full);
}

}  // namespace
