/*
 * Drives a batch run: builds a RegexpManager from the request, preflights every step and list, and
 * opens an undo journal for real runs. It then stages each file and commits the staged files in
 * groups through a CGroupedFileWriter. report.files receives exactly one result per input file, in
 * input order; when diffs are kept, outcome.diffs gets one slot per file alongside it. The cancel
 * flag is read before each file and is also handed to the engine. Two helpers turn the outcome
 * into a summary line and a per-file report.
 */
#include "app/BatchRunTask.h"

#include <memory>

#include "batch/RunJournal.h"
#include "batch/UnifiedDiff.h"
#include "core/GroupedFileWriter.h"
#include "core/Utf.h"
#include "replace/RegexpManager.h"

namespace {

// Loads every chosen list and runs the pattern check on every rule by applying the steps to
// an empty text, so that a list or pattern that cannot be used stops the run before any file.
bool Preflight(RegexpManager& m, const BatchChoice& choice, std::string& error) {
  SkipReason reason = SkipReason::None;
  // Running the steps over an empty text exercises every rule. The reason tells a rejected pattern
  // apart from any other failure.
  if (!ApplyBatchSteps(m, u"", choice, &reason, nullptr)) {
    error = reason == SkipReason::RejectedPattern ? "A pattern was rejected; no file was changed."
                                                  : "The rules could not be checked; no file was changed.";
    return false;
  }
  // Only the first kAppliedLists lists of each kind are checked. The first failing list is named
  // from 1: index 0 reads "Plain list 1".
  for (std::size_t i = 0; i < m.PlainListCount() && i < kAppliedLists; ++i)
    if (m.PlainListFailed(i)) {
      error = "Plain list " + std::to_string(i + 1) + " could not be loaded; no file was changed.";
      return false;
    }
  for (std::size_t i = 0; i < m.RegexListCount() && i < kAppliedLists; ++i)
    if (m.RegexListFailed(i)) {
      error = "Regular-expression list " + std::to_string(i + 1) + " could not be loaded; no file was changed.";
      return false;
    }
  return true;
}

BatchFileResult NotReached(const std::filesystem::path& path) {
  BatchFileResult r;
  r.path = path;
  r.outcome = FileOutcome::Skipped;
  r.reason = SkipReason::NotReached;
  return r;
}

}  // namespace

