#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Follows symbolic links (up to a limit) to the path that is really written. A dangling link
// resolves to the file it names, which the write then creates.
bool ResolveTarget(const fs::path& path, fs::path& target, int& err) {
  target = path;
  for (int depth = 0; depth < 40; ++depth) {
    std::error_code ec;
    fs::file_status st = fs::symlink_status(target, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
      err = ec.value();
      return false;
    }
    if (!fs::is_symlink(st)) return true;
    fs::path link = fs::read_symlink(target, ec);
    if (ec) {
      err = ec.value();
      return false;
    }
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  err = ELOOP;
  return false;
}

// Creates a fresh file ".NAME.XXXXXX" in the folder; returns its descriptor or -1 with errno.
int CreateTemporary(const fs::path& folder, const std::string& name, mode_t mode, std::string& temp) {
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(8, 'x');
    for (char& c : suffix) c = kDigits[random() % (sizeof kDigits - 1)];
    temp = (folder / ("." + name + "." + suffix)).string();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, std::string_view bytes, int& err) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

bool Fail(const fs::path& path, const char* what, int err, std::string* error) {
  if (error) *error = "cannot write " + path.string() + ": " + what + ": " + std::strerror(err);
  errno = err;
  return false;
}

// The shared first step of both writers: the content in a temporary file beside the real
// target, with its permissions (and owner, where allowed). `flush` syncs it before closing.
bool WriteTemporary(const fs::path& path, std::string_view bytes, bool flush, StagedFile& staged,
                    std::string* error) {
  int err = 0;
  fs::path target;
  if (!ResolveTarget(path, target, err)) return Fail(path, "resolving the link", err, error);

  struct stat old {};
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return Fail(path, "not a regular file", EISDIR, error);

  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // A new file gets 0666 less the umask from the kernel itself; an existing one its old mode.
  std::string temp;
  int fd = CreateTemporary(folder, target.filename().string(), exists ? 0600 : 0666, temp);
  if (fd < 0) return Fail(path, "creating a temporary file", errno, error);

  auto abandon = [&](const char* what, int e) {
    ::close(fd);
    ::unlink(temp.c_str());
    return Fail(path, what, e, error);
  };
  if (exists) {
    // Keep the owner when we may (root saving another user's file); otherwise it becomes ours.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) { /* not permitted: keep ours */ }
    if (::fchmod(fd, old.st_mode & 07777) != 0) return abandon("setting permissions", errno);
  }
  if (!WriteAll(fd, bytes, err)) return abandon("writing", err);
  if (flush && ::fsync(fd) != 0) return abandon("flushing to disk", errno);
  // close reports write-back errors some file systems only notice then.
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    return Fail(path, "closing", e, error);
  }
  staged = StagedFile{std::move(target), std::move(temp), std::move(folder)};
  return true;
}

}  // namespace

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, std::string* error) {
  StagedFile staged;
  if (!WriteTemporary(path, bytes, /*flush=*/true, staged, error)) return false;
  if (::rename(staged.temp.c_str(), staged.target.c_str()) != 0) {
    int e = errno;
    ::unlink(staged.temp.c_str());
    return Fail(path, "replacing the file", e, error);
  }
  // Make the rename itself durable.
  int dir = ::open(staged.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool StageFileReplacement(const fs::path& path, std::string_view bytes, StagedFile& staged,
                          std::string* error) {
  return WriteTemporary(path, bytes, /*flush=*/false, staged, error);
}
