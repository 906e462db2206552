#pragma once
// A fixture for tests that hold every instruction-set path to the same reference: the test runs
// once per path, on the same inputs, and is skipped (visibly) for a path this processor cannot
// run. The path chosen at start is restored after each test.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/CpuFeatures.h"

class SimdPathTest : public testing::TestWithParam<SimdPath> {
protected:
  void SetUp() override {
    saved_ = ActiveSimdPath();
    if (!SetSimdPath(GetParam())) GTEST_SKIP() << "this processor cannot run the AVX2 paths";
  }
  void TearDown() override { SetSimdPath(saved_); }

private:
  SimdPath saved_ = SimdPath::Portable;
};

inline void PrintTo(SimdPath path, std::ostream* os) { *os << (path == SimdPath::Avx2 ? "Avx2" : "Portable"); }

inline std::string SimdPathName(const testing::TestParamInfo<SimdPath>& info) {
  return info.param == SimdPath::Avx2 ? "Avx2" : "Portable";
}

// Instantiates the SimdPathTest-derived suite once for each path.
#define QM_INSTANTIATE_FOR_SIMD_PATHS(suite) \
  INSTANTIATE_TEST_SUITE_P(Paths, suite, testing::Values(SimdPath::Portable, SimdPath::Avx2), SimdPathName)