BatchRunOutcome RunBatchTask(const BatchRunRequest& request, const BatchRunProgress& progress,
                             const std::atomic<bool>& cancel) {
  BatchRunOutcome outcome;
  outcome.dryRun = request.dryRun;
  // With no steps, the outcome has no error and no files, so every count is 0.
  if (request.choice.steps.empty()) return outcome;
  RegexpManager manager;
  manager.SetLists(request.plainLists, request.regexLists);
  manager.SetDirection(request.direction);
  if (!Preflight(manager, request.choice, outcome.error)) return outcome;

  std::unique_ptr<CRunJournal> journal;
  // Dry runs, and runs with an empty journalDir, never create a journal; options.journal is then
  // null.
  if (!request.dryRun && !request.journalDir.empty()) {
    std::string error;
    journal = CRunJournal::Begin(request.journalDir, &error);
    if (!journal) {
      outcome.error = "The undo journal cannot be started (" + error + "); no file was changed.";
      return outcome;
    }
  }
  // Cancelling also interrupts the engine, so a file that takes long stops at once, unwritten.
  manager.Engine().SetCancelFlag(&cancel);

  BatchFileOptions options;
  options.dryRun = request.dryRun;
  options.keepTexts = request.keepDiffs;
  options.journal = journal.get();
  CGroupedFileWriter group(request.groupFiles);
  PrepareBatchGroup(group, journal.get());
  BatchReport& report = outcome.report;
  // Commits find a result by the index i passed to StageBatchFile. This holds because every loop
  // pass pushes exactly one result, so report.files[i] belongs to request.files[i].
  auto resultOf = [&](std::uint64_t i) -> BatchFileResult& { return report.files[i]; };
  std::size_t diffBytes = 0;
  const std::size_t n = request.files.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::filesystem::path& path = request.files[i];
    // Once the run has stopped or been cancelled, every remaining file still gets a NotReached
    // result. A stop caused by a rejected pattern does not set cancelled, even if the cancel flag
    // is also raised.
    if (report.stopped || cancel.load()) {
      outcome.cancelled = outcome.cancelled || !report.stopped;
      report.files.push_back(NotReached(path));
      continue;
    }
    if (progress) progress(i, n, path);
    BatchFileResult r = StageBatchFile(manager, path, request.choice, options, group, i);
    // A timeout while the cancel flag is up means the engine was cut short by the flag. The file
    // is then recorded as Interrupted, not TimedOut.
    if (r.reason == SkipReason::TimedOut && cancel.load()) {
      r = NotReached(path);
      r.reason = SkipReason::Interrupted;
    }
    if (r.reason == SkipReason::RejectedPattern) report.stopped = true;
    if (request.keepDiffs) {
      std::string diff;
      // The budget is checked before the diff is made, so the diff that crosses it is kept whole.
      // With 63 MiB used and a 64 MiB budget, a 5 MiB diff is still kept, and later changed files
      // get empty strings. Unchanged and skipped files also get an empty slot, which keeps diffs
      // parallel to report.files. The before and after texts are dropped once used.
      if (r.outcome == FileOutcome::Changed && diffBytes < request.diffBudget) {
        diff = UnifiedDiff(Utf16ToUtf8(r.before), Utf16ToUtf8(r.after), path.string(), path.string());
        diffBytes += diff.size();
      }
      outcome.diffs.push_back(std::move(diff));
      r.before.clear();
      r.after.clear();
    }
    report.files.push_back(std::move(r));
    if (group.Full()) CommitBatchGroup(group, journal.get(), resultOf);
  }
  // What is staged is whole: it goes in even after a cancel, and the report says so.
  CommitBatchGroup(group, journal.get(), resultOf);
  for (BatchFileResult& r : report.files) r.journalEntry = -1;
  if (journal) journal->Finish();
  // A last call with done == total and an empty path marks the end.
  if (progress) progress(n, n, {});
  return outcome;
}

std::string BatchSummaryText(const BatchRunOutcome& outcome) {
  const BatchReport& r = outcome.report;
  std::string text = std::to_string(r.Count(FileOutcome::Changed)) + (outcome.dryRun ? " would change, " : " changed, ") +
                     std::to_string(r.Count(FileOutcome::Unchanged)) + " unchanged, " +
                     std::to_string(r.Count(FileOutcome::Skipped)) + " skipped";
  if (outcome.cancelled) text += " (cancelled)";
  return text;
}

// Only Changed and Skipped files produce lines. The first `limit` lines are written and the rest
// are only counted. With a limit of 2 and 5 lines, the text has 2 lines and then "... and 3 more".
std::string BatchReportText(const BatchRunOutcome& outcome, std::size_t limit) {
  std::string text;
  std::size_t lines = 0, left = 0;
  auto line = [&](const std::string& s) {
    if (lines++ < limit)
      text += s + "\n";
    else
      ++left;
  };
  for (const BatchFileResult& f : outcome.report.files) {
    const std::string path = f.path.string();
    switch (f.outcome) {
      case FileOutcome::Changed:
        // The count appears only when replacements holds a value: "(1 replacement)" but "(4
        // replacements)".
        line((outcome.dryRun ? "would change: " : "changed: ") + path +
             (f.replacements ? " (" + std::to_string(*f.replacements) +
                                   (*f.replacements == 1 ? " replacement)" : " replacements)")
                             : ""));
        break;
      case FileOutcome::Unchanged:
        break;
      case FileOutcome::Skipped:
        line("skipped: " + path + ": " + SkipReasonText(f.reason) + (f.detail.empty() ? "" : ": " + f.detail));
        break;
    }
  }
  if (left) text += "... and " + std::to_string(left) + " more\n";
  return text;
}
