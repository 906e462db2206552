#pragma once
// CRunJournal - what a batch run needs to be undone, and to be cleaned up after when it is
// killed: the original bytes of every file it rewrote, a fingerprint of the bytes it wrote, and
// the name of every temporary file it created.
//
// The journal folder is private to the user (0700, originals kept with their file's owner bits
// only) and holds:
//   lock        held by the run or undo working on the journal (CJournalLock)
//   RUN/        one folder per run, named by its start time so that names sort in run order
//     log       self-checking records (JournalFormat.h): "T temp target" before a temporary is
//               created, "B copy target" before a copy of old bytes is made for an in-place
//               write, "D id" for an entry whose file could not be removed, "E" when the run
//               ended, "G" when the user gave its undo up
//     ID.orig   one entry: a self-checking header and the original bytes of one file
//
// An entry is written to ID.part and renamed to ID.orig once whole, before its file is
// replaced; it is removed again when the write fails, so only an entry whose file was replaced
// (or whose run was killed) stays. Record does not flush: whoever replaces the file flushes the
// journal's unflushed files and folders first (AddUnflushed, with the new contents), so an
// entry is on disk before its original is gone. A run holds the journal's lock from Begin to Finish; Begin first cleans up
// after runs that were killed (see UndoRun.h). Only the newest kJournalRuns runs are kept.
// Record, Drop and AnnounceTemporary may be called from several threads at once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "batch/JournalLock.h"

inline constexpr int kJournalRuns = 20;

// $XDG_STATE_HOME/quillmorph, or ~/.local/state/quillmorph when the variable is unset, empty or
// not absolute.
std::filesystem::path DefaultJournalDirectory();

class CFileFlush;

class CRunJournal {
public:
  // Starts a run under `journalDir` (created, private, when missing); nothing on failure, or
  // when another run or undo holds the journal and no wait was asked for (see JournalAccess).
  static std::unique_ptr<CRunJournal> Begin(const std::filesystem::path& journalDir,
                                            std::string* error = nullptr,
                                            JournalAccess* access = nullptr);
  ~CRunJournal();
  CRunJournal(const CRunJournal&) = delete;
  CRunJournal& operator=(const CRunJournal&) = delete;

  // Keeps `original` for `file`, which is about to receive `written`. Returns the entry id, or
  // -1 (with a reason) when the original could not be kept: the caller must then not rewrite
  // the file, or the run could not be undone.
  long Record(const std::filesystem::path& file, std::string_view original,
              std::string_view written, std::string* error = nullptr);
  // Forgets an entry whose file could not be written after all.
  void Drop(long id);
  // Notes a temporary file about to be created for `target` (a TemporaryHook); false when it
  // could not be noted, and the temporary must then not be created.
  bool AnnounceTemporary(const std::filesystem::path& temp, const std::filesystem::path& target,
                         bool backup);
  // Adds what is not yet known to be on disk to a flush: the entries kept since the last flush,
  // the log, the run folder and (until flushed once) the journal folder naming it.
  void AddUnflushed(CFileFlush& flush);
  // Ends the run and lets the journal go: a run that kept nothing is removed, and runs beyond
  // the newest kJournalRuns are deleted. Also done by the destructor.
  void Finish();

  const std::filesystem::path& RunDirectory() const { return runDir_; }

private:
  CRunJournal(std::filesystem::path journalDir, std::filesystem::path runDir, int logFd,
              std::unique_ptr<CJournalLock> lock);
  bool Append(std::string_view payload);

  std::filesystem::path journalDir_;
  std::filesystem::path runDir_;
  int logFd_;
  std::unique_ptr<CJournalLock> lock_;
  std::vector<long> droppedButKept_;  // entries whose file could not be removed
  std::set<long> unflushed_;          // entries kept but not yet known to be on disk
  bool runNamed_ = false;             // the journal folder's naming of the run is on disk
  std::mutex mutex_;
  long nextId_ = 0;
  long kept_ = 0;
  bool broken_ = false;  // a log record could not be written nor taken back
  bool finished_ = false;
};

// --- shared by the journal's writer and its readers (UndoRun.cpp) ---

// Creates `folder` and its missing parents private to the user, and makes `folder` itself
// private if it is not. False with *error when it cannot.
bool MakePrivateFolder(const std::filesystem::path& folder, std::string* error);
// The run folders of a journal, oldest first.
std::vector<std::filesystem::path> JournalRuns(const std::filesystem::path& journalDir);
// The file names of a run folder's log and of entry `id`.
inline constexpr char kRunLog[] = "log";
std::string EntryFileName(long id);
