// qmorph apply: the batch run on files named on the command line, or a filter from standard
// input to standard output.
//
// Every worker thread owns its own RegexpManager (and so its own engine and tables); results are
// printed in the order of the file list whatever order the workers finish in. Before any file is
// touched, the steps are applied once to an empty text: that loads every list (an undefined or
// unreadable list stops the command) and runs the pattern check on every rule, so a rejected
// pattern is reported once and no file is changed. The workers take over the lists read then,
// so every file gets the same rules.
//
// A run that keeps a journal holds its lock from start to end: a second run or an undo refuses
// (or waits, with --wait). Ctrl+C, SIGTERM and SIGHUP stop the run between files: the files of
// groups not yet written stay as they were, their temporaries are removed, and the process then
// ends by the same signal.

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/BatchRun.h"
#include "batch/FileInfoArray.h"
#include "batch/RunJournal.h"
#include "cli/ApplyOptions.h"
#include "cli/CommandLine.h"
#include "cli/EncodedOutput.h"
#include "cli/FileCollection.h"
#include "cli/InputText.h"
#include "cli/Interruption.h"
#include "cli/QuotedName.h"
#include "batch/UnifiedDiff.h"
#include "cli/Watchdog.h"
#include "cli/WindowedFilter.h"
#include "core/GroupedFileWriter.h"
#include "core/TextDecoder.h"
#include "core/TextRoundTrip.h"
#include "core/TextEncoder.h"
#include "core/TextEncoding.h"
#include "core/TextFileReader.h"
#include "core/Utf.h"
#include "replace/RegexpManager.h"
#include "settings/QuillmorphSettings.h"
#include "settings/SettingsLocation.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

int Fail(const std::string& reason) {
  std::fprintf(stderr, "qmorph: %s\n", reason.c_str());
  return 1;
}

struct Context {
  ApplyOptions options;
  QuillmorphSettings settings;
  BatchChoice choice;
  int direction = 0;
  std::unique_ptr<RegexpManager> lists;  // the lists as read once for the whole run

  std::unique_ptr<RegexpManager> MakeManager() const {
    auto m = std::make_unique<RegexpManager>();
    m->SetLists(settings.plainLists, settings.regexLists);
    m->SetDirection(direction);
    return m;
  }
};

std::string PathText(const fs::path& p) { return QuoteFileName(p.native()); }

std::string Replacements(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " replacement" : " replacements");
}

// Loads a list file named on the command line into a step.
bool LoadListFile(const ApplyStepArg& arg, BatchStep& step, std::string& error) {
  TextFileReader reader{fs::path(arg.a)};
  if (reader.ReadAll() != 0) {
    error = "cannot read the list file " + QuoteFileName(arg.a);
    return false;
  }
  if (reader.containsNul()) {
    // Cut at the NUL, the list would silently lose every rule after it.
    error = "the list file " + QuoteFileName(arg.a) + " holds a NUL character; no file was changed";
    return false;
  }
  ListPairs pairs = ParseListText(reader.text());
  if (arg.kind == ApplyStepArg::PlainListFile) {
    auto list = std::make_shared<CPlainList>();
    list->Assign(std::move(pairs));
    step.kind = BatchStep::PlainListFile;
    step.plainList = std::move(list);
  } else {
    step.kind = BatchStep::RegexListFile;
    step.rules = std::make_shared<const ListPairs>(std::move(pairs));
  }
  return true;
}

