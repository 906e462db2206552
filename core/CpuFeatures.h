#pragma once
// Which instruction set the block paths (the UTF-8 codec, the unit scans) use, chosen once per
// process: AVX2 where the processor has it and the system saves its registers, the portable
// paths otherwise. The package is built for any x86-64, so the AVX2 paths are functions of their
// own compiled for AVX2 and reached only through UseAvx2(); nothing else is built for it.
//
// QM_SIMD=portable in the environment keeps the portable paths (to compare the two, or to rule
// one out when a result looks wrong); any other value, or none, takes the best the processor
// has. Tests switch paths with SetSimdPath to run each one on the same inputs.

#include <atomic>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QM_AVX2_PATHS 1
#else
#define QM_AVX2_PATHS 0
#endif

enum class SimdPath : unsigned char { Portable, Avx2 };

// Whether this processor can run the AVX2 paths; always false where they are not built.
bool CpuHasAvx2();

// The path in use; the first call makes the choice from the processor and the environment.
SimdPath ActiveSimdPath();

// Switches to path for the whole process. Returns false, changing nothing, when the processor
// cannot run it. Not meant to race with running scans: tests and start-up call it.
bool SetSimdPath(SimdPath path);

// The choice for a QM_SIMD value (null when unset) on a processor with or without AVX2.
SimdPath SimdPathFor(const char* qmSimd, bool cpuHasAvx2);

namespace simd_detail {
// 0 until the first choice, then 1 + the SimdPath.
extern std::atomic<unsigned char> g_path;
SimdPath ChooseSimdPath();
}  // namespace simd_detail

// The test the hot paths make: one relaxed load once the choice is made.
inline bool UseAvx2() {
#if QM_AVX2_PATHS
  const unsigned char chosen = simd_detail::g_path.load(std::memory_order_relaxed);
  const SimdPath path = chosen != 0 ? static_cast<SimdPath>(chosen - 1) : simd_detail::ChooseSimdPath();
  return path == SimdPath::Avx2;
#else
  return false;
#endif
}
