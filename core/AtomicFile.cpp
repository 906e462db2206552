#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

#include "core/ContentFingerprint.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporarySuffix = ".qmtmp";
constexpr std::size_t kRandomLength = 8;
// "." NAME "." RANDOM ".qmtmp": what a temporary name adds to the target's.
constexpr std::size_t kTemporaryExtra = 1 + 1 + kRandomLength + kTemporarySuffix.size();

class Fd {
public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now; false (with errno) when close reported a write-back error.
  bool Close() {
    if (fd_ < 0) return true;
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
  }

private:
  int fd_;
};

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

bool Fail(const fs::path& path, const std::string& what, int err, std::string* error,
          ReplaceFailure kind, ReplaceFailure* why) {
  if (error) {
    *error = "cannot write " + path.string() + ": " + what;
    if (err != 0) *error += std::string(": ") + std::strerror(err);
  }
  if (why) *why = kind;
  errno = err;
  return false;
}

// The longest name the folder takes; 255 where the system does not say (or says more).
std::size_t NameMax(const fs::path& folder) {
  long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return max > 0 && max < 255 ? static_cast<std::size_t>(max) : 255;
}

// The target's name cut so that its temporary name fits, never inside a UTF-8 sequence.
std::string TemporaryStem(const std::string& name, std::size_t nameMax) {
  std::size_t n = name.size();
  const std::size_t limit = nameMax > kTemporaryExtra ? nameMax - kTemporaryExtra : 0;
  if (n > limit) {
    n = limit;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  }
  return name.substr(0, n);
}

// Creates a fresh temporary beside `target`, announcing its name first; returns its descriptor
// or -1 with errno (ECANCELED when the announcement was refused).
int CreateTemporary(const fs::path& folder, const fs::path& target, bool backup, mode_t mode,
                    const TemporaryHook& announce, fs::path& temp) {
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  const std::string stem = TemporaryStem(target.filename().string(), NameMax(folder));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(kRandomLength, 'x');
    for (char& c : suffix) c = kDigits[random() % (sizeof kDigits - 1)];
    temp = folder / ("." + stem + "." + suffix + std::string(kTemporarySuffix));
    if (announce && !announce(temp, target, backup)) {
      errno = ECANCELED;
      return -1;
    }
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Whether this user may write the file (see the header for the superuser's rule).
bool MayWrite(const struct stat& st, const fs::path& target) {
  if ((st.st_mode & 0222) == 0) return false;
  if (::geteuid() == 0) return true;
  return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

// Copies every extended attribute of `from` (ACLs and security labels included) to `fd`.
bool CopyAttributes(const fs::path& from, int fd) {
  ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  if (size == 0) return true;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::listxattr(from.c_str(), names.data(), names.size());
  if (size < 0) return false;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    ssize_t length = ::getxattr(from.c_str(), name, nullptr, 0);
    if (length < 0) return false;
    std::vector<char> value(static_cast<std::size_t>(length));
    length = ::getxattr(from.c_str(), name, value.data(), value.size());
    if (length < 0 || ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(length), 0) != 0)
      return false;
  }
  return true;
}

// Gives the new file the old one's owner, group, attributes and mode. False when this user may
// not: the file is then written in place, which keeps them all.
bool KeepAttributes(int fd, const fs::path& target, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Not permitted; fine when the new file is already ours and the old one was too.
    struct stat now {};
    if (::fstat(fd, &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid)
      return false;
  }
  // The mode last: changing the owner clears set-id bits.
  return CopyAttributes(target, fd) && ::fchmod(fd, old.st_mode & 07777) == 0;
}

bool WriteAll(int fd, std::string_view bytes, int& err) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  return true;
}

