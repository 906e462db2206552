/*
 * Gives each worker a deadline that a background thread checks every 5 ms, raising that worker's
 * cancel flag once it passes. Start arms a slot, Stop disarms it (a deadline of 0 means none), and
 * CancelAll raises every flag. With seconds at or below 0 no thread runs, so only CancelAll
 * cancels.
 */
#include "cli/Watchdog.h"

Watchdog::Watchdog(std::size_t workers, double seconds)
    : limit_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))),
      slots_(workers) {
  if (seconds > 0) thread_ = std::thread([this] { Run(); });
}

Watchdog::~Watchdog() {
  // Run sees done_ at its next wake, so join waits at most about one 5 ms sleep.
  done_ = true;
  if (thread_.joinable()) thread_.join();
}

void Watchdog::Start(std::size_t worker) {
  std::lock_guard lock(mutex_);
  // Lowered first, raised again if CancelAll came in between: its flags are never lost.
  slots_[worker].cancel = false;
  if (cancelledAll_) slots_[worker].cancel = true;
  slots_[worker].deadline = (Clock::now() + limit_).time_since_epoch().count();
}

void Watchdog::Stop(std::size_t worker) {
  std::lock_guard lock(mutex_);
  slots_[worker].deadline = 0;
}

void Watchdog::CancelAll() {
  cancelledAll_ = true;
  for (Slot& s : slots_) s.cancel = true;
}

void Watchdog::Run() {
  while (!done_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard lock(mutex_);
    const Clock::rep now = Clock::now().time_since_epoch().count();
    for (Slot& s : slots_)
      if (s.deadline != 0 && now > s.deadline) s.cancel = true;
  }
}