bool BuildChoice(Context& c, std::string& error) {
  for (const ApplyStepArg& arg : c.options.steps) {
    BatchStep step;
    switch (arg.kind) {
      case ApplyStepArg::PlainList:
      case ApplyStepArg::RegexList: {
        bool plain = arg.kind == ApplyStepArg::PlainList;
        const auto& lists = plain ? c.settings.plainLists : c.settings.regexLists;
        const auto index = static_cast<std::size_t>(arg.number - 1);
        if (index >= lists.size() || !lists[index].defined) {
          error = std::string(plain ? "plain list " : "regular-expression list ") +
                  std::to_string(arg.number) + " is not defined in the settings file";
          return false;
        }
        step = BatchStep::Code(plain ? arg.number - 1 : arg.number + 9);
        break;
      }
      case ApplyStepArg::RuleSet:
        step = BatchStep::Code(kRuleSetCode);
        c.choice.ruleSet = c.settings.ruleSet;
        break;
      case ApplyStepArg::RegexRule:
      case ApplyStepArg::PlainPair:
        step.kind = arg.kind == ApplyStepArg::RegexRule ? BatchStep::RegexRule : BatchStep::PlainRule;
        step.search = Utf8ToUtf16(arg.a);
        step.replacement = Utf8ToUtf16(arg.b);
        break;
      case ApplyStepArg::PlainListFile:
      case ApplyStepArg::RegexListFile:
        if (!LoadListFile(arg, step, error)) return false;
        break;
    }
    c.choice.steps.push_back(std::move(step));
  }
  return true;
}

// Runs the steps once on an empty text: reads the lists (kept in c.lists for the whole run) and
// checks every pattern.
bool Preflight(Context& c, std::string& error) {
  c.lists = c.MakeManager();
  RegexpManager& m = *c.lists;
  SkipReason reason = SkipReason::None;
  if (!ApplyBatchSteps(m, u"", c.choice, &reason, nullptr)) {
    if (reason == SkipReason::RejectedPattern) {
      error = "a pattern was rejected; no file was changed";
    } else {
      // Name what stopped the trial run: a pattern that exhausts the matcher even on an empty
      // text would stop on every file.
      const std::u16string& why = m.Engine().ErrorText();
      error = "a pattern could not be tried on an empty text (" +
              (why.empty() ? std::string(SkipReasonText(reason)) : Utf16ToUtf8(why)) +
              "); no file was changed";
    }
    return false;
  }
  for (std::size_t i = 0; i < m.PlainListCount() && i < kAppliedLists; ++i)
    if (m.PlainListFailed(i)) {
      error = "plain list " + std::to_string(i + 1) + " could not be loaded; no file was changed";
      return false;
    }
  for (std::size_t i = 0; i < m.RegexListCount() && i < kAppliedLists; ++i)
    if (m.RegexListFailed(i)) {
      error = "regular-expression list " + std::to_string(i + 1) +
              " could not be loaded; no file was changed";
      return false;
    }
  return true;
}

