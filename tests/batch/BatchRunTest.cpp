/*
 * Exercises the batch replace on real files in a temporary directory. RunBatchFile rewrites one
 * file, and RunBatch walks a list of files, calling a progress callback with the count done.
 * Beneath them, PrepareBatchGroup, StageBatchFile and CommitBatchGroup stage new content and then
 * replace files as a group, writing results back through a callback indexed by the staging order.
 * With a journal the order is CRunJournal::Begin, the run, Finish, and only then UndoLastRun. Each
 * result carries an outcome and a SkipReason, and the tests check both the reported reason and the
 * bytes left on disk.
 */
#include "batch/BatchRun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "batch/RunJournal.h"
#include "batch/UndoRun.h"
#include "core/AtomicFile.h"
#include "core/GroupedFileWriter.h"
#include "core/MessageSink.h"
#include "core/Utf.h"
#include "replace/RegexpManager.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Converts the path's narrow string as UTF-8.
std::u16string U(const fs::path& p) { return Utf8ToUtf16(p.string()); }

// One step of a choice, of the given kind, with its search and replacement.
BatchStep Rule(BatchStep::Kind kind, std::u16string search, std::u16string replacement) {
  BatchStep s;
  s.kind = kind;
  s.search = std::move(search);
  s.replacement = std::move(replacement);
  return s;
}

class BatchRunTest : public ::testing::Test {
protected:
  // Registers kListsPerKind plain and regular-expression lists, numbered from 1 and with no file.
  // This way every list code a choice names refers to an existing list, even if it is empty.
  void SetUp() override {
    for (int i = 1; i <= kListsPerKind; ++i) {
      manager.AddPlainList(MakeListDescriptor(i, ListKind::Plain, {}, {}));
      manager.AddRegexList(MakeListDescriptor(i, ListKind::Regex, {}, {}));
    }
  }
  // Runs one file without a journal; dryRun reports the outcome without writing.
  BatchFileResult Run(const fs::path& file, const BatchChoice& choice, bool dryRun = false) {
    BatchFileOptions options;
    options.dryRun = dryRun;
    return RunBatchFile(manager, file, choice, options);
  }
  // A choice of one plain rule and an empty rule set.
  static BatchChoice Replace(std::u16string search, std::u16string replacement) {
    return BatchChoice{{Rule(BatchStep::PlainRule, std::move(search), std::move(replacement))}, {}};
  }

  TempDir dir;
  RecordingMessageSink sink;
  RegexpManager manager;
};

