#pragma once
// CRunJournal - what a batch run needs to be undone: the original bytes of every file it
// rewrote, and a fingerprint of the bytes it wrote.
//
// Each run is a folder under the journal folder, named by its start time so that names sort in
// run order: "manifest" lists the entries, "<id>.orig" holds one file's original bytes. The
// entry is recorded before its file is rewritten and dropped again when the write fails, so a
// crash in between leaves an entry whose file does not hold the written bytes, which undo leaves
// alone. Record does not flush: whoever replaces the file flushes the journal's file system
// first (CGroupedFileWriter::AlsoSync), so an entry is on disk before its original is gone.
// Only the newest kJournalRuns runs are kept. Record and Drop may be called from several
// threads at once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kJournalRuns = 20;

// $XDG_STATE_HOME/quillmorph, or ~/.local/state/quillmorph when the variable is unset, empty or
// not absolute.
std::filesystem::path DefaultJournalDirectory();

// A 128-bit fingerprint of a byte string, as two 64-bit halves in hexadecimal.
std::string ContentFingerprint(std::string_view bytes);

class CRunJournal {
public:
  // Starts a run under `journalDir` (created when missing); nothing on failure.
  static std::unique_ptr<CRunJournal> Begin(const std::filesystem::path& journalDir,
                                            std::string* error = nullptr);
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
  // Ends the run: a run that kept nothing is removed, and runs beyond the newest kJournalRuns
  // are deleted. Also done by the destructor.
  void Finish();

  const std::filesystem::path& RunDirectory() const { return runDir_; }

private:
  CRunJournal(std::filesystem::path journalDir, std::filesystem::path runDir);
  bool Append(const std::string& line);

  std::filesystem::path journalDir_;
  std::filesystem::path runDir_;
  std::mutex mutex_;
  long nextId_ = 0;
  long kept_ = 0;
  bool finished_ = false;
};

struct UndoReport {
  std::filesystem::path run;  // the run folder undone
  std::vector<std::filesystem::path> restored;
  // Files left as they are, with the reason.
  std::vector<std::pair<std::filesystem::path, std::string>> leftAlone;
};

// Undoes the newest run not yet undone: in the reverse order of the run, each file still
// holding exactly the bytes the run wrote gets its original bytes back (atomically); any other
// file is left alone and reported. The run is then marked undone, so the next call undoes the
// run before it. Nothing (with a reason in `error`) when no run is left to undo.
std::optional<UndoReport> UndoLastRun(const std::filesystem::path& journalDir,
                                      std::string* error = nullptr);
