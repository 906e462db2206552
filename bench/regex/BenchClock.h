#pragma once
// Timing for the regular-expression benchmark: the CPU time of the calling thread, best of
// several runs. The machines it runs on are shared: wall-clock time would charge an engine
// for the time other processes held the core, and a single run is easily disturbed.

#include <time.h>

#include <cstddef>
#include <limits>

namespace qmbench {

inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs body `runs` times (at least once) and returns the shortest run in seconds. body
// returns false to stop early (an engine error); the runs done so far still count.
template <class Body>
double BestSeconds(int runs, Body&& body) {
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < (runs < 1 ? 1 : runs); ++i) {
    const double start = ThreadSeconds();
    const bool ok = body();
    const double elapsed = ThreadSeconds() - start;
    if (elapsed < best) best = elapsed;
    if (!ok) break;
  }
  return best;
}

// Throughput in MB/s (10^6 bytes) of a UTF-16 text of `units` code units.
inline double MegabytesPerSecond(std::size_t units, double seconds) {
  return seconds > 0 ? static_cast<double>(units) * 2.0 / 1e6 / seconds : 0.0;
}

}  // namespace qmbench
