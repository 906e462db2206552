#pragma once
// Undoing the last batch run from its journal (RunJournal.h), giving that up, and cleaning up
// after runs that were killed.
//
// A run stays undoable until every file of it is restored or the user gives it up: an undo that
// could not restore some files (changed since the run, a folder made read-only, a damaged entry)
// keeps their entries, and the next undo works on the same run again. Each function takes the
// journal's lock for as long as it works, and first cleans up after killed runs (see
// JournalAccess for what the caller may ask and learn).

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/JournalLock.h"

struct UndoReport {
  std::filesystem::path run;  // the run folder worked on
  std::vector<std::filesystem::path> restored;
  // Files left as they are, or entries that cannot be read, with the reason. The file of an
  // entry whose header is damaged is named by the entry itself.
  std::vector<std::pair<std::filesystem::path, std::string>> leftAlone;
  bool complete = false;  // every file of the run is restored: the run is gone
  std::size_t damagedLogRecords = 0;  // records of the run's log that failed their check
};

// Undoes the newest run not yet undone nor given up: in the reverse order of the run, each file
// still holding exactly the bytes the run wrote gets its original bytes back (atomically, only
// if it does not change meanwhile); a file that already holds its original counts as restored;
// any other file is left alone and reported. Nothing (with a reason in `error`) when no run is
// left to undo or the journal is busy.
std::optional<UndoReport> UndoLastRun(const std::filesystem::path& journalDir,
                                      std::string* error = nullptr,
                                      JournalAccess* access = nullptr);

struct GiveUpReport {
  std::filesystem::path run;
  std::size_t notRestored = 0;  // entries left; their originals stay until the run is pruned
};

// Marks the run UndoLastRun would work on as given up: the next undo moves on to the run before.
std::optional<GiveUpReport> GiveUpLastRun(const std::filesystem::path& journalDir,
                                          std::string* error = nullptr,
                                          JournalAccess* access = nullptr);

// For every run that did not end (its process was killed; the caller holds the journal's lock,
// so no run is going on): removes the temporaries it announced, puts back the old bytes of a
// file whose in-place write it left half done, and forgets the entries of files it never
// replaced. Returns one sentence per run cleaned up.
std::vector<std::string> RecoverInterruptedRuns(const std::filesystem::path& journalDir);
