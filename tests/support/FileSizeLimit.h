#pragma once
// Limits the size of files this process may write (RLIMIT_FSIZE) for the life of the object, with
// SIGXFSZ ignored so that a write past the limit fails with EFBIG instead of killing the test.
// The one way to make a write fail that binds the superuser too.

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) : previous_(std::signal(SIGXFSZ, SIG_IGN)) {
    ok_ = ::getrlimit(RLIMIT_FSIZE, &old_) == 0;
    struct rlimit limit = old_;
    limit.rlim_cur = bytes;
    ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool ok() const { return ok_; }

private:
  struct rlimit old_ {};
  void (*previous_)(int);
  bool ok_ = false;
};
