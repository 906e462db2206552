// What the batch dialog does without its window: collecting and ticking files, choosing lists,
// the run task (lists checked first, cancel at a file boundary, diffs for the preview, the
// undo journal), the end report, and keeping a worker's messages for that report.

#include <gtest/gtest.h>

#include <thread>

#include "app/BatchChoiceModel.h"
#include "app/BatchFileListModel.h"
#include "app/BatchRunTask.h"
#include "app/ThreadMessageCollector.h"
#include "batch/RunJournal.h"
#include "batch/UndoRun.h"
#include "core/MessageSink.h"
#include "core/Utf.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Names lists the model's files as paths relative to root, in the model's order.
std::vector<std::string> Names(const CBatchFileListModel& files, const fs::path& root) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < files.Size(); ++i) names.push_back(fs::relative(files.File(i).path, root).string());
  return names;
}

std::u16string U(const fs::path& p) { return Utf8ToUtf16(p.string()); }

// Plain lists 1..30 and regular-expression lists 1..30, `regex1` as the file of regex list 1.
BatchRunRequest Request(const std::vector<fs::path>& files, const fs::path& regex1 = {}) {
  BatchRunRequest r;
  r.files = files;
  for (int i = 1; i <= kListsPerKind; ++i) {
    r.plainLists.push_back(MakeListDescriptor(i, ListKind::Plain, {}, {}));
    r.regexLists.push_back(MakeListDescriptor(i, ListKind::Regex, i == 1 ? U(regex1) : u"", {}));
  }
  // Code 10 is the step the choice model gives for regex list 1 (entry {10, "Regular1-r1.txt"}
  // below), so a default request applies regex1.
  r.choice.steps = {BatchStep::Code(10)};
  return r;
}

}  // namespace

TEST(BatchFileListModel, CollectsInFolderOrderEveryFileTicked) {
  TempDir dir;
  dir.Write("a/b/x.txt", "1");
  dir.Write("a/y.txt", "1");
  dir.Write("a/z.htm", "1");
  dir.Write("a/w.log", "1");
  struct Case {
    int line;
    std::u16string masks;
    bool recurse;
    std::vector<std::string> expected;
  } cases[] = {
      {__LINE__, u"*.txt", true, {"b/x.txt", "y.txt"}},  // a subfolder's files come first
      {__LINE__, u"*.txt", false, {"y.txt"}},
      {__LINE__, u"*.txt; *.htm", true, {"b/x.txt", "y.txt", "z.htm"}},
      {__LINE__, u"*.txt;;", true, {"b/x.txt", "y.txt"}},
      {__LINE__, u"*.txt;y*", false, {"y.txt", "y.txt"}},  // matched by two masks: listed twice
  };
  // Masks are split at ";", spaces are dropped and empty parts ignored. A file matched by two
  // masks appears twice: "*.txt;y*" gives y.txt twice.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CBatchFileListModel files;
    // Every collected file starts ticked, so the ticked count equals the number of rows.
    EXPECT_EQ(files.Collect(dir.path() / "a", c.masks, c.recurse), CollectProblem::None);
    EXPECT_EQ(Names(files, dir.path() / "a"), c.expected);
    EXPECT_EQ(files.TickedCount(), c.expected.size());
    EXPECT_EQ(files.CountText(), Utf8ToUtf16(std::to_string(c.expected.size()) + " count choosed"));
  }
}

