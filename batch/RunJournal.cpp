/*
 * Writes a run's undo journal. Begin makes the private journal folder, takes its lock, cleans up
 * after killed runs, and then creates a fresh run folder with an append-only log. Record saves
 * each original as ID.part and renames it to ID.orig. Drop and AnnounceTemporary add log records.
 * AddUnflushed hands files not yet known to be on disk to a flush. Finish deletes an empty run or
 * trims its log, prunes old runs and releases the lock. mutex_ guards the ids, the counters, the
 * unflushed set and every log append.
 */
#include "batch/RunJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "batch/JournalFormat.h"
#include "batch/UndoRun.h"
#include "core/ContentFingerprint.h"
#include "core/FileFlush.h"

namespace fs = std::filesystem;

namespace {

// Names a run by its UTC time to the nanosecond plus the process id. The zero-padded fixed-width
// fields make string order follow start time, and the process id keeps two processes that start in
// the same nanosecond apart.
std::string RunName() {
  auto now = std::chrono::system_clock::now();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(ns / 1000000000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d.%09lld-%ld", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<long long>(ns % 1000000000), static_cast<long>(::getpid()));
  return buffer;
}

// Loops because write may take fewer bytes than asked. An interrupted call is retried, and any
// other error returns false with errno left for the caller.
bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

// Without HOME, the system temporary directory stands in as the base.
fs::path DefaultJournalDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state && fs::path(state).is_absolute()) return fs::path(state) / "quillmorph";
  const char* home = std::getenv("HOME");
  fs::path base = home && *home ? fs::path(home) : fs::temp_directory_path();
  return base / ".local" / "state" / "quillmorph";
}

// Walks the path one component at a time, creating each with mode 0700. EEXIST is accepted, so
// existing parents keep their modes, and only `folder` itself is checked and tightened below.
bool MakePrivateFolder(const fs::path& folder, std::string* error) {
  fs::path partial;
  for (const fs::path& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      if (error) *error = "cannot create " + partial.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) *error = folder.string() + " is not a folder";
    return false;
  }
  // A folder left open to others by an older version is closed: it holds private originals.
  if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid() && ::chmod(folder.c_str(), 0700) != 0) {
    if (error) *error = "cannot make " + folder.string() + " private: " + std::strerror(errno);
    return false;
  }
  return true;
}

