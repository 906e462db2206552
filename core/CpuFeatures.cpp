#include "core/CpuFeatures.h"

#include <cstdlib>
#include <cstring>

namespace simd_detail {

constinit std::atomic<unsigned char> g_path{0};

namespace {

void Store(SimdPath path) {
  g_path.store(static_cast<unsigned char>(1 + static_cast<unsigned>(path)), std::memory_order_relaxed);
}

}  // namespace

SimdPath ChooseSimdPath() {
  const SimdPath path = SimdPathFor(std::getenv("QM_SIMD"), CpuHasAvx2());
  Store(path);  // threads that race here all reach the same choice
  return path;
}

}  // namespace simd_detail

SimdPath SimdPathFor(const char* qmSimd, bool cpuHasAvx2) {
  const bool portable = (qmSimd && std::strcmp(qmSimd, "portable") == 0) || !cpuHasAvx2;
  return portable ? SimdPath::Portable : SimdPath::Avx2;
}

bool CpuHasAvx2() {
#if QM_AVX2_PATHS
  // The runtime's check includes the system's support: AVX2 counts only where the system saves
  // the wide registers. Initialised here too, since a static constructor may ask before the
  // runtime's own initialiser has run.
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
#else
  return false;
#endif
}

SimdPath ActiveSimdPath() { return UseAvx2() ? SimdPath::Avx2 : SimdPath::Portable; }

bool SetSimdPath(SimdPath path) {
  if (path == SimdPath::Avx2 && !CpuHasAvx2()) return false;
  simd_detail::Store(path);
  return true;
}