TEST_F(BatchRunTest, WritesBackInTheEncodingItWasReadIn) {
  struct Case {
    int line;
    std::string before, after;
  };
  // Each pair holds a file's bytes before and after replacing the single "a" with "x". Byte-order
  // marks, multibyte characters and CRLF line ends must come back unchanged.
  const Case cases[] = {
      {__LINE__, std::string("\xff\xfe" "a\0b\0", 6), std::string("\xff\xfe" "x\0b\0", 6)},
      {__LINE__, std::string("\xfe\xff\0a\0b", 6), std::string("\xfe\xff\0x\0b", 6)},
      {__LINE__, "\xef\xbb\xbf" "ab \xe6\x97\xa5", "\xef\xbb\xbf" "xb \xe6\x97\xa5"},
      {__LINE__, "ab \xe6\x97\xa5", "xb \xe6\x97\xa5"},
      {__LINE__, "ab \x93\xfa\x96\x7b", "xb \x93\xfa\x96\x7b"},  // Shift-JIS
      {__LINE__, "ab \xc6\xfc\xcb\xdc\n", "xb \xc6\xfc\xcb\xdc\n"},  // EUC-JP
      {__LINE__, "ab \x1b$BF|K\\\x1b(B\n", "xb \x1b$BF|K\\\x1b(B\n"},  // 7-bit JIS
      {__LINE__, "ab\r\ncd\r\n", "xb\r\ncd\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    fs::path f = dir.Write("f.txt", c.before);
    BatchFileResult r = Run(f, Replace(u"a", u"x"));
    EXPECT_EQ(r.outcome, FileOutcome::Changed) << SkipReasonText(r.reason);
    EXPECT_EQ(r.replacements, 1u);
    EXPECT_EQ(TempDir::Read(f), c.after);
  }
}

TEST_F(BatchRunTest, LeavesFilesItMustNotRewriteAsTheyWere) {
  struct Case {
    int line;
    std::string bytes;
    BatchChoice choice;
    FileOutcome outcome;
    SkipReason reason;
  };
  // Cases: a one-byte file is too short. A NUL byte, or a NUL character in UTF-16, stops the run.
  // Bytes that would not read back as the same text are left alone, as is a replacement the file's
  // encoding cannot hold. No match, or a replacement equal to the match, gives Unchanged, and "(a"
  // is rejected as a pattern.
  const Case cases[] = {
      {__LINE__, "a", Replace(u"a", u"x"), FileOutcome::Skipped, SkipReason::TooShort},
      {__LINE__, std::string("ab\0cd", 5), Replace(u"a", u"x"), FileOutcome::Skipped,
       SkipReason::ContainsNul},
      {__LINE__, std::string("\xff\xfe" "a\0\0\0", 6), Replace(u"a", u"x"), FileOutcome::Skipped,
       SkipReason::ContainsNul},
      {__LINE__, "ab \x80\xa0\xfd", Replace(u"a", u"x"), FileOutcome::Skipped,
       SkipReason::NotRoundTrip},
      {__LINE__, "ab \x93\xfa", Replace(u"a", u"\U0001F600"), FileOutcome::Skipped,
       SkipReason::NotEncodable},
      {__LINE__, "abc", Replace(u"z", u"x"), FileOutcome::Unchanged, SkipReason::None},
      {__LINE__, "abc", Replace(u"b", u"b"), FileOutcome::Unchanged, SkipReason::None},
      {__LINE__, "abc", BatchChoice{{Rule(BatchStep::RegexRule, u"(a", u"x")}, {}},
       FileOutcome::Skipped, SkipReason::RejectedPattern},
  };
  // Setting the time an hour back means any rewrite, even with identical bytes, would move it.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    fs::path f = dir.Write("f.txt", c.bytes);
    fs::last_write_time(f, old);
    BatchFileResult r = Run(f, c.choice);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.reason, c.reason) << SkipReasonText(r.reason);
    EXPECT_EQ(TempDir::Read(f), c.bytes);
    EXPECT_EQ(fs::last_write_time(f), old);  // not even rewritten with the same bytes
  }
  // Read of a missing file gives the empty string; running on it reports Unreadable.
  EXPECT_EQ(TempDir::Read(dir.path() / "missing"), "");
  EXPECT_EQ(Run(dir.path() / "missing", Replace(u"a", u"b")).reason, SkipReason::Unreadable);
}

TEST_F(BatchRunTest, AppliesTheChosenListsInTheirOrder) {
  fs::path plain2 = dir.Write("p2.txt", "b PLAIN\n");
  fs::path regex1 = dir.Write("r1.txt", "a b\n");
  // The plain list's file replaces b with PLAIN, and the regular-expression list's file replaces a
  // with b.
  manager.SetPlainList(1, MakeListDescriptor(2, ListKind::Plain, U(plain2), {}));
  manager.SetRegexList(0, MakeListDescriptor(1, ListKind::Regex, U(regex1), {}));
  fs::path f = dir.Write("f.txt", "ab");

  // Code(10) picks the regular-expression list set at index 0, and Code(1) the plain list holding
  // p2.txt, as the results show.
  BatchChoice regexThenPlain{{BatchStep::Code(10), BatchStep::Code(1)}, {}};
  EXPECT_EQ(Run(f, regexThenPlain, true).outcome, FileOutcome::Changed);
  EXPECT_EQ(TempDir::Read(f), "ab");  // a dry run writes nothing
  BatchFileResult r = Run(f, regexThenPlain);
  // Tracing "ab": a becomes b giving "bb", which is one replacement. Each b then becomes PLAIN,
  // which is two more, so three in all.
  EXPECT_EQ(r.replacements, 3u);
  EXPECT_EQ(TempDir::Read(f), "PLAINPLAIN");

  dir.Write("f.txt", "ab");
  BatchChoice plainThenRegex{{BatchStep::Code(1), BatchStep::Code(10)}, {}};
  Run(f, plainThenRegex);
  // In the other order "ab" first becomes "aPLAIN", and then its a becomes b.
  EXPECT_EQ(TempDir::Read(f), "bPLAIN");

  dir.Write("f.txt", "ab");
  BatchChoice withRuleSet{{BatchStep::Code(kRuleSetCode), BatchStep::Code(12)}, {}};
  withRuleSet.ruleSet.search[0] = u"b";
  withRuleSet.ruleSet.replace[0] = u"c";
  Run(f, withRuleSet);  // regular-expression list 3 has no rules: the text stays
  EXPECT_EQ(TempDir::Read(f), "ac");
}

