// The block paths run sixteen or thirty-two bytes or units a step, with AVX2 where the processor
// has it. Each path is held to a one-unit-at-a-time reference on the same inputs: a table of
// cases placed at every offset of a block, and a randomized sweep with a fixed seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "core/CpuFeatures.h"
#include "core/UnitScan.h"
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

}  // namespace
