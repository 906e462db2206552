#pragma once
// Watchdog - raises a worker's cancellation flag when the file it works on takes longer than
// the time limit. One thread looks at every worker's deadline every few milliseconds; the
// engine stops within a few thousand matcher steps of seeing its flag raised.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

class Watchdog {
public:
  // No thread is started when `seconds` is 0: the flags then never rise.
  Watchdog(std::size_t workers, double seconds);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // The flag to hand to worker w's engine (CRegEngine::SetCancelFlag).
  std::atomic<bool>& Flag(std::size_t worker) { return slots_[worker].cancel; }
  // Worker w begins a file: its flag is lowered and its deadline set.
  void Start(std::size_t worker);
  // Worker w is done with its file: no deadline until the next Start.
  void Stop(std::size_t worker);
  // Raises every flag for good, Start included. Safe in a signal handler: atomics only.
  void CancelAll();

private:
  using Clock = std::chrono::steady_clock;
  // The mutex keeps a late check of an old deadline from raising the flag of the next file.
  struct Slot {
    std::atomic<bool> cancel{false};
    Clock::rep deadline = 0;  // 0: none
  };
  void Run();

  Clock::duration limit_;
  std::mutex mutex_;
  std::vector<Slot> slots_;
  std::atomic<bool> done_{false};
  std::atomic<bool> cancelledAll_{false};
  std::thread thread_;
};
