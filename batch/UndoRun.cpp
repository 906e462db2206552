/*
 * Reads run journals back. ReadRunLog turns a run's checked log records into flags, dropped ids
 * and temporary paths, and Entries lists the ID.orig files still present. RecoverRun uses both to
 * clean up after a killed run. UndoLastRun and GiveUpLastRun pick the newest undoable run only
 * after LockExisting has taken the lock and run that recovery. The lock is held until the public
 * function returns and its lock object goes out of scope.
 */
#include "batch/UndoRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "batch/JournalFormat.h"
#include "batch/RunJournal.h"
#include "core/AtomicFile.h"
#include "core/ContentFingerprint.h"
#include "core/TextFileReader.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadWhole(const fs::path& p) {
  std::string bytes;
  // Any nonzero code becomes nullopt, so a missing file and an unreadable one look the same to
  // callers.
  if (ReadFileBytes(p, bytes) != 0) return std::nullopt;
  return bytes;
}

struct RunLog {
  bool ended = false;
  bool givenUp = false;
  std::size_t damaged = 0;
  std::set<long> dropped;
  std::vector<std::pair<fs::path, fs::path>> temporaries;  // temp, target
  std::vector<std::pair<fs::path, fs::path>> backups;      // copy of old bytes, target
};

RunLog ReadRunLog(const fs::path& run) {
  RunLog log;
  std::optional<std::string> text = ReadWhole(run / kRunLog);
  // A missing log reads as empty: a run that never ended and has no records. Records that fail
  // their check are only counted, and unknown kinds or unparsable fields are skipped.
  for (const std::string& payload : ReadLogRecords(text ? *text : "", &log.damaged)) {
    std::istringstream fields(payload);
    std::string kind, a, b;
    fields >> kind;
    if (kind == "E") {
      log.ended = true;
    } else if (kind == "G") {
      log.givenUp = true;
    } else if (kind == "D") {
      long id = -1;
      if (fields >> id) log.dropped.insert(id);
    } else if ((kind == "T" || kind == "B") && fields >> a >> b) {
      // A path that does not decode drops only its own record.
      std::optional<std::string> temp = UnhexText(a), target = UnhexText(b);
      if (!temp || !target) continue;
      (kind == "T" ? log.temporaries : log.backups).emplace_back(*temp, *target);
    }
  }
  return log;
}

