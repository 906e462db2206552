// qmorph undo-last: gives the files of the last `qmorph apply` run their original bytes back,
// each one only if it still holds what that run wrote.

#include <cstdio>
#include <string>
#include <vector>

#include "batch/RunJournal.h"

int RunUndoLastCommand(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help") {
      std::fputs("Usage: qmorph undo-last\n"
                 "Undo the last 'qmorph apply' run not yet undone: every file it rewrote gets\n"
                 "its original bytes back, unless it was changed since (then it is left alone\n"
                 "and reported). Runs are kept in $XDG_STATE_HOME/quillmorph (the last 20).\n",
                 stdout);
      return 0;
    }
    std::fprintf(stderr, "qmorph undo-last: unknown argument '%s'\n", arg.c_str());
    return 2;
  }
  std::string error;
  std::optional<UndoReport> report = UndoLastRun(DefaultJournalDirectory(), &error);
  if (!report) {
    std::fprintf(stderr, "qmorph: %s\n", error.c_str());
    return 1;
  }
  for (const auto& file : report->restored) std::printf("restored: %s\n", file.c_str());
  for (const auto& [file, reason] : report->leftAlone)
    std::fprintf(stderr, "qmorph: left alone %s: %s\n", file.c_str(), reason.c_str());
  std::fprintf(stderr, "qmorph: %zu restored, %zu left alone\n", report->restored.size(),
               report->leftAlone.size());
  if (!report->leftAlone.empty())
    return std::fprintf(stderr, "qmorph: some files were not restored\n"), 1;
  return 0;
}
