// The zero-filled byte array under the colour arrays' palette index.

#include <gtest/gtest.h>

#include <vector>

#include "core/ColorArray.h"
#include "core/ZeroedBytes.h"

namespace {

TEST(ZeroedBytes, FollowsAVectorThroughInsertsAndErases) {
  ZeroedBytes bytes;
  std::vector<uint8_t> model;
  bytes.AssignZeros(5);
  model.assign(5, 0);
  auto same = [&] { return std::vector<uint8_t>(bytes.begin(), bytes.end()) == model; };
  EXPECT_TRUE(same());
  for (int round = 0; round < 200; ++round) {  // grows past its capacity many times
    const size_t at = static_cast<size_t>(round * 7) % (model.size() + 1);
    bytes.Insert(at, 3, static_cast<uint8_t>(round));
    model.insert(model.begin() + static_cast<ptrdiff_t>(at), 3, static_cast<uint8_t>(round));
    if (round % 3 == 0) {
      bytes.Erase(at / 2, 2);
      model.erase(model.begin() + static_cast<ptrdiff_t>(at / 2), model.begin() + static_cast<ptrdiff_t>(at / 2 + 2));
    }
    ASSERT_TRUE(same()) << round;
  }
  bytes.Shrink(4);
  model.resize(4);
  EXPECT_TRUE(same());
  ZeroedBytes moved = std::move(bytes);
  EXPECT_EQ(moved.size(), 4u);
  EXPECT_EQ(bytes.size(), 0u);
  moved.Clear();
  EXPECT_EQ(moved.size(), 0u);
  moved.Insert(0, 2, 9);  // usable again after a clear
  EXPECT_EQ(moved[1], 9);
}

TEST(ColorArray, ALargeArrayColouredInAFewPlaces) {
  // A text of 20 million units keeps its old colour everywhere but where it was written.
  CColorArray a;
  a.Resize(20'000'000, 7);
  a.Set(10'000'000, 3, 9);
  a.Insert(10, 2, 8);
  a.Erase(0, 1);
  EXPECT_EQ(a.BytesPerElement(), 1u);
  EXPECT_EQ(a.size(), 20'000'001u);
  EXPECT_EQ(a.Get(0), 7u);
  EXPECT_EQ(a.Get(9), 8u);
  EXPECT_EQ(a.Get(11), 7u);
  // Two units came in before the written run and one went: it moved on by one.
  EXPECT_EQ(a.Get(10'000'000), 7u);
  EXPECT_EQ(a.Get(10'000'001), 9u);
  EXPECT_EQ(a.Get(10'000'003), 9u);
  EXPECT_EQ(a.Get(10'000'004), 7u);
  EXPECT_EQ(a.Get(20'000'000), 7u);
}

}  // namespace
