#pragma once
// A recursive lock an object can derive from: the text store guards its text and line index with
// one, so an operation may call another that takes it again. Usable with std::lock_guard.

#include <mutex>

class CThreadLock {
public:
  void Lock() const { mutex_.lock(); }
  void Unlock() const { mutex_.unlock(); }
  void lock() const { Lock(); }
  void unlock() const { Unlock(); }

private:
  mutable std::recursive_mutex mutex_;
};
