#include "core/TextFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "core/HugePages.h"
#include "core/MessageSink.h"
#include "core/TextDecoder.h"
#include "core/Utf.h"

namespace {

int64_t ModificationTime(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Reads the file to its end (sizeHint, the size it had, saves regrowing the string); returns 0
// or an errno. The bytes pass through a small buffer that stays in cache, so the string is
// written once and never zero-filled first.
int ReadFd(int fd, std::string& bytes, size_t sizeHint) {
  bytes.clear();
  bytes.reserve(sizeHint);
  AdviseHugePages(bytes.data(), sizeHint);
  static constexpr size_t kChunk = 1 << 16;
  char chunk[kChunk];
  while (true) {
    ssize_t r = ::read(fd, chunk, kChunk);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (r == 0) return 0;
    bytes.append(chunk, static_cast<size_t>(r));
  }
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

int ReadFileBytes(const std::filesystem::path& path, std::string& bytes, FileIdentity* identity) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (identity) *identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return ReadFd(fd.get(), bytes, S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0);
}

int ReadDescriptorBytes(int fd, std::string& bytes) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  // A file read from partway through (standard input already read from) holds less.
  const off_t at = S_ISREG(st.st_mode) ? ::lseek(fd, 0, SEEK_CUR) : -1;
  const size_t hint = at >= 0 && st.st_size > at ? static_cast<size_t>(st.st_size - at) : 0;
  return ReadFd(fd, bytes, hint);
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