bool AppendRecord(const fs::path& run, std::string_view payload) {
  // Opened without O_CREAT, so a run folder lacking its log does not get one. The fsync keeps the
  // E or G record across a crash.
  int fd = ::open((run / kRunLog).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  const std::string record = FrameLogRecord(payload);
  bool ok = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
}

// The entries of a run that are still there, by id (a run's order).
std::map<long, fs::path> Entries(const fs::path& run, const RunLog& log) {
  std::map<long, fs::path> entries;
  std::error_code ec;
  for (fs::directory_iterator it(run, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.ends_with(".orig")) continue;
    const std::string digits = name.substr(0, name.size() - 5);
    // Only names of 1 to 9 digits before .orig count, which keeps stol within range. For example,
    // 12.orig gives id 12, while 12.part and a12.orig are skipped.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
      continue;
    const long id = std::stol(digits);
    // Dropped entries are deleted here, so every caller sees only live ones.
    if (log.dropped.count(id)) {
      fs::remove(it->path(), ec);
      continue;
    }
    entries.emplace(id, it->path());
  }
  return entries;
}

// A run with no live entry is removed together with its log, including any G record.
void RemoveRunIfEmpty(const fs::path& run, const RunLog& log) {
  if (!Entries(run, log).empty()) return;
  std::error_code ec;
  fs::remove_all(run, ec);
}

// Puts back the old bytes a killed in-place write left beside `target`, unless the write got
// through (the target holds what some entry says the run wrote) or never began.
std::string RecoverBackup(const fs::path& backup, const fs::path& target,
                          const std::multimap<fs::path, std::string>& written) {
  std::optional<std::string> old = ReadWhole(backup);
  // A backup that cannot be read gives no note, and nothing is done.
  if (!old) return {};
  std::optional<std::string> now = ReadWhole(target);
  // A target equal to the old bytes was never changed. Otherwise, a target matching a fingerprint
  // the run recorded for that path means the new content arrived whole.
  bool done = now && *now == *old;
  if (now && !done) {
    const std::string fingerprint = ContentFingerprint(*now);
    auto [from, to] = written.equal_range(target);
    done = std::any_of(from, to, [&](const auto& w) { return w.second == fingerprint; });
  }
  if (done) {
    ::unlink(backup.c_str());
    return {};
  }
  std::string error;
  // When putting back fails, the backup stays where it is and the note names it, so the old bytes
  // are not lost.
  if (!WriteFileAtomically(target, *old, &error))
    return "the old content of " + target.string() + " is kept in " + backup.string() + " (" + error + ")";
  ::unlink(backup.c_str());
  return "put back the old content of " + target.string() + ", whose in-place write was interrupted";
}

std::vector<std::string> RecoverRun(const fs::path& run) {
  std::vector<std::string> notes;
  RunLog log = ReadRunLog(run);
  std::map<long, fs::path> entries = Entries(run, log);
  std::multimap<fs::path, std::string> written;
  // Fingerprints of intact entries are gathered first because backup recovery compares targets
  // against them. Entries whose file was never replaced are removed only after that.
  std::map<long, std::pair<JournalEntry, std::string>> intact;
  for (const auto& [id, path] : entries) {
    JournalEntry entry;
    std::string original;
    std::optional<std::string> bytes = ReadWhole(path);
    // A damaged entry is left out of recovery, but its file stays so that undo can report it.
    if (!bytes || ParseEntry(*bytes, entry, &original) != EntryState::Intact) continue;
    written.emplace(entry.file, entry.writtenFingerprint);
    intact.emplace(id, std::make_pair(std::move(entry), std::move(original)));
  }

  std::size_t removed = 0;
  for (const auto& [temp, target] : log.temporaries)
    if (IsTemporaryName(temp.filename().string()) && ::unlink(temp.c_str()) == 0) ++removed;
  for (const auto& [backup, target] : log.backups)
    if (IsTemporaryName(backup.filename().string())) {
      std::string note = RecoverBackup(backup, target, written);
      if (!note.empty()) notes.push_back(note);
    }
  std::error_code ec;
  for (fs::directory_iterator it(run, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".part") fs::remove(it->path(), ec);

  // An entry whose file still holds its original was recorded but never replaced.
  for (const auto& [id, kept] : intact) {
    std::optional<std::string> now = ReadWhole(kept.first.file);
    // entries[id] exists, because intact only holds ids taken from entries.
    if (now && *now == kept.second) ::unlink(entries[id].c_str());
  }
  // E marks the run as cleaned up, so RecoverInterruptedRuns skips it next time; it is written
  // even when steps above failed.
  AppendRecord(run, "E");
  RemoveRunIfEmpty(run, log);
  if (removed > 0)
    notes.push_back("removed " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
                    " left by an interrupted run");
  return notes;
}

// Locks the journal and cleans up after killed runs.
std::unique_ptr<CJournalLock> LockExisting(const fs::path& journalDir, JournalAccess& access,
                                           std::string* error) {
  std::error_code ec;
  // Unlike Begin, no journal folder is created here: without one there is nothing to undo.
  if (!fs::is_directory(journalDir, ec)) {
    if (error) *error = "no run to undo in " + journalDir.string();
    return nullptr;
  }
  std::unique_ptr<CJournalLock> lock =
      CJournalLock::Acquire(journalDir, access.notice, error, &access.busy);
  // Recovery runs only once the lock is held, so no run still writing is cleaned up.
  if (lock) access.notes = RecoverInterruptedRuns(journalDir);
  return lock;
}

// The run an undo works on: the newest one not given up that still has entries.
std::optional<fs::path> LastUndoableRun(const fs::path& journalDir, RunLog& log) {
  // Walks from the newest run back. Given-up runs are skipped but kept, and runs with no live
  // entries are deleted on the way. `log` is left holding the chosen run's log.
  std::vector<fs::path> runs = JournalRuns(journalDir);
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    log = ReadRunLog(*run);
    if (log.givenUp) continue;
    if (Entries(*run, log).empty()) {
      RemoveRunIfEmpty(*run, log);
      continue;
    }
    return *run;
  }
  return std::nullopt;
}

std::string ReasonFor(ReplaceFailure why, const std::string& error) {
  switch (why) {
    case ReplaceFailure::ReadOnly: return "no permission to write it";
    case ReplaceFailure::Changed: return "changed since the run";
    default: return "cannot be written: " + error;
  }
}

}  // namespace