TEST_F(BatchRunTest, ARejectedPatternStopsTheRunOnce) {
  std::vector<fs::path> files = {dir.Write("1.txt", "aa"), dir.Write("2.txt", "aa"),
                                 dir.Write("3.txt", "aa")};
  // The plain rule would match, but the second rule's pattern is rejected, so the first file is
  // not written either.
  BatchChoice choice{{Rule(BatchStep::PlainRule, u"a", u"b"), Rule(BatchStep::RegexRule, u"*a", u"c")}, {}};
  std::vector<std::size_t> progress;
  BatchReport report = RunBatch(manager, files, choice, {},
                                [&](std::size_t done, std::size_t total, const fs::path&) {
                                  EXPECT_EQ(total, 3u);
                                  progress.push_back(done);
                                });
  EXPECT_TRUE(report.stopped);
  // Progress is reported once, with nothing done. The third file is reported as never reached, and
  // one message is sent.
  EXPECT_EQ(progress, std::vector<std::size_t>{0});
  ASSERT_EQ(report.files.size(), 3u);
  EXPECT_EQ(report.files[0].reason, SkipReason::RejectedPattern);
  EXPECT_EQ(report.files[2].reason, SkipReason::NotReached);
  for (const fs::path& f : files) EXPECT_EQ(TempDir::Read(f), "aa");
  EXPECT_EQ(sink.entries.size(), 1u);
}

TEST_F(BatchRunTest, ReportsEveryFileAndCanBeUndone) {
  std::vector<fs::path> files = {dir.Write("1.txt", "cat"), dir.Write("2.txt", "dog"),
                                 dir.Write("3.txt", "c")};
  BatchFileOptions options;
  auto journal = CRunJournal::Begin(dir.path() / "state");
  ASSERT_TRUE(journal);
  options.journal = journal.get();
  BatchReport report = RunBatch(manager, files, Replace(u"c", u"C"), options);
  journal->Finish();
  // "cat" changes and "dog" has no c. The one-byte "c" is skipped, as one byte is too short.
  EXPECT_EQ(report.Count(FileOutcome::Changed), 1u);
  EXPECT_EQ(report.Count(FileOutcome::Unchanged), 1u);
  EXPECT_EQ(report.Count(FileOutcome::Skipped), 1u);
  EXPECT_EQ(TempDir::Read(files[0]), "Cat");
  // The journal must be finished before the run can be undone.
  ASSERT_TRUE(UndoLastRun(dir.path() / "state"));
  EXPECT_EQ(TempDir::Read(files[0]), "cat");

  // An empty choice reports no files at all.
  EXPECT_TRUE(RunBatch(manager, files, BatchChoice{}, options).files.empty());
}