TEST(BatchFileListModel, SaysWhyNothingWasCollected) {
  TempDir dir;
  dir.Write("a/y.txt", "1");
  struct Case {
    int line;
    fs::path folder;
    std::u16string masks;
    CollectProblem expected;
  } cases[] = {
      {__LINE__, dir.path() / "a", u"", CollectProblem::NoMask},
      {__LINE__, dir.path() / "a", u" ; ;", CollectProblem::NoMask},
      {__LINE__, dir.path() / "gone", u"*.txt", CollectProblem::NoFolder},
      {__LINE__, dir.path() / "a" / "y.txt", u"*.txt", CollectProblem::NoFolder},
      {__LINE__, {}, u"*.txt", CollectProblem::NoFolder},
      {__LINE__, dir.path() / "a", u"*.htm", CollectProblem::NothingFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CBatchFileListModel files;
    EXPECT_EQ(files.Collect(c.folder, c.masks, true), c.expected);
    EXPECT_EQ(files.Size(), 0u);
    // Every problem has a text to show, even with an empty folder path.
    EXPECT_FALSE(CollectProblemText(c.expected, U(c.folder), c.masks).empty());
  }
  // The cancel flag is already set, so Collect returns Cancelled with no progress callback given.
  std::atomic<bool> cancel{true};
  CBatchFileListModel files;
  EXPECT_EQ(files.Collect(dir.path() / "a", u"*", true, nullptr, &cancel), CollectProblem::Cancelled);
}

TEST(BatchFileListModel, TicksAndTheCountText) {
  TempDir dir;
  for (const char* name : {"1.txt", "2.txt", "3.txt"}) dir.Write(name, "1");
  CBatchFileListModel files;
  ASSERT_EQ(files.Collect(dir.path(), u"*.txt", false), CollectProblem::None);
  files.TickAll(false);
  EXPECT_EQ(files.CountText(), u"0 count choosed");
  EXPECT_TRUE(files.TickedPaths().empty());
  files.TickAll(true);
  // Untick matches by path: unticking 2.txt leaves 1.txt and 3.txt, in collection order.
  files.Untick({dir.path() / "2.txt"});
  EXPECT_EQ(files.CountText(), u"2 count choosed");
  EXPECT_EQ(files.TickedPaths(), (std::vector<fs::path>{dir.path() / "1.txt", dir.path() / "3.txt"}));
  // Index 1 is 2.txt, so all three files are ticked again.
  files.SetTicked(1, true);
  EXPECT_EQ(files.TickedCount(), 3u);
}

TEST(BatchChoiceModel, OffersTheDefinedListsAndKeepsTheChosenOrder) {
  std::vector<ListDescriptor> plain, regex;
  for (int i = 1; i <= kListsPerKind; ++i) {
    // Plain lists 2 and 11 have a file, and only list 2 has a name ("abc"). Regex lists 1 and 10
    // have files.
    plain.push_back(MakeListDescriptor(i, ListKind::Plain, i == 2 || i == 11 ? u"/l/p.txt" : u"", i == 2 ? u"abc" : u""));
    regex.push_back(MakeListDescriptor(i, ListKind::Regex, i == 1 || i == 10 ? u"/l/r" + Utf8ToUtf16(std::to_string(i)) + u".txt" : u"", {}));
  }
  // The codes shown are plain 2 as 1, regex 1 as 10, regex 10 as 19, and the rule set as 21.
  CBatchChoiceModel model(plain, regex);
  // List 11 is kept in the settings but never applied, so it is not offered.
  EXPECT_EQ(model.Available(), (std::vector<BatchChoiceEntry>{{1, u"Replace2-abc"},
                                                              {10, u"Regular1-r1.txt"},
                                                              {19, u"Regular10-r10.txt"},
                                                              {21, u"Search/Replace"}}));
  EXPECT_TRUE(model.Chosen().empty());
  EXPECT_TRUE(model.Steps().empty());

  model.Choose({3, 1, 1, 9});  // the rows in list order, each once; a row out of range is ignored
  EXPECT_EQ(model.Chosen(), (std::vector<BatchChoiceEntry>{{10, u"Regular1-r1.txt"}, {21, u"Search/Replace"}}));
  // After the first Choose, the available rows are Replace2-abc and Regular10, so row 0 adds code
  // 1 after 10 and 21.
  model.Choose({0});
  std::vector<int> codes;
  for (const BatchStep& step : model.Steps()) codes.push_back(step.code);
  EXPECT_EQ(codes, (std::vector<int>{10, 21, 1}));

  // Row 0 of the chosen list (Regular1) goes back to the end of the available ones.
  model.Unchoose({0});
  EXPECT_EQ(model.Available().back(), (BatchChoiceEntry{10, u"Regular1-r1.txt"}));
  EXPECT_EQ(model.Chosen().size(), 2u);
}

TEST(BatchRunTask, ListsThatCannotBeUsedStopTheRunBeforeAnyFile) {
  RecordingMessageSink messages;
  TempDir dir;
  const fs::path file = dir.Write("a.txt", "hello\n");
  // The list's line holds an unclosed group, which the regex loader rejects.
  const fs::path badList = dir.Write("bad.txt", "\"(unclosed\" x\n");
  struct Case {
    int line;
    BatchRunRequest request;
  };
  BatchRunRequest undefinedList = Request({file});
  // This step names a list the request leaves undefined.
  undefinedList.choice.steps = {BatchStep::Code(3)};
  BatchRunRequest missingFile = Request({file}, dir.path() / "missing.txt");
  BatchRunRequest rejected = Request({file}, badList);
  for (BatchRunRequest* r : {&undefinedList, &missingFile, &rejected}) {
    r->journalDir = dir.path() / "journal";
    std::atomic<bool> cancel{false};
    // No progress callback is given. Each failure leaves the file unchanged, no per-file results
    // and no journal folder.
    const BatchRunOutcome outcome = RunBatchTask(*r, {}, cancel);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_TRUE(outcome.report.files.empty());
    EXPECT_EQ(TempDir::Read(file), "hello\n");
    EXPECT_FALSE(fs::exists(dir.path() / "journal"));
  }
  EXPECT_FALSE(messages.entries.empty());  // the list loader said which list
}

TEST(BatchRunTask, CancelStopsAtAFileBoundaryAndKeepsWhatWasWritten) {
  TempDir dir;
  const fs::path list = dir.Write("list.txt", "hello bye\n");
  std::vector<fs::path> files;
  for (int i = 0; i < 6; ++i) files.push_back(dir.Write("f" + std::to_string(i) + ".txt", "hello " + std::to_string(i) + "\n"));
  BatchRunRequest request = Request(files, list);
  request.journalDir = dir.path() / "journal";
  std::atomic<bool> cancel{false};
  std::vector<std::size_t> seen;
  const BatchRunOutcome outcome = RunBatchTask(
      request,
      [&](std::size_t done, std::size_t total, const fs::path& path) {
        EXPECT_EQ(total, 6u);
        if (done < total) {
          EXPECT_EQ(path, files[done]);
        }
        seen.push_back(done);
        // The cancel comes as the third file starts: it is interrupted and left as it was.
        if (done == 2) cancel = true;
      },
      cancel);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_TRUE(outcome.error.empty());
  ASSERT_EQ(outcome.report.files.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const auto n = static_cast<size_t>(i);
    const std::string expected = (i < 2 ? "bye " : "hello ") + std::to_string(i) + "\n";
    EXPECT_EQ(TempDir::Read(files[n]), expected);
    // f0 and f1 changed; f2 was interrupted and f3 to f5 never reached.
    EXPECT_EQ(outcome.report.files[n].outcome, i < 2 ? FileOutcome::Changed : FileOutcome::Skipped);
    if (i >= 2) {
      EXPECT_EQ(outcome.report.files[n].reason, i == 2 ? SkipReason::Interrupted : SkipReason::NotReached);
    }
  }
  EXPECT_EQ(BatchSummaryText(outcome), "2 changed, 0 unchanged, 4 skipped (cancelled)");

  // The two files written can be given back.
  std::string error;
  // The journal holds only the two written files, and undoing restores their old text.
  const std::optional<UndoReport> undo = UndoLastRun(request.journalDir, &error);
  ASSERT_TRUE(undo) << error;
  EXPECT_EQ(undo->restored.size(), 2u);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(TempDir::Read(files[static_cast<size_t>(i)]), "hello " + std::to_string(i) + "\n");
}

TEST(BatchRunTask, DryRunWritesNothingAndKeepsDiffsWithinItsBudget) {
  TempDir dir;
  const fs::path list = dir.Write("list.txt", "hello bye\n");
  const std::vector<fs::path> files = {dir.Write("a.txt", "hello a\n"), dir.Write("b.txt", "nothing\n"),
                                       dir.Write("c.txt", "hello c\n"), dir.Write("d.txt", "x")};
  BatchRunRequest request = Request(files, list);
  request.dryRun = true;
  request.keepDiffs = true;
  request.journalDir = dir.path() / "journal";  // a dry run keeps no journal all the same
  std::atomic<bool> cancel{false};
  BatchRunOutcome outcome = RunBatchTask(request, {}, cancel);
  // There is one diff per file, in file order; unchanged and skipped files get an empty one.
  ASSERT_EQ(outcome.diffs.size(), 4u);
  EXPECT_NE(outcome.diffs[0].find("-hello a\n+bye a\n"), std::string::npos);
  EXPECT_TRUE(outcome.diffs[1].empty());
  EXPECT_NE(outcome.diffs[2].find("+bye c"), std::string::npos);
  EXPECT_EQ(outcome.report.files[3].reason, SkipReason::TooShort);
  EXPECT_EQ(TempDir::Read(files[0]), "hello a\n");
  EXPECT_FALSE(fs::exists(request.journalDir));
  // a and c would change, b is unchanged, and d is skipped.
  EXPECT_EQ(BatchSummaryText(outcome), "2 would change, 1 unchanged, 1 skipped");
  const std::string report = BatchReportText(outcome);
  EXPECT_NE(report.find("would change: " + files[0].string() + " (1 replacement)\n"), std::string::npos);
  EXPECT_NE(report.find("skipped: " + files[3].string() + ": shorter than 2 bytes\n"), std::string::npos);
  EXPECT_EQ(report.find("b.txt"), std::string::npos);  // unchanged files are only counted

  // Every file still has an entry in diffs; once the budget is spent, the later ones stay empty.
  request.diffBudget = 1;  // the first diff uses it up
  outcome = RunBatchTask(request, {}, cancel);
  EXPECT_FALSE(outcome.diffs[0].empty());
  EXPECT_TRUE(outcome.diffs[2].empty());
}

TEST(BatchRunTask, ReportNamesAtMostTheLimit) {
  BatchRunOutcome outcome;
  for (int i = 0; i < 5; ++i) {
    BatchFileResult r;
    r.path = "/f" + std::to_string(i);
    r.outcome = FileOutcome::Changed;
    outcome.report.files.push_back(r);
  }
  // With a limit of 2, two of the five files are named and the other three are only counted.
  EXPECT_EQ(BatchReportText(outcome, 2), "changed: /f0\nchanged: /f1\n... and 3 more\n");
}

TEST(ThreadMessageCollector, KeepsTheWorkersMessagesOnceAndPassesTheRestOn) {
  RecordingMessageSink shown;
  std::vector<std::u16string> kept;
  {
    CThreadMessageCollector collector;
    std::thread worker([&] {
      // Capture routes this thread's ShowMessage calls into the collector for as long as it lives.
      // A repeated text is kept only once.
      CThreadMessageCollector::Capture capture(collector);
      ShowMessage(u"the Replace3 not exist");
      ShowMessage(u"the Replace3 not exist");
      ShowMessage(u"another");
    });
    worker.join();
    // This call is on the test's own thread, outside any Capture, so it goes to the sink that
    // shown installed.
    ShowMessage(u"from the GUI thread");
    kept = collector.Messages();
  }
  EXPECT_EQ(kept, (std::vector<std::u16string>{u"the Replace3 not exist", u"another"}));
  ASSERT_EQ(shown.entries.size(), 1u);
  EXPECT_EQ(shown.entries[0].text, u"from the GUI thread");
  ShowMessage(u"after");  // the collector is gone: the sink before it is back
  EXPECT_EQ(shown.entries.size(), 2u);
}