// A listing error ends the loop quietly. A subfolder counts as a run only if it holds a log, and
// sorting by name gives start order because of RunName's format.
std::vector<fs::path> JournalRuns(const fs::path& journalDir) {
  std::vector<fs::path> runs;
  std::error_code ec;
  for (fs::directory_iterator it(journalDir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    if (it->is_directory(ec) && fs::exists(it->path() / kRunLog, ec)) runs.push_back(it->path());
  std::sort(runs.begin(), runs.end());
  return runs;
}

std::string EntryFileName(long id) { return std::to_string(id) + ".orig"; }

CRunJournal::CRunJournal(fs::path journalDir, fs::path runDir, int logFd,
                         std::unique_ptr<CJournalLock> lock)
    : journalDir_(std::move(journalDir)),
      runDir_(std::move(runDir)),
      logFd_(logFd),
      lock_(std::move(lock)) {}

CRunJournal::~CRunJournal() { Finish(); }

// The folder must exist before the lock file in it can be taken. Recovery runs only once the lock
// is held.
std::unique_ptr<CRunJournal> CRunJournal::Begin(const fs::path& journalDir, std::string* error,
                                                JournalAccess* access) {
  JournalAccess none;
  if (!access) access = &none;
  std::string why;
  if (!MakePrivateFolder(journalDir, &why)) {
    if (error) *error = "cannot create the undo journal: " + why;
    return nullptr;
  }
  std::unique_ptr<CJournalLock> lock =
      CJournalLock::Acquire(journalDir, access->notice, error, &access->busy);
  if (!lock) return nullptr;
  access->notes = RecoverInterruptedRuns(journalDir);

  fs::path runDir = journalDir / RunName();
  int fd = -1;
  // O_EXCL refuses an existing log. On failure the half-made run folder is removed, and the
  // message is built from errno before remove_all runs.
  if (::mkdir(runDir.c_str(), 0700) != 0 ||
      (fd = ::open((runDir / kRunLog).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC,
                   0600)) < 0) {
    if (error) *error = "cannot create the undo journal in " + journalDir.string() + ": " + std::strerror(errno);
    std::error_code ec;
    fs::remove_all(runDir, ec);
    return nullptr;
  }
  return std::unique_ptr<CRunJournal>(new CRunJournal(journalDir, runDir, fd, std::move(lock)));
}

bool CRunJournal::Append(std::string_view payload) {
  // Called with the mutex held. A record cut short by a full disk is taken back, so that the
  // next one does not run into it; if even that fails, nothing more is recorded.
  if (broken_ || finished_) return false;
  struct stat st {};
  // The log's size before the write is what a cut-short record is truncated back to. For example,
  // a 120-byte log that reached 150 bytes when the disk filled is cut back to 120.
  if (::fstat(logFd_, &st) != 0) return false;
  if (WriteAll(logFd_, FrameLogRecord(payload))) return true;
  if (::ftruncate(logFd_, st.st_size) != 0) broken_ = true;
  return false;
}

// The original is written outside the mutex, so several threads can keep entries at once. Only the
// id and the final counters are taken under the lock.
long CRunJournal::Record(const fs::path& file, std::string_view original, std::string_view written,
                         std::string* error) {
  std::error_code ec;
  fs::path absolute = fs::absolute(file, ec);
  if (ec) absolute = file;
  struct stat st {};
  // The original keeps its owner's permissions at most: never readable by more than the file.
  const unsigned mode = ::stat(file.c_str(), &st) == 0 ? ((st.st_mode & 0600) | 0400) : 0600;
  JournalEntry entry{absolute, static_cast<unsigned>(st.st_mode & 07777), written.size(),
                     ContentFingerprint(written), original.size(), ContentFingerprint(original)};
  const std::string header = EntryHeader(entry);

  long id;
  {
    std::lock_guard lock(mutex_);
    if (broken_ || finished_) {
      if (error) *error = "the undo journal cannot be written any more";
      return -1;
    }
    // Ids rise in call order within a run, and undo walks them backward.
    id = nextId_++;
  }
  const fs::path part = runDir_ / (std::to_string(id) + ".part");
  const fs::path whole = runDir_ / EntryFileName(id);
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  bool ok = fd >= 0 && WriteAll(fd, header) && WriteAll(fd, original);
  // errno is saved at once because close may overwrite it. A failing close still fails an entry
  // whose writes succeeded.
  int err = errno;
  if (fd >= 0 && ::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // The rename makes the entry appear whole or not at all. A .part left by a killed run is deleted
  // by recovery.
  if (ok && ::rename(part.c_str(), whole.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(part.c_str());
    if (error) *error = std::string("cannot keep the original in the undo journal: ") + std::strerror(err);
    return -1;
  }
  std::lock_guard lock(mutex_);
  // kept_ and unflushed_ count an entry only after its rename, so Finish and AddUnflushed see only
  // complete entries.
  ++kept_;
  unflushed_.insert(id);
  return id;
}

// The -1 returned by a failed Record changes nothing. An entry file that cannot be removed gets a
// D record so undo skips it, and its id is kept so Finish can write that record again after
// truncating the log.
void CRunJournal::Drop(long id) {
  std::lock_guard lock(mutex_);
  if (id < 0) return;
  --kept_;
  unflushed_.erase(id);
  const fs::path entry = runDir_ / EntryFileName(id);
  if (::unlink(entry.c_str()) == 0 || errno == ENOENT) return;
  droppedButKept_.push_back(id);
  Append("D " + std::to_string(id));
}

// Paths are made absolute so recovery can use them from any working directory, and hex-encoded so
// any name fits the space-separated record.
bool CRunJournal::AnnounceTemporary(const fs::path& temp, const fs::path& target, bool backup) {
  std::error_code ec;
  fs::path absoluteTemp = fs::absolute(temp, ec);
  if (ec) absoluteTemp = temp;
  fs::path absoluteTarget = fs::absolute(target, ec);
  if (ec) absoluteTarget = target;
  std::lock_guard lock(mutex_);
  return Append(std::string(backup ? "B " : "T ") + HexText(absoluteTemp.native()) + " " +
                HexText(absoluteTarget.native()));
}

// Each entry's callback removes it from unflushed_ once flushed, so later flushes skip it. The
// callbacks lock mutex_ themselves, so the flush must call them after this method has returned.
void CRunJournal::AddUnflushed(CFileFlush& flush) {
  std::lock_guard lock(mutex_);
  // Another thread's commit may drop one of these meanwhile, removing its file.
  for (long id : unflushed_)
    flush.AddFile(runDir_ / EntryFileName(id), [this, id] {
      std::lock_guard done(mutex_);
      unflushed_.erase(id);
    }, true);
  flush.AddFile(runDir_ / kRunLog);
  flush.AddFolder(runDir_);  // each entry's rename from its .part name
  // The journal folder needs flushing only until the run folder's name is once known to be on
  // disk.
  if (!runNamed_)
    flush.AddFolder(journalDir_, [this] {
      std::lock_guard done(mutex_);
      runNamed_ = true;
    });
}

void CRunJournal::Finish() {
  std::lock_guard lock(mutex_);
  // A second call returns at once, so the destructor does nothing after an explicit Finish.
  if (finished_) return;
  std::error_code ec;
  // A run that kept nothing has nothing to undo, so it is deleted together with its log.
  if (kept_ <= 0) {
    ::close(logFd_);
    fs::remove_all(runDir_, ec);
  } else {
    // Every temporary is gone now: the log keeps only what undo still needs.
    if (::ftruncate(logFd_, 0) == 0) {
      // Truncation drops the T and B records, while the D records are written again so undo still
      // skips those entries. If truncation fails, the old records stay and E follows them.
      for (long id : droppedButKept_) Append("D " + std::to_string(id));
    }
    Append("E");
    ::fsync(logFd_);
    ::close(logFd_);
  }
  finished_ = true;
  std::vector<fs::path> runs = JournalRuns(journalDir_);
  // Deletes the oldest runs until kJournalRuns remain; for example, 23 runs delete indexes 0 to 2.
  // The lock is released only after pruning.
  for (std::size_t i = 0; i + kJournalRuns < runs.size(); ++i) fs::remove_all(runs[i], ec);
  lock_.reset();
}
