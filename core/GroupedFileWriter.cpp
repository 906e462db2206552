#include "core/GroupedFileWriter.h"

#include <cstdint>
#include <set>

namespace fs = std::filesystem;

CGroupedFileWriter::CGroupedFileWriter(std::size_t maxFiles, std::size_t maxBytes)
    : maxFiles_(maxFiles ? maxFiles : 1), maxBytes_(maxBytes) {}

CGroupedFileWriter::~CGroupedFileWriter() { Abandon(); }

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
  // crash could leave a target renamed over data not yet written. A file written in place is
  // flushed by its own commit, after a flushed copy of its old bytes.
  CFileFlush flush(observer_);
  std::vector<std::size_t> flushIndex(staged_.size(), SIZE_MAX);
  for (std::size_t i = 0; i < staged_.size(); ++i)
    if (!staged_[i].file.inPlace) flushIndex[i] = flush.AddFile(staged_[i].file.temp);
  const std::size_t firstShared = flush.Size();
  if (flushFirst_) flushFirst_(flush);
  if (!flush.Run()) {
    for (std::size_t i = firstShared; i < flush.Size(); ++i) {
      if (flush.Error(i).empty()) continue;
      for (const Entry& e : staged_) failures.push_back({e.cookie, e.path, flush.Error(i), ReplaceFailure::Failed});
      Abandon();
      return failures;
    }
  }

  std::set<fs::path> touched;
  std::string error;
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    const Entry& e = staged_[i];
    if (flushIndex[i] != SIZE_MAX && !flush.Error(flushIndex[i]).empty()) {
      failures.push_back({e.cookie, e.path, flush.Error(flushIndex[i]), ReplaceFailure::Failed});
      AbandonStagedFile(e.file);
      continue;
    }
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
  // Make the renames themselves durable. A folder that cannot be flushed leaves its files
  // whole either way, old or new, so it fails nothing.
  CFileFlush folders(observer_);
  for (const fs::path& folder : touched) folders.AddFolder(folder);
  folders.Run();
  return failures;
}
