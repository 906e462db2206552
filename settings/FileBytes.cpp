/*
 * Reads a whole file in 64 KiB chunks with POSIX open and read. A missing file (ENOENT on open)
 * returns kMissing. Any other failure returns kFailed, with an optional message naming the file
 * and the strerror text.
 */
#include "settings/FileBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

FileReadStatus Fail(const std::filesystem::path& file, int err, std::string* error) {
  if (error) *error = file.string() + ": " + std::strerror(err);
  return FileReadStatus::kFailed;
}

}  // namespace

FileReadStatus ReadFileBytes(const std::filesystem::path& file, std::string& bytes,
                             std::string* error) {
  bytes.clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return FileReadStatus::kMissing;
    return Fail(file, errno, error);
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A read cut short by a signal is retried.
      if (errno == EINTR) continue;
      // errno is saved before close, which may change it. bytes is cleared, so a caller never gets
      // partial content.
      const int err = errno;
      ::close(fd);
      bytes.clear();
      return Fail(file, err, error);
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return FileReadStatus::kOk;
}