// Copies all of `from` over the start of `to` and cuts `to` to that length; 0 or an errno.
int CopyInto(int from, int to) {
  std::vector<char> buffer(1 << 16);
  off_t offset = 0;
  for (;;) {
    ssize_t r = ::pread(from, buffer.data(), buffer.size(), offset);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (r == 0) break;
    for (ssize_t done = 0; done < r;) {
      ssize_t w = ::pwrite(to, buffer.data() + done, static_cast<std::size_t>(r - done), offset + done);
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += w;
    }
    offset += r;
  }
  if (::ftruncate(to, offset) != 0 || ::fsync(to) != 0) return errno;
  return 0;
}

bool SameContent(int fd, const ExpectedContent& expected) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} !=
          expected.identity ||
      static_cast<std::uint64_t>(st.st_size) != expected.size)
    return false;
  std::string bytes(expected.size, '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t r = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<std::size_t>(r);
  }
  char extra;
  if (::pread(fd, &extra, 1, static_cast<off_t>(done)) != 0) return false;  // grew meanwhile
  return ContentFingerprint(bytes) == expected.fingerprint;
}

bool StillExpected(const fs::path& target, const ExpectedContent& expected) {
  Fd fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
  return fd.get() >= 0 && SameContent(fd.get(), expected);
}

void SyncFolder(const fs::path& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

// The first half of both writers: the content in a temporary file beside the real target.
// `flush` syncs it before closing.
bool WriteTemporary(const fs::path& path, std::string_view bytes, bool flush, StagedFile& staged,
                    std::string* error, const ReplaceOptions& options, ReplaceFailure* why) {
  int err = 0;
  fs::path target;
  if (!ResolveTarget(path, target, err))
    return Fail(path, "resolving the link", err, error, ReplaceFailure::Failed, why);

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode))
    return Fail(path, "not a regular file", EISDIR, error, ReplaceFailure::Failed, why);
  if (exists && !S_ISREG(old.st_mode))
    return Fail(path, "not a regular file", EINVAL, error, ReplaceFailure::Failed, why);
  if (options.expected &&
      (!exists || FileIdentity{static_cast<std::uint64_t>(old.st_dev),
                               static_cast<std::uint64_t>(old.st_ino)} != options.expected->identity))
    return Fail(path, "it changed after it was read", 0, error, ReplaceFailure::Changed, why);
  if (exists && !MayWrite(old, target))
    return Fail(path, "no permission to write it", EACCES, error, ReplaceFailure::ReadOnly, why);

  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // A new file gets 0666 less the umask from the kernel itself; an existing one its old mode.
  fs::path temp;
  Fd fd(CreateTemporary(folder, target, false, exists ? 0600 : 0666, options.announce, temp));
  if (fd.get() < 0) {
    return Fail(path, errno == ECANCELED ? "recording the temporary file" : "creating a temporary file",
                errno, error, ReplaceFailure::Failed, why);
  }
  auto abandon = [&](const char* what, int e) {
    fd.Close();
    ::unlink(temp.c_str());
    return Fail(path, what, e, error, ReplaceFailure::Failed, why);
  };
  const bool inPlace = exists && (old.st_nlink > 1 || !KeepAttributes(fd.get(), target, old));
  if (!WriteAll(fd.get(), bytes, err)) return abandon("writing", err);
  if (flush && ::fsync(fd.get()) != 0) return abandon("flushing to disk", errno);
  // close reports write-back errors some file systems only notice then.
  if (!fd.Close()) {
    int e = errno;
    ::unlink(temp.c_str());
    return Fail(path, "closing", e, error, ReplaceFailure::Failed, why);
  }
  staged = StagedFile{std::move(target), std::move(temp), std::move(folder), inPlace};
  return true;
}

