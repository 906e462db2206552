#pragma once
// Ctrl+C (SIGINT), SIGTERM and SIGHUP during a run that writes files: instead of dying with
// temporary files and half a group staged, the run is told to stop. The handler only sets
// flags (lock-free atomics), so it is safe at any moment: the signal number, and every engine
// cancellation flag the watchdog hands out, so a long match stops within a few thousand steps.
// Once the run has cleaned up, RaiseAgain ends the process by the same signal, so the caller
// sees how it ended.

#include <atomic>

class Watchdog;

class Interruption {
public:
  // Installs the handlers; `watchdog` (may be null) has its flags raised on a signal.
  explicit Interruption(Watchdog* watchdog);
  // Puts the previous handlers back.
  ~Interruption();
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;

  // The signal that arrived, or 0.
  static int Signal();
  static const std::atomic<bool>& Flag();
  // Ends the process by the signal that arrived; returns only when none did.
  void RaiseAgain();
};
