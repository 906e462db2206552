#include "core/GroupedFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace fs = std::filesystem;

namespace {

// Flushes the whole file system holding each folder, once per file system: on the common file
// systems one such flush costs about what flushing a single file does.
bool SyncFileSystems(const std::vector<fs::path>& folders, std::string& error) {
  std::set<dev_t> done;
  for (const fs::path& folder : folders) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
      error = "cannot flush " + folder.string() + ": " + std::strerror(errno);
      return false;
    }
    if (!done.insert(st.st_dev).second) continue;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) {
      error = "cannot flush " + folder.string() + " to disk: " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      return false;
    }
    ::close(fd);
  }
  return true;
}

}  // namespace

CGroupedFileWriter::CGroupedFileWriter(std::size_t maxFiles, std::size_t maxBytes)
    : maxFiles_(maxFiles ? maxFiles : 1), maxBytes_(maxBytes) {}

CGroupedFileWriter::~CGroupedFileWriter() { Abandon(); }

void CGroupedFileWriter::AlsoSync(const fs::path& folder) { alsoSync_.push_back(folder); }

bool CGroupedFileWriter::Stage(const fs::path& path, std::string_view bytes, std::uint64_t cookie,
                               std::string* error, const ExpectedContent* expected,
                               ReplaceFailure* why) {
  StagedFile file;
  ReplaceOptions options{expected, announce_};
  if (!StageFileReplacement(path, bytes, file, error, options, why)) return false;
  staged_.push_back(Entry{std::move(file), path, cookie,
                          expected ? std::optional<ExpectedContent>(*expected) : std::nullopt});
  bytes_ += bytes.size();
  return true;
}

std::vector<std::uint64_t> CGroupedFileWriter::Abandon() {
  std::vector<std::uint64_t> cookies;
  for (const Entry& e : staged_) {
    AbandonStagedFile(e.file);
    cookies.push_back(e.cookie);
  }
  staged_.clear();
  bytes_ = 0;
  return cookies;
}

std::vector<CGroupedFileWriter::Failure> CGroupedFileWriter::Commit() {
  std::vector<Failure> failures;
  if (staged_.empty()) return failures;

  // Every content (and the journal) must be on disk before the first target is replaced, or a
  // crash could leave a target renamed over data not yet written.
  std::vector<fs::path> folders = alsoSync_;
  for (const Entry& e : staged_) folders.push_back(e.file.folder);
  std::string error;
  if (!SyncFileSystems(folders, error)) {
    for (const Entry& e : staged_) failures.push_back({e.cookie, e.path, error, ReplaceFailure::Failed});
    Abandon();
    return failures;
  }

  std::set<fs::path> touched;
  for (const Entry& e : staged_) {
    ReplaceOptions options{e.expected ? &*e.expected : nullptr, announce_};
    ReplaceFailure why = ReplaceFailure::Failed;
    if (!CommitStagedFile(e.file, options, &error, &why)) {
      failures.push_back({e.cookie, e.path, error, why});
      continue;
    }
    if (!e.file.inPlace) touched.insert(e.file.folder);
  }
  staged_.clear();
  bytes_ = 0;
  // Make the renames themselves durable.
  for (const fs::path& folder : touched) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return failures;
}