// Writes the staged content over the target itself, after a flushed copy of its old bytes.
bool CommitInPlace(const StagedFile& staged, const ReplaceOptions& options, std::string* error,
                   ReplaceFailure* why) {
  const fs::path& path = staged.target;
  auto fail = [&](const std::string& what, int e, ReplaceFailure kind) {
    ::unlink(staged.temp.c_str());
    return Fail(path, what, e, error, kind, why);
  };
  Fd target(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (target.get() < 0) {
    int e = errno;
    return fail("opening it", e, e == EACCES || e == EPERM ? ReplaceFailure::ReadOnly : ReplaceFailure::Failed);
  }
  if (options.expected && !SameContent(target.get(), *options.expected))
    return fail("it changed after it was read", 0, ReplaceFailure::Changed);
  Fd content(::open(staged.temp.c_str(), O_RDONLY | O_CLOEXEC));
  if (content.get() < 0) return fail("reading the new content back", errno, ReplaceFailure::Failed);

  fs::path backupPath;
  Fd backup(CreateTemporary(staged.folder, path, true, 0600, options.announce, backupPath));
  if (backup.get() < 0) return fail("creating a copy of the old content", errno, ReplaceFailure::Failed);
  if (int e = CopyInto(target.get(), backup.get()); e != 0) {
    backup.Close();
    ::unlink(backupPath.c_str());
    return fail("copying the old content", e, ReplaceFailure::Failed);
  }
  SyncFolder(staged.folder);  // the copy must be findable after a crash

  if (int e = CopyInto(content.get(), target.get()); e != 0) {
    // Put the old bytes back; only if that fails too does the copy stay for the user.
    if (CopyInto(backup.get(), target.get()) != 0)
      return fail("writing it in place (its old content is kept in " + backupPath.string() + ")", e,
                  ReplaceFailure::Failed);
    ::unlink(backupPath.c_str());
    return fail("writing it in place", e, ReplaceFailure::Failed);
  }
  ::unlink(backupPath.c_str());
  ::unlink(staged.temp.c_str());
  return true;
}

}  // namespace

bool StageFileReplacement(const fs::path& path, std::string_view bytes, StagedFile& staged,
                          std::string* error, const ReplaceOptions& options, ReplaceFailure* why) {
  return WriteTemporary(path, bytes, /*flush=*/false, staged, error, options, why);
}

bool CommitStagedFile(const StagedFile& staged, const ReplaceOptions& options, std::string* error,
                      ReplaceFailure* why) {
  if (staged.inPlace) return CommitInPlace(staged, options, error, why);
  if (options.expected && !StillExpected(staged.target, *options.expected)) {
    ::unlink(staged.temp.c_str());
    return Fail(staged.target, "it changed after it was read", 0, error, ReplaceFailure::Changed, why);
  }
  if (::rename(staged.temp.c_str(), staged.target.c_str()) != 0) {
    int e = errno;
    ::unlink(staged.temp.c_str());
    return Fail(staged.target, "replacing the file", e, error, ReplaceFailure::Failed, why);
  }
  return true;
}

void AbandonStagedFile(const StagedFile& staged) { ::unlink(staged.temp.c_str()); }

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, std::string* error,
                         const ReplaceOptions& options, ReplaceFailure* why) {
  StagedFile staged;
  if (!WriteTemporary(path, bytes, /*flush=*/true, staged, error, options, why)) return false;
  if (!CommitStagedFile(staged, options, error, why)) return false;
  if (!staged.inPlace) SyncFolder(staged.folder);  // make the rename itself durable
  if (why) *why = ReplaceFailure::None;
  return true;
}

bool MayReplaceFile(const fs::path& path) {
  int err = 0;
  fs::path target;
  if (!ResolveTarget(path, target, err)) return true;  // the write reports what is wrong
  struct stat st {};
  return ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || MayWrite(st, target);
}

bool IsTemporaryName(std::string_view name) {
  if (name.size() < kTemporaryExtra || name.front() != '.' || !name.ends_with(kTemporarySuffix))
    return false;
  std::string_view random = name.substr(name.size() - kTemporarySuffix.size() - kRandomLength, kRandomLength);
  if (name[name.size() - kTemporarySuffix.size() - kRandomLength - 1] != '.') return false;
  for (char c : random)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}
