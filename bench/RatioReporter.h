#pragma once
// A console reporter that also prints, after the run, how our time compares with the peer's
// for every pair of benchmarks named ".../ours/X" and ".../PEER/X": the ratio is the peer's CPU
// time over ours, so above 1 means we are faster. A peer that runs as a process of its own is
// compared by wall time instead (its CPU time is not this process's).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
  explicit RatioReporter(std::string peer, bool wallTime = false) : peer_(std::move(peer)), wallTime_(wallTime) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        times_[r.benchmark_name()] = wallTime_ ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const { PrintRatios(peer_); }

  // The same against another set of benchmarks of the run, named ".../peer/X".
  void PrintRatios(const std::string& peer) const {
    std::printf("\nThroughput, ours over %s (above 1: we are faster):\n", peer.c_str());
    for (const auto& [name, ours] : times_) {
      size_t at = name.find("/ours/");
      if (at == std::string::npos) continue;
      std::string peerName = name.substr(0, at) + "/" + peer + "/" + name.substr(at + 6);
      auto it = times_.find(peerName);
      if (it == times_.end() || ours <= 0) continue;
      std::printf("%-40s %11.2fx\n", name.c_str(), it->second / ours);
    }
  }

private:
  std::string peer_;
  bool wallTime_;
  std::map<std::string, double> times_;
};
