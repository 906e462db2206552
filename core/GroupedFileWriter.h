#pragma once
// CGroupedFileWriter - replaces many files durably for the price of a few flushes.
//
// WriteFileAtomically flushes every file and its folder on its own, which costs several
// milliseconds a file. Here each new content is staged in a temporary file beside its target
// (same owner, attributes, mode and link handling), and a group of them is committed together:
// one flush of the staged files and of what FlushFirst adds (CFileFlush: only these, never
// other programs' pending writes), then every target is checked against what its caller read and
// replaced (renamed over, or written in place after a flushed copy of its old bytes, see
// AtomicFile.h), then every folder touched is flushed once. Until then a target holds its old
// content; a crash leaves each renamed target either old or new, and an in-place one old, new,
// or beside the copy of its old bytes.
// One writer is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AtomicFile.h"
#include "core/FileFlush.h"

class CGroupedFileWriter {
public:
  struct Failure {
    std::uint64_t cookie = 0;      // as given to Stage
    std::filesystem::path path;    // as given to Stage
    std::string error;
    ReplaceFailure why = ReplaceFailure::Failed;
  };

  // A group is full once it holds maxFiles files or maxBytes bytes.
  explicit CGroupedFileWriter(std::size_t maxFiles = 1000, std::size_t maxBytes = 64u << 20);
  // Abandons what is still staged: the targets keep their old content, the temporaries go.
  ~CGroupedFileWriter();
  CGroupedFileWriter(const CGroupedFileWriter&) = delete;
  CGroupedFileWriter& operator=(const CGroupedFileWriter&) = delete;

  // Adds to every commit's flush what must be on disk before any target is replaced (an undo
  // journal's files); when any of it cannot be flushed, nothing of the group is replaced.
  void FlushFirst(std::function<void(CFileFlush&)> add) { flushFirst_ = std::move(add); }
  // Told every file and folder a commit flushed (see CFileFlush::Observer).
  void SetFlushObserver(CFileFlush::Observer observer) { observer_ = std::move(observer); }
  // Told every temporary name before the file is created (see TemporaryHook).
  void SetTemporaryHook(TemporaryHook hook) { announce_ = std::move(hook); }

  // Stages bytes as the next content of `path`; with `expected`, the file is replaced at commit
  // only if it still is what the caller read. false (with *error and *why) when staging failed:
  // the file is untouched and nothing of it is left.
  bool Stage(const std::filesystem::path& path, std::string_view bytes, std::uint64_t cookie,
             std::string* error = nullptr, const ExpectedContent* expected = nullptr,
             ReplaceFailure* why = nullptr);
  bool Full() const { return staged_.size() >= maxFiles_ || bytes_ >= maxBytes_; }
  std::size_t Pending() const { return staged_.size(); }

  // Flushes and replaces every staged file; returns those not replaced (their targets are as
  // they were and their temporaries are gone). The group is empty afterwards.
  std::vector<Failure> Commit();
  // Drops every staged file without replacing anything; returns their cookies.
  std::vector<std::uint64_t> Abandon();

private:
  struct Entry {
    StagedFile file;
    std::filesystem::path path;
    std::uint64_t cookie;
    std::optional<ExpectedContent> expected;
  };

  std::size_t maxFiles_, maxBytes_;
  std::size_t bytes_ = 0;
  std::vector<Entry> staged_;
  std::function<void(CFileFlush&)> flushFirst_;
  CFileFlush::Observer observer_;
  TemporaryHook announce_;
};