std::vector<std::string> RecoverInterruptedRuns(const fs::path& journalDir) {
  std::vector<std::string> notes;
  // Runs are visited oldest first, and each recovered run gets an E, so it is recovered only once.
  for (const fs::path& run : JournalRuns(journalDir)) {
    if (ReadRunLog(run).ended) continue;
    for (std::string& note : RecoverRun(run)) notes.push_back(std::move(note));
  }
  return notes;
}

std::optional<UndoReport> UndoLastRun(const fs::path& journalDir, std::string* error,
                                      JournalAccess* access) {
  JournalAccess none;
  // Without `access`, a local default with an empty notice is used, so a busy journal is refused
  // rather than waited for.
  std::unique_ptr<CJournalLock> lock = LockExisting(journalDir, access ? *access : none, error);
  if (!lock) return std::nullopt;
  UndoReport report;
  RunLog log;
  std::optional<fs::path> run = LastUndoableRun(journalDir, log);
  if (!run) {
    if (error) *error = "no run to undo in " + journalDir.string();
    return std::nullopt;
  }
  report.run = *run;
  report.damagedLogRecords = log.damaged;

  std::map<long, fs::path> entries = Entries(*run, log);
  // Entries are undone newest first. For example, if ids 3 and 7 rewrote the same file, 7 puts
  // back the bytes 3 wrote, which then pass 3's check, and 3 writes the first original last.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const fs::path& entryPath = it->second;
    JournalEntry entry;
    std::string original;
    std::optional<std::string> bytes = ReadWhole(entryPath);
    // An entry file that cannot be read is reported like one whose header is damaged.
    EntryState state = bytes ? ParseEntry(*bytes, entry, &original) : EntryState::HeaderDamaged;
    if (state == EntryState::HeaderDamaged) {
      report.leftAlone.emplace_back(entryPath, "this entry of the undo journal is damaged");
      continue;
    }
    if (state == EntryState::OriginalDamaged) {
      report.leftAlone.emplace_back(entry.file, "its original in the undo journal (" + entryPath.string() +
                                                    ") is damaged");
      continue;
    }
    std::string now;
    FileIdentity identity;
    if (int err = ReadFileBytes(entry.file, now, &identity); err != 0) {
      report.leftAlone.emplace_back(entry.file, std::string("cannot be read: ") + std::strerror(err));
      continue;
    }
    if (now == original) {  // restored before, or never replaced
      ::unlink(entryPath.c_str());
      report.restored.push_back(entry.file);
      continue;
    }
    const std::string fingerprint = ContentFingerprint(now);
    // Size and fingerprint must both match what the run wrote. Otherwise the entry is kept, so a
    // later undo can try again.
    if (now.size() != entry.writtenSize || fingerprint != entry.writtenFingerprint) {
      report.leftAlone.emplace_back(entry.file, "changed since the run (its original is kept in " +
                                                    entryPath.string() + ")");
      continue;
    }
    // identity comes from the same read as `now`, so WriteFileAtomically compares the file against
    // exactly the bytes checked above.
    const ExpectedContent expected{identity, now.size(), fingerprint};
    std::string writeError;
    ReplaceFailure why = ReplaceFailure::None;
    if (!WriteFileAtomically(entry.file, original, &writeError, ReplaceOptions{&expected, {}}, &why)) {
      report.leftAlone.emplace_back(entry.file, ReasonFor(why, writeError));
      continue;
    }
    ::unlink(entryPath.c_str());
    report.restored.push_back(entry.file);
  }
  RemoveRunIfEmpty(*run, log);
  std::error_code ec;
  // The run counts as complete only if RemoveRunIfEmpty deleted it, meaning no entry was left.
  report.complete = !fs::exists(*run, ec);
  return report;
}

std::optional<GiveUpReport> GiveUpLastRun(const fs::path& journalDir, std::string* error,
                                          JournalAccess* access) {
  JournalAccess none;
  std::unique_ptr<CJournalLock> lock = LockExisting(journalDir, access ? *access : none, error);
  if (!lock) return std::nullopt;
  RunLog log;
  std::optional<fs::path> run = LastUndoableRun(journalDir, log);
  if (!run) {
    if (error) *error = "no run to give up in " + journalDir.string();
    return std::nullopt;
  }
  // Once G is written, LastUndoableRun skips this run, and its entries stay until Finish prunes
  // it.
  if (!AppendRecord(*run, "G")) {
    if (error) *error = "cannot write the undo journal " + (*run / kRunLog).string();
    return std::nullopt;
  }
  // Counts the entries still present after the G record was written.
  return GiveUpReport{*run, Entries(*run, log).size()};
}
