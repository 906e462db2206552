#pragma once
// The batch run as the editor starts it, without a window, so it can run on a worker thread:
// the chosen lists are loaded and every pattern checked before any file is read (a failure
// there touches nothing), then each file is rewritten in turn with its original kept in the
// undo journal. Cancelling stops at the next file boundary; a file being worked on when the
// cancel comes is interrupted before anything of it is written. Every file ends up whole: as
// it was, or with its complete new content.
//
// A dry run decides and reports the same way and writes nothing; it can keep a unified diff
// of every file that would change.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "settings/ListDescriptor.h"

struct BatchRunRequest {
  std::vector<std::filesystem::path> files;
  BatchChoice choice;
  std::vector<ListDescriptor> plainLists;
  std::vector<ListDescriptor> regexLists;
  int direction = 0;
  bool dryRun = false;
  bool keepDiffs = false;               // dry runs: a unified diff of each changed file
  std::size_t diffBudget = 64u << 20;   // bytes of diffs kept at most; later ones are dropped
  std::filesystem::path journalDir;     // where the undo journal goes; empty: no journal
  std::size_t groupFiles = 256;         // files written per durable group
};

struct BatchRunOutcome {
  BatchReport report;             // one result per file, in order; files not reached say so
  std::vector<std::string> diffs; // keepDiffs: parallel to report.files, empty when not kept
  bool dryRun = false;
  bool cancelled = false;
  // Set when the run could not start (a list that cannot be loaded, a rejected pattern, no
  // journal): then no file was read or written.
  std::string error;
};

// progress(done, total, path): before each file.
using BatchRunProgress = std::function<void(std::size_t, std::size_t, const std::filesystem::path&)>;

BatchRunOutcome RunBatchTask(const BatchRunRequest& request, const BatchRunProgress& progress,
                             const std::atomic<bool>& cancel);

// The end report as text: what changed (with the number of replacements when known), what was
// skipped and why, what the run did not reach, and one summary line. `limit` caps the lines
// naming files; the summary always comes.
std::string BatchReportText(const BatchRunOutcome& outcome, std::size_t limit = 2000);
// The summary line alone: "3 changed, 1 unchanged, 2 skipped" (dry runs: "would change").
std::string BatchSummaryText(const BatchRunOutcome& outcome);
