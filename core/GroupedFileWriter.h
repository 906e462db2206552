#pragma once
// CGroupedFileWriter - replaces many files durably for the price of a few flushes.
//
// WriteFileAtomically flushes every file and its folder on its own, which costs several
// milliseconds a file. Here each new content is staged in a temporary file beside its target
// (same permissions, owner and link handling), and a group of them is committed together: one
// flush of each file system holding a staged file or a folder named by AlsoSync, then every
// temporary file is renamed over its target, then every folder touched is flushed once. Until
// the rename a target holds its old content; a crash leaves each target either old or new.
// One writer is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/AtomicFile.h"

class CGroupedFileWriter {
public:
  struct Failure {
    std::uint64_t cookie = 0;      // as given to Stage
    std::filesystem::path path;    // as given to Stage
    std::string error;
  };

  // A group is full once it holds maxFiles files or maxBytes bytes.
  explicit CGroupedFileWriter(std::size_t maxFiles = 1000, std::size_t maxBytes = 64u << 20);
  // Abandons what is still staged: the targets keep their old content, the temporaries go.
  ~CGroupedFileWriter();
  CGroupedFileWriter(const CGroupedFileWriter&) = delete;
  CGroupedFileWriter& operator=(const CGroupedFileWriter&) = delete;

  // A folder whose pending writes (an undo journal) must be on disk before any target is
  // replaced; its file system is flushed with every commit.
  void AlsoSync(const std::filesystem::path& folder);

  // Stages bytes as the next content of `path`. false (with *error) when that failed: the
  // file is untouched and nothing of it is left.
  bool Stage(const std::filesystem::path& path, std::string_view bytes, std::uint64_t cookie,
             std::string* error = nullptr);
  bool Full() const { return staged_.size() >= maxFiles_ || bytes_ >= maxBytes_; }
  std::size_t Pending() const { return staged_.size(); }

  // Flushes and replaces every staged file; returns those not replaced (their targets are as
  // they were and their temporaries are gone). The group is empty afterwards.
  std::vector<Failure> Commit();
  // Drops every staged file without replacing anything.
  void Abandon();

private:
  struct Entry {
    StagedFile file;
    std::filesystem::path path;
    std::uint64_t cookie;
  };

  std::size_t maxFiles_, maxBytes_;
  std::size_t bytes_ = 0;
  std::vector<Entry> staged_;
  std::vector<std::filesystem::path> alsoSync_;
};