TEST_F(BatchRunTest, AFileThatCannotBeWrittenStaysWholeAndIsReported) {
  // The directory is made read and execute only, so nothing can be created or renamed inside it.
  // Permissions are restored before the checks so the directory can be cleaned up.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  fs::path f = dir.Write("ro/f.txt", "abc");
  fs::permissions(dir.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  BatchFileResult r = Run(f, Replace(u"a", u"x"));
  fs::permissions(dir.path() / "ro", fs::perms::owner_all);
  EXPECT_EQ(r.reason, SkipReason::WriteFailed);
  EXPECT_FALSE(r.detail.empty());
  EXPECT_EQ(TempDir::Read(f), "abc");
}

TEST_F(BatchRunTest, ARunWrittenInSeveralGroupsIsUndoneWhole) {
  std::vector<fs::path> files;
  for (int i = 0; i < 5; ++i)
    files.push_back(dir.Write("g/" + std::to_string(i) + ".txt", "cat " + std::to_string(i)));
  BatchFileOptions options;
  // groupFiles 2 writes the five files in groups of 2, 2 and 1; undo must still restore all of
  // them.
  options.groupFiles = 2;
  auto journal = CRunJournal::Begin(dir.path() / "state");
  ASSERT_TRUE(journal);
  options.journal = journal.get();
  BatchReport report = RunBatch(manager, files, Replace(u"cat", u"dog"), options);
  journal->Finish();
  EXPECT_EQ(report.Count(FileOutcome::Changed), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(TempDir::Read(files[i]), "dog " + std::to_string(i));
  // Exactly five entries remain, so no staged temporary is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "g"), fs::directory_iterator()), 5);

  std::optional<UndoReport> undo = UndoLastRun(dir.path() / "state");
  ASSERT_TRUE(undo);
  EXPECT_EQ(undo->restored.size(), 5u);
  EXPECT_TRUE(undo->leftAlone.empty());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(TempDir::Read(files[i]), "cat " + std::to_string(i));
}

TEST_F(BatchRunTest, AFileWhoseNewContentCannotBeStagedIsReportedAndTheRestIsWritten) {
  // A file size limit makes writing the long new content fail, even for the superuser.
  std::vector<fs::path> files = {dir.Write("w/1.txt", "ab"), dir.Write("w/2.txt", "abababab"),
                                 dir.Write("w/3.txt", "ab")};
  BatchFileOptions options;
  options.groupFiles = 10;
  BatchReport report;
  {
    // The limit lasts for this block only. "ab" becomes "xxxxxb", 6 bytes, but the four a's of
    // "abababab" make 24 bytes, over the limit of 20, so only the second file fails.
    FileSizeLimit limit(20);
    ASSERT_TRUE(limit.ok());
    report = RunBatch(manager, files, Replace(u"a", u"xxxxx"), options);
  }

  ASSERT_EQ(report.files.size(), 3u);
  EXPECT_EQ(report.files[0].outcome, FileOutcome::Changed);
  EXPECT_EQ(report.files[1].reason, SkipReason::WriteFailed);
  EXPECT_NE(report.files[1].detail.find("2.txt"), std::string::npos) << report.files[1].detail;
  EXPECT_EQ(report.files[2].outcome, FileOutcome::Changed);
  EXPECT_EQ(TempDir::Read(files[0]), "xxxxxb");
  EXPECT_EQ(TempDir::Read(files[1]), "abababab");
  EXPECT_EQ(TempDir::Read(files[2]), "xxxxxb");
  // Three entries show that the failed file's staged temporary was removed too.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "w"), fs::directory_iterator()), 3);
}

// Undo needs every original on disk before its file is replaced: each commit flushes the entries
// kept since the last one, the log and the run folder (and once the journal folder naming the
// run), with the new contents and before any file changes; entries flushed once are not again.
TEST_F(BatchRunTest, EachCommitFlushesTheJournalsNewEntriesFirst) {
  const fs::path state = dir.path() / "state";
  auto journal = CRunJournal::Begin(state);
  ASSERT_TRUE(journal);
  const fs::path run = journal->RunDirectory();
  BatchFileOptions options;
  options.journal = journal.get();
  CGroupedFileWriter group;
  // Ties the group to the journal before anything is staged into it.
  PrepareBatchGroup(group, journal.get());
  std::vector<fs::path> before;  // flushed while every file still held "cat"
  std::vector<fs::path> files;
  // Keeps only the paths flushed while every file still holds "cat", that is, before any
  // replacement.
  group.SetFlushObserver([&](const fs::path& p) {
    bool allOld = true;
    for (const fs::path& f : files) allOld = allOld && TempDir::Read(f) == "cat";
    if (allOld) before.push_back(p);
  });
  // Drops staged temporaries, sorts the rest, and empties the record for the next commit.
  auto journalPart = [&] {
    std::vector<fs::path> kept;
    for (const fs::path& p : before)
      if (!IsTemporaryName(p.filename().string())) kept.push_back(p);
    std::sort(kept.begin(), kept.end());
    before.clear();
    return kept;
  };
  std::vector<BatchFileResult> results;
  // Commit updates each result through the index given to StageBatchFile.
  auto resultOf = [&](std::uint64_t i) -> BatchFileResult& { return results[i]; };
  for (const char* name : {"j/a.txt", "j/b.txt"}) {
    files.push_back(dir.Write(name, "cat"));
    // results.size() is the index this result is about to take in results.
    results.push_back(StageBatchFile(manager, files.back(), Replace(u"c", u"C"), options, group, results.size()));
  }
  CommitBatchGroup(group, journal.get(), resultOf);
  EXPECT_EQ(TempDir::Read(files[1]), "Cat");
  // The first commit also flushes the state folder that names the run.
  std::vector<fs::path> first = {state, run, run / EntryFileName(0), run / EntryFileName(1), run / kRunLog};
  std::sort(first.begin(), first.end());
  EXPECT_EQ(journalPart(), first);

  files = {dir.Write("j/c.txt", "cat")};
  results.push_back(StageBatchFile(manager, files.back(), Replace(u"c", u"C"), options, group, results.size()));
  CommitBatchGroup(group, journal.get(), resultOf);
  EXPECT_EQ(TempDir::Read(files[0]), "Cat");
  // The second commit flushes only the new entry, the log and the run folder; earlier entries and
  // the state folder are not flushed again.
  EXPECT_EQ(journalPart(), (std::vector<fs::path>{run, run / EntryFileName(2), run / kRunLog}));
  journal->Finish();
  std::optional<UndoReport> undo = UndoLastRun(state);
  ASSERT_TRUE(undo);
  EXPECT_EQ(undo->restored.size(), 3u);
}

TEST_F(BatchRunTest, AFileNotReplacedAtCommitIsReportedAndLeavesNoUndoEntry) {
  fs::path kept = dir.Write("c/kept.txt", "cat");
  fs::path lost = dir.Write("c/lost.txt", "cat");
  auto journal = CRunJournal::Begin(dir.path() / "state");
  ASSERT_TRUE(journal);
  BatchFileOptions options;
  options.journal = journal.get();
  CGroupedFileWriter group;
  PrepareBatchGroup(group, journal.get());
  std::vector<BatchFileResult> results;
  for (const fs::path& f : {kept, lost})
    results.push_back(StageBatchFile(manager, f, Replace(u"c", u"C"), options, group, results.size()));
  ASSERT_EQ(results[1].outcome, FileOutcome::Changed);
  // The staged content vanishes before the commit: the file cannot be replaced.
  std::vector<fs::path> temporaries;
  for (const auto& entry : fs::directory_iterator(dir.path() / "c"))
    if (IsTemporaryName(entry.path().filename().string())) temporaries.push_back(entry.path());
  ASSERT_EQ(temporaries.size(), 2u);
  for (const fs::path& temp : temporaries)
    if (temp.filename().string().rfind(".lost.txt.", 0) == 0) fs::remove(temp);
  CommitBatchGroup(group, journal.get(), [&](std::uint64_t i) -> BatchFileResult& { return results[i]; });
  journal->Finish();
  EXPECT_EQ(results[0].outcome, FileOutcome::Changed);
  EXPECT_EQ(results[1].reason, SkipReason::WriteFailed);
  EXPECT_EQ(TempDir::Read(kept), "Cat");
  // Two entries remain: neither temporary is left after the commit.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "c"), fs::directory_iterator()), 2);

  std::optional<UndoReport> undo = UndoLastRun(dir.path() / "state");
  ASSERT_TRUE(undo);
  EXPECT_EQ(undo->restored, std::vector<fs::path>{kept});
  EXPECT_TRUE(undo->leftAlone.empty());
  EXPECT_EQ(TempDir::Read(kept), "cat");
}

// --- former bugs ---

// A file changed (or deleted) while the run went on was overwritten (or brought back) with
// what the run made of its old content; undo then restored the text from before the edit.
TEST_F(BatchRunTest, AFileChangedDuringTheRunKeepsTheChange) {
  // Each case alters f after staging and before the commit. The commit must leave the alteration,
  // report Changed for f, and keep f out of the undo.
  struct Case {
    const char* name;
    void (*change)(const fs::path&);
  } cases[] = {
      {"appended to", [](const fs::path& p) { std::ofstream(p, std::ios::app) << "user edit\n"; }},
      {"saved by an editor that renames", [](const fs::path& p) {
         std::ofstream(p.string() + "~") << "cat\n";
         fs::rename(p.string() + "~", p);
       }},
      {"deleted", [](const fs::path& p) { fs::remove(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state folder per case, so each undo sees only that case's run.
    TempDir state;
    fs::path other = dir.Write("c/other.txt", "cat\n");
    fs::path f = dir.Write("c/f.txt", "cat\n");
    auto journal = CRunJournal::Begin(state.path());
    ASSERT_TRUE(journal);
    BatchFileOptions options;
    options.journal = journal.get();
    CGroupedFileWriter group;
    PrepareBatchGroup(group, journal.get());
    std::vector<BatchFileResult> results;
    for (const fs::path& p : {other, f})
      results.push_back(StageBatchFile(manager, p, Replace(u"cat", u"dog"), options, group, results.size()));
    ASSERT_EQ(results[1].outcome, FileOutcome::Changed);
    c.change(f);
    const std::string changed = fs::exists(f) ? TempDir::Read(f) : "(gone)";
    CommitBatchGroup(group, journal.get(), [&](std::uint64_t i) -> BatchFileResult& { return results[i]; });
    journal->Finish();
    EXPECT_EQ(results[0].outcome, FileOutcome::Changed);
    EXPECT_EQ(results[1].reason, SkipReason::Changed);
    EXPECT_STREQ(SkipReasonText(results[1].reason), "changed during the run");
    EXPECT_EQ(fs::exists(f) ? TempDir::Read(f) : "(gone)", changed);
    EXPECT_EQ(TempDir::Read(other), "dog\n");
    std::optional<UndoReport> undo = UndoLastRun(state.path());
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->restored, std::vector<fs::path>{other});
    EXPECT_TRUE(undo->complete);
    EXPECT_EQ(fs::exists(f) ? TempDir::Read(f) : "(gone)", changed);
    // Clears the folder so the next case starts from new files.
    fs::remove_all(dir.path() / "c");
  }
}

// Read-only files were rewritten: the rename over them only needs a writable folder.
TEST_F(BatchRunTest, AFileThisUserMayNotWriteIsLeftAloneAndReported) {
  fs::path f = dir.Write("ro.txt", "cat");
  ::chmod(f.c_str(), 0444);
  for (bool dryRun : {true, false}) {
    BatchFileResult r = Run(f, Replace(u"c", u"C"), dryRun);
    EXPECT_EQ(r.outcome, FileOutcome::Skipped);
    EXPECT_EQ(r.reason, SkipReason::ReadOnly);
  }
  EXPECT_EQ(TempDir::Read(f), "cat");
  // With no match there is nothing to write, so the outcome is Unchanged rather than ReadOnly.
  EXPECT_EQ(Run(f, Replace(u"x", u"y")).outcome, FileOutcome::Unchanged);  // nothing to write
}

// A rewritten EUC file was read back as UTF-8, and a split emoji was written as invalid UTF-8.
TEST_F(BatchRunTest, NewBytesMustReadBackAsTheNewText) {
  struct Case {
    int line;
    std::string bytes;
    BatchChoice choice;
    TextEncoding forced;
    SkipReason reason;
    std::string after;  // when written
  };
  const std::string euc = "\xce\xbe\xca\xba \xc6\xfc\xcb\xdc\n";  // 両丙 日本
  // Removing the last two characters with automatic detection gives bytes that would not read back
  // as the new text. Forced to EUC, the same edit is written. The last two cases expect
  // NotEncodable for an emoji in UTF-8 and in UTF-16LE under a rule that adds a dash after each
  // match.
  const Case cases[] = {
      {__LINE__, euc, Replace(u" \u65E5\u672C", u""), Auto, SkipReason::ReadsBack, ""},
      {__LINE__, euc, Replace(u" \u65E5\u672C", u""), Euc, SkipReason::None, "\xce\xbe\xca\xba\n"},
      {__LINE__, euc, Replace(u"\u4E21", u"x"), Auto, SkipReason::None, "x\xca\xba \xc6\xfc\xcb\xdc\n"},
      // Left with ASCII only, a UTF-8 file reads back the same (as ANSI): nothing is lost.
      {__LINE__, "a\xc3\xa9", Replace(u"\u00E9", u""), Auto, SkipReason::None, "a"},
      {__LINE__, "a\xf0\x9f\x98\x80" "b\n", BatchChoice{{Rule(BatchStep::RegexRule, u".", u"\\0-")}, {}},
       Auto, SkipReason::NotEncodable, ""},
      {__LINE__, std::string("\xff\xfe" "a\0\x3d\xd8\x00\xde", 8), BatchChoice{{Rule(BatchStep::RegexRule, u".", u"\\0-")}, {}},
       Auto, SkipReason::NotEncodable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The forced encoding is global; it goes back to Auto right after the run so later cases and
    // tests detect again.
    SetForcedOpenEncoding(c.forced);
    fs::path f = dir.Write("f.txt", c.bytes);
    BatchFileResult r = Run(f, c.choice);
    SetForcedOpenEncoding(Auto);
    EXPECT_EQ(r.reason, c.reason) << SkipReasonText(r.reason) << ": " << r.detail;
    // The expected content is the new bytes only when the case expects a write; otherwise the
    // original bytes.
    EXPECT_EQ(TempDir::Read(f), c.reason == SkipReason::None ? c.after : c.bytes);
  }
}

// A list file changed or gone in the middle of a run: later files got other rules than the
// first ones (or a message about the missing list) and the run reported success.
TEST_F(BatchRunTest, ARunReadsItsListsOnce) {
  fs::path list = dir.Write("rules.txt", "cat dog\n");
  manager.SetRegexList(0, MakeListDescriptor(1, ListKind::Regex, U(list), {}));
  std::vector<fs::path> files = {dir.Write("1.txt", "cat"), dir.Write("2.txt", "cat"),
                                 dir.Write("3.txt", "cat")};
  BatchChoice choice{{BatchStep::Code(10)}, {}};
  // After the first file the list changes and its time moves an hour ahead; after the second it is
  // removed. All three files must still get the rules read at the start, with no message.
  BatchReport report = RunBatch(manager, files, choice, {}, [&](std::size_t done, std::size_t, const fs::path&) {
    if (done == 1) {
      dir.Write("rules.txt", "cat bird\n");
      fs::last_write_time(list, fs::file_time_type::clock::now() + std::chrono::hours(1));
    }
    if (done == 2) fs::remove(list);
  });
  EXPECT_EQ(report.Count(FileOutcome::Changed), 3u);
  for (const fs::path& f : files) EXPECT_EQ(TempDir::Read(f), "dog");
  EXPECT_TRUE(sink.entries.empty());
  // The next run reads the list again.
  dir.Write("rules.txt", "dog bird\n");
  // A new run reads the list again, so "dog" becomes "bird".
  RunBatch(manager, files, choice, {});
  for (const fs::path& f : files) EXPECT_EQ(TempDir::Read(f), "bird");
}

// A rewritten file lost its hard links: the other names kept the old text.
TEST_F(BatchRunTest, KeepsHardLinksAndUndoesThem) {
  fs::path f = dir.Write("linked.txt", "cat");
  fs::create_hard_link(f, dir.path() / "other.txt");
  auto journal = CRunJournal::Begin(dir.path() / "state");
  BatchFileOptions options;
  options.journal = journal.get();
  EXPECT_EQ(RunBatchFile(manager, f, Replace(u"cat", u"dog"), options).outcome, FileOutcome::Changed);
  journal->Finish();
  // The file is rewritten in place: the other hard link sees the new text, and after undo the old
  // one, still with two links.
  EXPECT_EQ(TempDir::Read(dir.path() / "other.txt"), "dog");
  ASSERT_TRUE(UndoLastRun(dir.path() / "state"));
  EXPECT_EQ(TempDir::Read(dir.path() / "other.txt"), "cat");
  EXPECT_EQ(fs::hard_link_count(f), 2u);
}

TEST_F(BatchRunTest, AStoppedRunWritesNothingMoreAndLeavesNoEntry) {
  std::vector<fs::path> files = {dir.Write("s/1.txt", "cat"), dir.Write("s/2.txt", "cat"),
                                 dir.Write("s/3.txt", "cat")};
  auto journal = CRunJournal::Begin(dir.path() / "state");
  std::atomic<bool> stop{false};
  BatchFileOptions options;
  options.journal = journal.get();
  options.stop = &stop;
  BatchReport report = RunBatch(manager, files, Replace(u"cat", u"dog"), options,
                                [&](std::size_t done, std::size_t, const fs::path&) { stop = done == 1; });
  journal->Finish();
  EXPECT_TRUE(report.interrupted);
  for (const BatchFileResult& r : report.files) EXPECT_EQ(r.reason, SkipReason::Interrupted);
  for (const fs::path& f : files) EXPECT_EQ(TempDir::Read(f), "cat");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "s"), fs::directory_iterator()), 3);
  EXPECT_FALSE(UndoLastRun(dir.path() / "state"));
}

}  // namespace
