#include "core/TextFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "core/MessageSink.h"
#include "core/TextDecoder.h"
#include "core/Utf.h"

namespace {

int64_t ModificationTime(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Reads exactly size bytes, or up to the end if the file shrank; returns 0 or an errno.
int ReadFd(int fd, std::string& bytes, size_t size) {
  bytes.resize(size);
  size_t got = 0;
  while (got < size) {
    ssize_t r = ::read(fd, bytes.data() + got, size - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  bytes.resize(got);
  // A file that grew while we read it (or reports no size, like a pipe) is read to its end.
  char chunk[65536];
  while (true) {
    ssize_t r = ::read(fd, chunk, sizeof chunk);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (r == 0) break;
    bytes.append(chunk, static_cast<size_t>(r));
  }
  return 0;
}

class Fd {
public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

}  // namespace

int ReadFileBytes(const std::filesystem::path& path, std::string& bytes) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  return ReadFd(fd.get(), bytes, S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0);
}

int TextFileReader::ReadAll(int64_t knownTime) {
  Fd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return -1;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return -2;
  if (S_ISDIR(st.st_mode)) return -1;  // a folder is no file to open
  int64_t time = ModificationTime(st);
  if (knownTime != 0 && knownTime == time) return -2;

  std::string bytes;
  int error = ReadFd(fd.get(), bytes, S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0);
  if (error != 0) {
    std::u16string message = u"读取[" + Utf8ToUtf16(path_.string()) + u"]文件错误： " +
                             Utf8ToUtf16(std::to_string(error)) + u"\n";
    ShowMessage(message, MessageIcon::Information);
    return -3;
  }
  CTextDecoder decoder;
  decoder.Decode(bytes);
  encoding_ = decoder.encoding();
  nulPosition_ = decoder.nulPosition();
  text_ = decoder.TakeText();
  lastWriteTime_ = time;
  return 0;
}