// The filter a window of lines at a time, when standard input and the steps are for it.
std::optional<int> RunFilterInWindows(const Context& c) {
  if (c.options.diff) return std::nullopt;  // the diff needs both texts whole
  Watchdog watchdog(1, c.options.timeoutSeconds);
  c.lists->Engine().SetCancelFlag(&watchdog.Flag(0));
  watchdog.Start(0);
  const WindowedOutput out = FilterInWindows(*c.lists, c.choice);
  watchdog.Stop(0);
  c.lists->Engine().SetCancelFlag(nullptr);
  if (!out.handled) return std::nullopt;
  if (!out.failure.empty()) return Fail(out.failure);
  if (!c.options.dryRun) std::fwrite(out.bytes.data(), 1, out.bytes.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return Fail("cannot write standard output");
  return 0;
}

int RunFilter(const Context& c) {
  if (std::optional<int> status = RunFilterInWindows(c)) return *status;
  InputText in;
  if (int err = ReadInputText("-", in, true); err != 0)
    return Fail(std::string("cannot read standard input: ") + std::strerror(err));
  // Fewer than 2 bytes are always read through the ANSI code page; the output is still in the
  // encoding asked for, if one was.
  const TextEncoding read = in.encoding == Auto ? Ansi : in.encoding;
  const TextEncoding forced = GetForcedOpenEncoding();
  const TextEncoding encoding = in.encoding == Auto && forced != Auto ? forced : read;
  if (in.nulPosition != std::u16string::npos) return Fail("standard input holds a NUL character; nothing written");
  std::u16string text = std::move(in.text);
  if (!in.readInBlocks && !BytesComeBack(in.bytes, text, read))
    return Fail("standard input does not read back the same in its encoding (" +
                Utf16ToUtf8(EncodingStatusText(read)) + "); nothing written");
  std::string().swap(in.bytes);  // the text is all that is needed from here on
  const std::size_t loneBefore = CountLoneSurrogates(text);

  Watchdog watchdog(1, c.options.timeoutSeconds);
  c.lists->Engine().SetCancelFlag(&watchdog.Flag(0));
  watchdog.Start(0);
  SkipReason reason = SkipReason::None;
  // Without a diff the input's text is of no more use once the first step has made a new one.
  std::optional<std::u16string> out =
      c.options.diff ? ApplyBatchSteps(*c.lists, text, c.choice, &reason, nullptr)
                     : ApplyBatchSteps(*c.lists, std::move(text), c.choice, &reason, nullptr);
  watchdog.Stop(0);
  c.lists->Engine().SetCancelFlag(nullptr);
  if (!out) return Fail(std::string("nothing written: ") + SkipReasonText(reason));
  if (CountLoneSurrogates(*out) > loneBefore)
    return Fail(std::string("nothing written: ") + SkipReasonText(SkipReason::NotEncodable));
  // Where a character may have no bytes, the whole output is encoded and checked before a byte
  // goes out; otherwise it is encoded a slice at a time as it is written.
  std::string written;
  const bool whole = CanLoseCharacters(encoding);
  if (whole) {
    bool lossy = false;
    written = EncodeText(*out, encoding, true, &lossy);
    if (lossy) return Fail(std::string("nothing written: ") + SkipReasonText(SkipReason::NotEncodable));
  }
  if (c.options.diff) {
    std::string d = UnifiedDiff(Utf16ToUtf8(text), Utf16ToUtf8(*out), "stdin", "stdout");
    std::fwrite(d.data(), 1, d.size(), stdout);
  } else if (!c.options.dryRun) {
    if (whole) std::fwrite(written.data(), 1, written.size(), stdout);
    else if (!WriteEncodedInSlices(stdout, *out, encoding, true)) return Fail("cannot write standard output");
  }
  if (std::fflush(stdout) != 0) return Fail("cannot write standard output");
  return 0;
}

bool IsFailure(const BatchFileResult& r) {
  if (r.outcome != FileOutcome::Skipped) return false;
  switch (r.reason) {
    case SkipReason::TooShort:
    case SkipReason::ContainsNul:
    case SkipReason::NotRoundTrip:
      return false;  // left alone on purpose: not text this run may rewrite
    default:
      return true;
  }
}

// A test hook: with QMORPH_HOLD_BEFORE_COMMIT naming a file, a worker about to write a group
// creates NAME.reached and waits while NAME exists (at most a minute, or until interrupted).
// Tests use it to change files, start a second run or send a signal at a known moment.
void HoldBeforeCommit() {
  static const char* hold = std::getenv("QMORPH_HOLD_BEFORE_COMMIT");
  if (!hold || !*hold) return;
  std::ofstream(std::string(hold) + ".reached") << ::getpid() << "\n";
  const auto deadline = Clock::now() + std::chrono::minutes(1);
  std::error_code ec;
  while (fs::exists(hold, ec) && !Interruption::Flag().load() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Starts the journal; prints what cleaning up after killed runs did. Nothing (after the
// message) when the run cannot keep one.
std::unique_ptr<CRunJournal> BeginJournal(const ApplyOptions& o, int& status) {
  std::string error;
  JournalAccess access;
  if (o.wait) access.notice = [](const std::string& m) { std::fprintf(stderr, "qmorph: %s\n", m.c_str()); };
  std::unique_ptr<CRunJournal> journal = CRunJournal::Begin(DefaultJournalDirectory(), &error, &access);
  for (const std::string& note : access.notes) std::fprintf(stderr, "qmorph: %s\n", note.c_str());
  if (!journal)
    status = Fail(access.busy ? error + " (or use --wait)" : error + "; use --no-undo to run without one");
  return journal;
}

int RunFiles(const Context& c) {
  const ApplyOptions& o = c.options;
  const std::vector<CollectedFile> items = CollectFiles(o.paths, {o.mask, o.recurse, false});
  const std::size_t n = items.size();

  std::unique_ptr<CRunJournal> journal;
  if (!o.dryRun && !o.noUndo) {
    int status = 0;
    journal = BeginJournal(o, status);
    if (!journal) return status;
  }
  BatchFileOptions fileOptions;
  fileOptions.dryRun = o.dryRun;
  fileOptions.keepTexts = o.diff;
  fileOptions.journal = journal.get();

  std::vector<BatchFileResult> results(n);
  std::vector<char> ready(n, 0);
  std::mutex mutex;
  std::condition_variable cv;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopped{false};
  const std::size_t workers = std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(o.jobs), n));
  Watchdog watchdog(workers, o.timeoutSeconds);
  Interruption interruption(&watchdog);
  const std::atomic<bool>& interrupted = Interruption::Flag();

  // Each worker writes its changed files in its own group; a file's result is published once
  // its group is committed (or abandoned), so the printed report only names files really written.
  auto work = [&](std::size_t w) {
    std::unique_ptr<RegexpManager> m = c.MakeManager();
    m->AdoptLists(*c.lists);
    m->Engine().SetCancelFlag(&watchdog.Flag(w));
    CGroupedFileWriter group;
    PrepareBatchGroup(group, journal.get());
    std::map<std::uint64_t, BatchFileResult> held;
    auto publish = [&]() {
      auto resultOf = [&](std::uint64_t i) -> BatchFileResult& { return held[i]; };
      if (group.Pending() > 0 && !interrupted) HoldBeforeCommit();
      if (interrupted) AbandonBatchGroup(group, journal.get(), resultOf);
      else CommitBatchGroup(group, journal.get(), resultOf);
      std::lock_guard lock(mutex);
      for (auto& [index, result] : held) {
        results[index] = std::move(result);
        ready[index] = 1;
      }
      held.clear();
      cv.notify_all();
    };
    for (std::size_t i; (i = next++) < n;) {
      BatchFileResult r;
      r.path = items[i].path;
      if (!items[i].problem.empty()) {
        r.outcome = FileOutcome::Skipped;
        r.reason = SkipReason::Unreadable;
        r.detail = items[i].problem;
      } else if (interrupted || stopped) {
        r.outcome = FileOutcome::Skipped;
        r.reason = interrupted ? SkipReason::Interrupted : SkipReason::NotReached;
      } else {
        watchdog.Start(w);
        r = StageBatchFile(*m, items[i].path, c.choice, fileOptions, group, i);
        watchdog.Stop(w);
        if (r.reason == SkipReason::RejectedPattern) stopped = true;
        // A file cut short by the interruption is no file the rules failed on.
        if (interrupted && r.reason == SkipReason::TimedOut) r.reason = SkipReason::Interrupted;
      }
      held.emplace(i, std::move(r));
      if (group.Full() || group.Pending() == 0 || interrupted) publish();
    }
    publish();
  };
  std::vector<std::thread> threads;
  for (std::size_t w = 0; w < workers && n > 0; ++w) threads.emplace_back(work, w);

  const bool progress = !o.quiet && ::isatty(2);
  auto lastProgress = Clock::now();
  std::size_t changed = 0, unchanged = 0, skipped = 0, failures = 0, replacements = 0;
  bool countsKnown = true;
  for (std::size_t i = 0; i < n; ++i) {
    BatchFileResult r;
    {
      std::unique_lock lock(mutex);
      cv.wait(lock, [&] { return ready[i] != 0; });
      r = std::move(results[i]);
    }
    if (progress) std::fputs("\r\033[K", stderr);
    const std::string path = PathText(r.path);
    switch (r.outcome) {
      case FileOutcome::Changed: {
        ++changed;
        std::string count = r.replacements ? " (" + Replacements(*r.replacements) + ")" : "";
        if (r.replacements) replacements += *r.replacements; else countsKnown = false;
        if (o.diff) {
          std::string d = UnifiedDiff(Utf16ToUtf8(r.before), Utf16ToUtf8(r.after), path, path);
          std::fwrite(d.data(), 1, d.size(), stdout);
        } else if (!o.quiet) {
          std::printf("%s%s%s\n", o.dryRun ? "would change: " : "changed: ", path.c_str(), count.c_str());
        }
        break;
      }
      case FileOutcome::Unchanged:
        ++unchanged;
        break;
      case FileOutcome::Skipped:
        ++skipped;
        if (IsFailure(r)) ++failures;
        if ((!o.quiet || IsFailure(r)) && r.reason != SkipReason::Interrupted)
          std::fprintf(stderr, "qmorph: skipped %s: %s%s%s\n", path.c_str(), SkipReasonText(r.reason),
                       r.detail.empty() ? "" : ": ", r.detail.c_str());
        break;
    }
    if (progress && Clock::now() - lastProgress > std::chrono::milliseconds(100)) {
      lastProgress = Clock::now();
      std::fprintf(stderr, "%zu/%zu files", i + 1, n);
    }
    std::fflush(stdout);
  }
  for (std::thread& t : threads) t.join();
  if (progress) std::fputs("\r\033[K", stderr);
  if (journal) journal->Finish();

  if (!o.quiet) {
    std::string total = countsKnown && changed ? ", " + Replacements(replacements) : "";
    std::fprintf(stderr, "qmorph: %zu %s%s, %zu unchanged, %zu skipped\n", changed,
                 o.dryRun ? "would change" : "changed", total.c_str(), unchanged, skipped);
  }
  if (interrupted) {
    std::fflush(stdout);
    std::fprintf(stderr, "qmorph: interrupted; the files not reported as changed are as they were\n");
    interruption.RaiseAgain();
  }
  if (stopped) return Fail("a pattern was rejected; the run stopped");
  if (failures) return Fail(std::to_string(failures) + (failures == 1 ? " file" : " files") +
                            " could not be processed");
  if (std::ferror(stdout)) return Fail("cannot write standard output");
  return 0;
}

}  // namespace

int RunApplyCommand(const std::vector<std::string>& args) {
  std::string error;
  std::optional<ApplyOptions> options = ParseApplyOptions(args, error);
  if (!options) return UsageError("apply", error);
  if (options->help) {
    std::fputs(kApplyUsage, stdout);
    return 0;
  }
  Context c;
  c.options = std::move(*options);
  if (c.options.encoding) SetForcedOpenEncoding(*c.options.encoding);

  fs::path ini = c.options.ini ? *c.options.ini : SettingsFilePath();
  std::error_code ec;
  if (c.options.ini && !fs::exists(ini, ec)) return Fail("settings file not found: " + ini.string());
  if (!LoadSettings(ini, c.settings, &error)) return Fail("cannot read the settings file: " + error);
  c.direction = c.options.direction ? *c.options.direction : (c.settings.direction == 1 ? 1 : 0);
  if (!BuildChoice(c, error)) return Fail(error);
  if (!Preflight(c, error)) return Fail(error);

  bool filter = c.options.paths.empty() ||
                (c.options.paths.size() == 1 && c.options.paths[0] == "-");
  return filter ? RunFilter(c) : RunFiles(c);
}
