/*
 * The handler reaches state only through file-scope atomics, since it is given nothing but the
 * signal number. The constructor saves the previous actions in g_previous in kSignals order, and
 * the destructor restores them in the same order.
 */
#include "cli/Interruption.h"

#include <csignal>

#include "cli/Watchdog.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<int> g_signal{0};
std::atomic<bool> g_flag{false};
std::atomic<Watchdog*> g_watchdog{nullptr};
struct sigaction g_previous[3];

void OnSignal(int signal) {
  g_signal.store(signal);
  g_flag.store(true);
  if (Watchdog* w = g_watchdog.load()) w->CancelAll();
}

}  // namespace

Interruption::Interruption(Watchdog* watchdog) {
  g_watchdog.store(watchdog);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes a system call interrupted by one of these signals resume rather than fail
  // with EINTR.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

Interruption::~Interruption() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  g_watchdog.store(nullptr);
}

int Interruption::Signal() { return g_signal.load(); }

const std::atomic<bool>& Interruption::Flag() { return g_flag; }

void Interruption::RaiseAgain() {
  const int signal = g_signal.load();
  if (signal == 0) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  // The default action is put back and the signal unblocked first, so raise ends the process
  // instead of calling OnSignal again.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
}
