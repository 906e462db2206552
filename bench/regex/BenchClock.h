#pragma once
// Wall-clock timing for the regular-expression benchmark: the best of several runs, since
// the machines it runs on are shared and a single run is easily disturbed.

#include <chrono>
#include <limits>

namespace qmbench {

// Runs body `runs` times (at least once) and returns the shortest run in seconds. body
// returns false to stop early (an engine error); the runs done so far still count.
template <class Body>
double BestSeconds(int runs, Body&& body) {
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < (runs < 1 ? 1 : runs); ++i) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = body();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed.count() < best) best = elapsed.count();
    if (!ok) break;
  }
  return best;
}

// Throughput in MB/s (10^6 bytes) of a UTF-16 text of `units` code units.
inline double MegabytesPerSecond(std::size_t units, double seconds) {
  return seconds > 0 ? static_cast<double>(units) * 2.0 / 1e6 / seconds : 0.0;
}

}  // namespace qmbench
