// qmorph undo-last: gives the files of the last `qmorph apply` run their original bytes back,
// each one only if it still holds what that run wrote; or, with --give-up, stops trying to.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "batch/RunJournal.h"
#include "batch/UndoRun.h"
#include "cli/CommandLine.h"
#include "cli/QuotedName.h"

namespace {

// Prints usage, option and exit-status text to standard output. The caller then exits with 0.
void PrintHelp() {
  std::fputs(
      "Usage: qmorph undo-last [--wait] [--give-up]\n"
      "Undo the last 'qmorph apply' run not yet undone: every file it rewrote gets its original\n"
      "bytes back, unless it was changed since (then it is left alone and reported). A run stays\n"
      "the one to undo until every file of it is restored: after fixing what kept a file from\n"
      "being restored (a read-only folder, say), run undo-last again.\n\n"
      "      --give-up  stop trying to undo the last run: its files stay as they are, and the\n"
      "                 next undo-last works on the run before it. The originals it still\n"
      "                 holds stay in the journal until the run is pruned.\n"
      "      --wait     wait for a run or undo that is using the journal instead of refusing\n"
      "  -h, --help     display this help and exit\n\n"
      "Runs are kept in $XDG_STATE_HOME/quillmorph (default ~/.local/state/quillmorph), the\n"
      "last 20, readable by you only.\n\n"
      "Exit status: 0 when every file of the run was restored (or the run was given up), 1 when\n"
      "a file could not be restored or there was nothing to undo, 2 for a usage error.\n",
      stdout);
}

// Every message goes to standard error with the "qmorph: " prefix. The same function is handed to
// the journal access as its notice callback.
void Note(const std::string& text) { std::fprintf(stderr, "qmorph: %s\n", text.c_str()); }

}  // namespace

// Returns 0 when every file was restored or the run was given up, and 1 on refusal or when any
// file was left alone. Usage errors come from UsageError.
int RunUndoLastCommand(const std::vector<std::string>& args) {
  enum Id { kGiveUp, kWait, kHelp };
  static constexpr CliOption kOptions[] = {
      {"give-up", 0, CliOption::None, kGiveUp},
      {"wait", 0, CliOption::None, kWait},
      {"help", 'h', CliOption::None, kHelp},
  };
  std::string error;
  std::optional<CliCommandLine> line = ParseCommandLine(args, kOptions, error);
  if (!line) return UsageError("undo-last", error);
  if (!line->operands.empty())
    return UsageError("undo-last", "unexpected argument '" + line->operands[0] + "'");
  bool giveUp = false, wait = false;
  for (const CliGivenOption& given : line->options) {
    if (given.id == kHelp) {
      PrintHelp();
      return 0;
    }
    (given.id == kGiveUp ? giveUp : wait) = true;
  }
  JournalAccess access;
  // The notice callback is set only with --wait; without it, access stays as default-constructed.
  if (wait) access.notice = Note;
  // On refusal, prints the notes gathered so far, then the error filled in by the failed call.
  // When access.busy is set, it adds the --wait hint. It always yields exit status 1.
  auto refused = [&] {
    for (const std::string& note : access.notes) Note(note);
    Note(access.busy ? error + " (or use --wait)" : error);
    return 1;
  };
  // --give-up takes precedence: when it is given, no undo is attempted, even together with --wait.
  if (giveUp) {
    std::optional<GiveUpReport> report = GiveUpLastRun(DefaultJournalDirectory(), &error, &access);
    if (!report) return refused();
    // Notes are printed on success too, ahead of the summary, just as on refusal.
    for (const std::string& note : access.notes) Note(note);
    Note("gave up undoing the run " + QuoteFileName(report->run.filename().native()) + "; " +
         std::to_string(report->notRestored) + " file(s) not restored keep their originals in " +
         QuoteFileName(report->run.native()) + " until it is pruned");
    return 0;
  }
  std::optional<UndoReport> report = UndoLastRun(DefaultJournalDirectory(), &error, &access);
  if (!report) return refused();
  for (const std::string& note : access.notes) Note(note);
  if (report->damagedLogRecords > 0)
    Note("the log of the run " + QuoteFileName(report->run.native()) + " has " +
         std::to_string(report->damagedLogRecords) + " damaged record(s); they were skipped");
  // Only restored paths go to standard output, one per line and quoted by QuoteFileName;
  // everything else goes to standard error through Note.
  for (const auto& file : report->restored)
    std::printf("restored: %s\n", QuoteFileName(file.native()).c_str());
  for (const auto& [file, reason] : report->leftAlone)
    Note("left alone " + QuoteFileName(file.native()) + ": " + reason);
  Note(std::to_string(report->restored.size()) + " restored, " +
       std::to_string(report->leftAlone.size()) + " left alone");
  // A single file left alone makes the exit status 1, even when the others were restored.
  if (!report->leftAlone.empty()) {
    Note("some files were not restored; the run stays the one to undo (see --give-up)");
    return 1;
  }
  return 0;
}
