#pragma once
// Large buffers that are about to be written through (a file read whole, a decoded text) fault
// in one 4 KiB page at a time: tens of thousands of faults for a 100 MB file. Asking the kernel
// for huge pages on such a buffer turns them into a few dozen. Only a hint: where the kernel
// will not, nothing changes.

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Below this a buffer is not worth a system call.
inline constexpr size_t kHugePageHintMin = size_t{8} << 20;

inline void AdviseHugePages(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes < kHugePageHintMin) return;
  constexpr uintptr_t kPage = 4096;
  const auto from = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const auto to = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kPage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}
