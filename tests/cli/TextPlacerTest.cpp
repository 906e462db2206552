#include "cli/TextPlacer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

bool TailOfPair(const std::u16string& t, std::size_t i) {
  return i > 0 && i < t.size() && t[i] >= 0xDC00 && t[i] <= 0xDFFF && t[i - 1] >= 0xD800 && t[i - 1] <= 0xDBFF;
}

// Line and column of an offset counted from the start of the text, one unit at a time.
std::pair<std::size_t, std::size_t> PlaceFromScratch(const std::u16string& t, std::size_t offset) {
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < offset && i < t.size(); ++i)
    if (t[i] == u'\n') ++line, lineStart = i + 1;
  std::size_t column = 1;
  for (std::size_t i = lineStart; i < offset && i < t.size(); ++i) column += !TailOfPair(t, i);
  return {line, column - (TailOfPair(t, offset) ? 1 : 0)};
}

TEST(TextPlacer, PlacesAsCountingFromTheStartDoes) {
  // Long runs without line ends or surrogates take the block counting; the rest the unit walk.
  const std::vector<std::u16string> pieces = {u"a", u"\n", u"\r\n", u"\U0001F600", u"\xD83D", u"\xDE00",
                                              u"\u732B", std::u16string(40, u'x'), u"\n\n\n"};
  std::mt19937 rng(1217);
  for (int round = 0; round < 500; ++round) {
    std::u16string text;
    const int count = static_cast<int>(rng() % 60);
    for (int k = 0; k < count; ++k) text += pieces[rng() % pieces.size()];
    TextPlacer placer(text);
    for (std::size_t offset = 0; offset <= text.size(); offset += 1 + rng() % 23) {
      placer.MoveTo(offset);
      const auto [line, column] = PlaceFromScratch(text, offset);
      ASSERT_EQ(placer.Line(), line) << "offset " << offset << " of " << text.size();
      ASSERT_EQ(placer.Column(), column) << "offset " << offset << " of " << text.size();
    }
  }
}

TEST(TextPlacer, CountsLineEndsPastWhatOneBlockCounterHolds) {
  // More than 8 x 32767 units, every one a line end: the block counters must be summed in time.
  const std::u16string text(300000, u'\n');
  TextPlacer placer(text);
  placer.MoveTo(text.size());
  EXPECT_EQ(placer.Line(), text.size() + 1);
  EXPECT_EQ(placer.Column(), 1u);
}

}  // namespace
