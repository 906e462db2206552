/*
 * Takes an exclusive flock on a "lock" file in the journal folder and keeps it for the life of the
 * returned object, whose destructor closes the descriptor. The holder writes its process id into
 * the file, so a later comer can name it in its message. Without a notice callback a held lock
 * fails at once with *busy set; with one, the caller is told and the call blocks until the lock is
 * free.
 */
#include "batch/JournalLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The process id the holder wrote, or an empty text.
std::string Holder(int fd) {
  char buffer[32] = {};
  ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
  std::string text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  // Only an all-digit text is returned, so a partly written or foreign content gives an empty
  // text.
  return text.find_first_not_of("0123456789") == std::string::npos ? text : std::string();
}

}  // namespace

std::unique_ptr<CJournalLock> CJournalLock::Acquire(const std::filesystem::path& folder,
                                                    const WaitNotice& notice, std::string* error,
                                                    bool* busy) {
  if (busy) *busy = false;
  const std::filesystem::path path = folder / "lock";
  // O_NOFOLLOW refuses a symbolic link named lock; O_CLOEXEC stops child processes from inheriting
  // the descriptor, which would keep the lock held after this process lets go.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error) *error = "cannot open the lock of the undo journal " + path.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      if (error) *error = "cannot lock the undo journal " + path.string() + ": " + std::strerror(errno);
      ::close(fd);
      return nullptr;
    }
    const std::string pid = Holder(fd);
    const std::string who = "another qmorph run or undo" + (pid.empty() ? "" : " (process " + pid + ")") +
                            " is using the undo journal in " + folder.string();
    if (!notice) {
      if (error) *error = who + "; try again when it has finished";
      if (busy) *busy = true;
      ::close(fd);
      return nullptr;
    }
    notice(who + "; waiting for it to finish");
    // A blocking retry after the notice; EINTR restarts the wait, and any other error gives up.
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      if (error) *error = "cannot lock the undo journal " + path.string() + ": " + std::strerror(errno);
      ::close(fd);
      return nullptr;
    }
    break;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The id only serves the message of a second comer; the lock itself holds.
  }
  return std::unique_ptr<CJournalLock>(new CJournalLock(fd));
}

// Closing the only descriptor of this open file releases the flock.
CJournalLock::~CJournalLock() { ::close(fd_); }
