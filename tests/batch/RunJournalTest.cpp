/*
 * Tests the undo journal end to end: CRunJournal::Begin opens a run in a journal folder, Record
 * keeps a file's original and the content to be written before the write, and Finish or
 * destruction ends the run, while UndoLastRun restores files still holding what the newest run
 * wrote and reports the rest. GiveUpLastRun, JournalRuns and a lock shared by runs and undo decide
 * which run comes next and when either may proceed. Forked children that end without cleanup leave
 * half-finished runs, so the tests can check what the next undo removes, restores or leaves alone,
 * and the permissions of what the journal keeps.
 */
#include "batch/RunJournal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "batch/UndoRun.h"
#include "core/AtomicFile.h"
#include "core/ContentFingerprint.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Rewrites `file` the way a batch run does: journal first, then the write.
void Rewrite(CRunJournal& journal, const fs::path& file, const std::string& written) {
  // ASSERT returns from this helper when Record fails, so the file is only written once its entry
  // exists.
  std::string original = TempDir::Read(file);
  ASSERT_GE(journal.Record(file, original, written), 0);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << written;
}

unsigned Mode(const fs::path& p) {
  struct stat st {};
  // A failed stat yields 01000000, above every 07777 mode, so it never equals an expected
  // permission.
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 01000000;
}

// Runs `body` in a child process that then ends without any cleanup, as a killed run would.
void InAKilledProcess(const std::function<void()>& body) {
  // _exit skips destructors and exit handlers, so a journal still alive in body never finishes its
  // run; body reports its own failure by exiting with a nonzero code, which the parent asserts
  // against.
  pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::vector<std::string> Names(const std::vector<std::pair<fs::path, std::string>>& leftAlone) {
  std::vector<std::string> names;
  // Joins file name and reason so one comparison checks both.
  for (const auto& [file, reason] : leftAlone) names.push_back(file.filename().string() + ": " + reason);
  return names;
}

class RunJournalTest : public ::testing::Test {
protected:
  fs::path Journal() const { return dir.path() / "state"; }
  TempDir dir;
};

TEST_F(RunJournalTest, RestoresOnlyFilesStillHoldingWhatTheRunWrote) {
  fs::path a = dir.Write("a.txt", "alpha");
  fs::path b = dir.Write("b.txt", "beta");
  fs::path c = dir.Write("c.txt", "gamma");
  fs::path gone = dir.Write("gone.txt", "here");
  {
    auto journal = CRunJournal::Begin(Journal());
    ASSERT_TRUE(journal);
    Rewrite(*journal, a, "ALPHA");
    Rewrite(*journal, b, "BETA");
    Rewrite(*journal, gone, "HERE");
    // Dropping the index Record returned removes c's entry, as a run does when the write fails, so
    // undo has nothing to restore for c.
    long failed = journal->Record(c, "gamma", "GAMMA");  // the write of c then fails
    ASSERT_GE(failed, 0);
    journal->Drop(failed);
  }
  // After the run b is changed and gone is deleted, so neither holds what the run wrote.
  std::ofstream(b, std::ios::binary | std::ios::trunc) << "BETA edited later";
  fs::remove(gone);

  std::string error;
  std::optional<UndoReport> report = UndoLastRun(Journal(), &error);
  ASSERT_TRUE(report) << error;
  EXPECT_EQ(TempDir::Read(a), "alpha");
  EXPECT_EQ(TempDir::Read(b), "BETA edited later");
  EXPECT_EQ(TempDir::Read(c), "gamma");
  // Only a is restored; the report lists gone before b, b's reason names where its original is
  // kept, and complete is false because two files were not put back.
  EXPECT_EQ(report->restored, std::vector<fs::path>{a});
  ASSERT_EQ(report->leftAlone.size(), 2u);
  EXPECT_EQ(report->leftAlone[0].first, gone);
  EXPECT_EQ(report->leftAlone[1].first, b);
  EXPECT_EQ(report->leftAlone[1].second.rfind("changed since the run (its original is kept in ", 0), 0u)
      << report->leftAlone[1].second;
  EXPECT_FALSE(report->complete);
}

TEST_F(RunJournalTest, UndoesAFileRewrittenTwiceInOneRunAndRunsInReverseOrder) {
  fs::path a = dir.Write("a.txt", "v0");
  {
    auto first = CRunJournal::Begin(Journal());
    ASSERT_TRUE(first);
    Rewrite(*first, a, "v1");
    Rewrite(*first, a, "v2");  // collected by two masks
  }
  {
    auto second = CRunJournal::Begin(Journal());
    ASSERT_TRUE(second);
    Rewrite(*second, a, "v3");
  }
  // Each undo takes the newest run left: the first turns v3 back into v2, then the first run's two
  // entries are applied newest first, v2 to v1 and v1 to v0, giving two restorations.
  ASSERT_TRUE(UndoLastRun(Journal()));
  EXPECT_EQ(TempDir::Read(a), "v2");
  std::optional<UndoReport> report = UndoLastRun(Journal());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->restored.size(), 2u);
  EXPECT_TRUE(report->complete);
  EXPECT_EQ(TempDir::Read(a), "v0");
  std::string error;
  // With both runs undone none is left, so undo fails with an error.
  EXPECT_FALSE(UndoLastRun(Journal(), &error));
  EXPECT_NE(error.find("no run to undo"), std::string::npos) << error;
}

TEST_F(RunJournalTest, KeepsOnlyRunsThatRewroteAndOnlyTheNewest) {
  fs::path a = dir.Write("a.txt", "0");
  { auto empty = CRunJournal::Begin(Journal()); }
  EXPECT_TRUE(JournalRuns(Journal()).empty());
  // Run i writes i over i - 1; only the newest kJournalRuns survive, so undoing all of them brings
  // a back to 3, the content the oldest survivor found.
  for (int i = 1; i <= kJournalRuns + 3; ++i) {
    auto journal = CRunJournal::Begin(Journal());
    ASSERT_TRUE(journal);
    Rewrite(*journal, a, std::to_string(i));
  }
  EXPECT_EQ(JournalRuns(Journal()).size(), static_cast<std::size_t>(kJournalRuns));
  for (int i = 0; i < kJournalRuns; ++i) ASSERT_TRUE(UndoLastRun(Journal()));
  EXPECT_EQ(TempDir::Read(a), "3");  // the first three runs were pruned
}

TEST_F(RunJournalTest, ReportsAnUnusableJournalFolder) {
  fs::path blocker = dir.Write("blocker", "a file where the folder should be");
  std::string error;
  // A regular file where the parent folder should be makes Begin fail with a message; undo on a
  // journal folder that does not exist fails too.
  EXPECT_FALSE(CRunJournal::Begin(blocker / "state", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(UndoLastRun(dir.path() / "nothing-here", &error));
}

TEST_F(RunJournalTest, AGivenUpRunIsPassedOver) {
  fs::path a = dir.Write("a.txt", "v0");
  fs::path b = dir.Write("b.txt", "b0");
  {
    auto first = CRunJournal::Begin(Journal());
    Rewrite(*first, a, "v1");
  }
  {
    auto second = CRunJournal::Begin(Journal());
    Rewrite(*second, b, "b1");
  }
  dir.Write("b.txt", "b edited");  // so the second run cannot be undone
  // Undo still returns a report here, only with complete false.
  EXPECT_FALSE(UndoLastRun(Journal())->complete);
  // Giving up sets that run aside, counting its one unrestored file, so the next undo reaches the
  // first run and b keeps its later edit.
  std::optional<GiveUpReport> given = GiveUpLastRun(Journal());
  ASSERT_TRUE(given);
  EXPECT_EQ(given->notRestored, 1u);
  std::optional<UndoReport> report = UndoLastRun(Journal());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->restored, std::vector<fs::path>{a});
  EXPECT_EQ(TempDir::Read(a), "v0");
  EXPECT_EQ(TempDir::Read(b), "b edited");
}

TEST_F(RunJournalTest, AnOriginalTheDiskCannotTakeLeavesNoEntry) {
  fs::path big = dir.Write("big.txt", std::string(4000, 'x'));
  fs::path small = dir.Write("small.txt", "s0");
  auto journal = CRunJournal::Begin(Journal());
  ASSERT_TRUE(journal);
  std::string error;
  long refused, kept;
  {
    // With files capped at 1000 bytes, big's 4000-byte original cannot be kept, so Record returns
    // -1 and leaves no entry, while small's two bytes fit.
    FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.ok());
    refused = journal->Record(big, TempDir::Read(big), "y");
    kept = journal->Record(small, "s0", "s1", &error);
  }
  EXPECT_EQ(refused, -1);
  ASSERT_GE(kept, 0) << error;
  std::ofstream(small, std::ios::binary | std::ios::trunc) << "s1";
  journal->Finish();
  // Undo sees only small's entry, so the run is complete with nothing left alone.
  std::optional<UndoReport> report = UndoLastRun(Journal());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->restored, std::vector<fs::path>{small});
  EXPECT_TRUE(report->leftAlone.empty());
  EXPECT_TRUE(report->complete);
}

TEST(ContentFingerprint, DiffersForNearbyContents) {
  // The samples differ only by length, by one final byte, or by how many zero bytes they hold, and
  // every distinct pair must get distinct fingerprints.
  const std::string samples[] = {"", std::string(1, '\0'), std::string(8, '\0'), "a", "b",
                                 "abcdefgh", "abcdefgi", "abcdefghi", std::string(9, '\0')};
  for (const std::string& x : samples)
    for (const std::string& y : samples)
      if (x != y) {
        EXPECT_NE(ContentFingerprint(x), ContentFingerprint(y)) << x.size() << " " << y.size();
      }
}

TEST(DefaultJournalDirectory, FollowsTheStateHomeVariable) {
  const char* saved = std::getenv("XDG_STATE_HOME");
  std::string keep = saved ? saved : "";
  const char* savedHome = std::getenv("HOME");
  std::string keepHome = savedHome ? savedHome : "";
  ::setenv("XDG_STATE_HOME", "/tmp/qm-state", 1);
  // An absolute XDG_STATE_HOME is used as the base.
  EXPECT_EQ(DefaultJournalDirectory(), fs::path("/tmp/qm-state/quillmorph"));
  ::setenv("XDG_STATE_HOME", "relative", 1);
  ::setenv("HOME", "/home/someone", 1);
  // A relative XDG_STATE_HOME is ignored and the base falls back to .local/state under HOME; both
  // variables are then restored for later tests.
  EXPECT_EQ(DefaultJournalDirectory(), fs::path("/home/someone/.local/state/quillmorph"));
  if (saved) ::setenv("XDG_STATE_HOME", keep.c_str(), 1); else ::unsetenv("XDG_STATE_HOME");
  if (savedHome) ::setenv("HOME", keepHome.c_str(), 1); else ::unsetenv("HOME");
}

// --- former bugs ---

// An undo that could not restore a file marked the run undone: the next undo moved on to the
// run before, and the original stayed where nothing could reach it.
TEST_F(RunJournalTest, ARunStaysUndoableUntilEveryFileIsRestored) {
  fs::path older = dir.Write("older.txt", "o0");
  fs::path a = dir.Write("a.txt", "a0");
  fs::path b = dir.Write("b.txt", "b0");
  {
    auto first = CRunJournal::Begin(Journal());
    Rewrite(*first, older, "o1");
  }
  {
    auto second = CRunJournal::Begin(Journal());
    Rewrite(*second, a, "a1");
    Rewrite(*second, b, "b1");
  }
  ASSERT_EQ(::chmod(b.c_str(), 0444), 0);  // refused by every user's undo
  // The first undo restores a, names b with its reason and keeps the run, so once b is writable
  // the next undo returns to the same run and restores only b.
  std::optional<UndoReport> first = UndoLastRun(Journal());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->restored, std::vector<fs::path>{a});
  EXPECT_EQ(Names(first->leftAlone), std::vector<std::string>{"b.txt: no permission to write it"});
  EXPECT_FALSE(first->complete);

  ASSERT_EQ(::chmod(b.c_str(), 0644), 0);
  std::optional<UndoReport> second = UndoLastRun(Journal());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->run, first->run);
  EXPECT_EQ(second->restored, std::vector<fs::path>{b});
  EXPECT_TRUE(second->complete);
  EXPECT_EQ(TempDir::Read(b), "b0");
  EXPECT_EQ(TempDir::Read(older), "o1");  // the run before is next
  ASSERT_TRUE(UndoLastRun(Journal()));
  EXPECT_EQ(TempDir::Read(older), "o0");
}

// An undo run while a run was still writing restored part of its files; two runs at once each
// reported files whose change the other overwrote.
TEST_F(RunJournalTest, ARunAndAnUndoDoNotInterleave) {
  fs::path a = dir.Write("a.txt", "a0");
  auto running = CRunJournal::Begin(Journal());
  ASSERT_TRUE(running);
  Rewrite(*running, a, "a1");
  std::string error;
  // The live run holds the journal's lock, so undo and a second Begin both fail and set busy, and
  // the message names this process's id as the holder.
  JournalAccess access;
  EXPECT_FALSE(UndoLastRun(Journal(), &error, &access));
  EXPECT_TRUE(access.busy);
  EXPECT_NE(error.find("is using the undo journal"), std::string::npos) << error;
  EXPECT_NE(error.find(std::to_string(::getpid())), std::string::npos) << error;
  // access is reset before each call so busy reflects only that call.
  access = {};
  EXPECT_FALSE(CRunJournal::Begin(Journal(), &error, &access));
  EXPECT_TRUE(access.busy);
  EXPECT_EQ(TempDir::Read(a), "a1");
  // Finish releases the lock, after which undo proceeds and restores a.
  running->Finish();
  access = {};
  std::optional<UndoReport> report = UndoLastRun(Journal(), &error, &access);
  ASSERT_TRUE(report) << error;
  EXPECT_FALSE(access.busy);
  EXPECT_EQ(TempDir::Read(a), "a0");
}

// An entry cut short (by a full disk) made the next one unreadable, and undo reported success
// without naming the file it could not restore; a damaged original was written back as it was.
TEST_F(RunJournalTest, ADamagedEntryIsReportedByNameAndNeverRestored) {
  fs::path a = dir.Write("a.txt", "a0");
  fs::path b = dir.Write("b.txt", "b0");
  fs::path c = dir.Write("c.txt", "c0");
  fs::path run;
  {
    auto journal = CRunJournal::Begin(Journal());
    run = journal->RunDirectory();
    Rewrite(*journal, a, "a1");
    Rewrite(*journal, b, "b1");
    Rewrite(*journal, c, "c1");
  }
  // b's original loses its last byte; a's entry loses its header.
  std::string bEntry = TempDir::Read(run / EntryFileName(1));
  std::ofstream(run / EntryFileName(1), std::ios::binary | std::ios::trunc) << bEntry.substr(0, bEntry.size() - 1);
  std::ofstream(run / EntryFileName(0), std::ios::binary | std::ios::trunc) << "QMUNDO1 6162";

  // Undo restores c only; b's damaged original is never written back, so b keeps b1, and for a the
  // report names the entry file itself rather than a.txt.
  std::optional<UndoReport> report = UndoLastRun(Journal());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->restored, std::vector<fs::path>{c});
  ASSERT_EQ(report->leftAlone.size(), 2u);
  EXPECT_EQ(report->leftAlone[0].first, b);
  EXPECT_NE(report->leftAlone[0].second.find("is damaged"), std::string::npos);
  EXPECT_EQ(report->leftAlone[1].first, run / EntryFileName(0));
  EXPECT_EQ(report->leftAlone[1].second, "this entry of the undo journal is damaged");
  EXPECT_FALSE(report->complete);
  EXPECT_EQ(TempDir::Read(b), "b1");
}

// The original of a private file was kept readable by everyone, in folders open to everyone.
TEST_F(RunJournalTest, KeepsOriginalsPrivate) {
  ::umask(022);
  fs::path secret = dir.Write("secret.txt", "s0");
  fs::path shared = dir.Write("shared.txt", "p0");
  fs::path own = dir.Write("own.txt", "r0");
  ::chmod(secret.c_str(), 0600);
  ::chmod(shared.c_str(), 0644);
  ::chmod(own.c_str(), 0400);
  // An older version left the journal folder open.
  fs::create_directories(dir.path() / "home" / ".local" / "state");
  const fs::path journalDir = dir.path() / "home" / ".local" / "state" / "quillmorph" / "deep";
  fs::create_directories(journalDir.parent_path());
  ::chmod(journalDir.parent_path().c_str(), 0755);
  // Begin must create the journal folder itself, below a parent set to 0755.
  auto journal = CRunJournal::Begin(journalDir);
  ASSERT_TRUE(journal);
  ASSERT_GE(journal->Record(secret, "s0", "s1"), 0);
  ASSERT_GE(journal->Record(shared, "p0", "p1"), 0);
  ASSERT_GE(journal->Record(own, "r0", "r1"), 0);
  // Folders, run log and lock are owner-only, and each entry keeps just its file's owner bits:
  // 0600 and 0644 both become 0600, and 0400 stays 0400.
  EXPECT_EQ(Mode(journalDir), 0700u);
  EXPECT_EQ(Mode(journal->RunDirectory()), 0700u);
  EXPECT_EQ(Mode(journal->RunDirectory() / EntryFileName(0)), 0600u);
  EXPECT_EQ(Mode(journal->RunDirectory() / EntryFileName(1)), 0600u);
  EXPECT_EQ(Mode(journal->RunDirectory() / EntryFileName(2)), 0400u);
  EXPECT_EQ(Mode(journal->RunDirectory() / kRunLog), 0600u);
  EXPECT_EQ(Mode(journalDir / "lock"), 0600u);
  // The folder made open by the older version is closed again when it is the journal's own.
  auto again = [&] {
    // Resetting first releases the lock, so Begin can open the journal again and set a folder
    // reopened to 0755 back to 0700.
    journal.reset();
    ::chmod(journalDir.c_str(), 0755);
    journal = CRunJournal::Begin(journalDir);
  };
  again();
  ASSERT_TRUE(journal);
  EXPECT_EQ(Mode(journalDir), 0700u);
}

// A killed run left its temporaries (which a later run took for files) and entries of files it
// never replaced (which undo then reported as changed since the run).
TEST_F(RunJournalTest, TheNextRunCleansUpAfterAKilledOne) {
  fs::path replaced = dir.Write("replaced.txt", "r0");
  fs::path staged = dir.Write("staged.txt", "s0");
  fs::path temp = dir.path() / ".staged.txt.abcd1234.qmtmp";
  fs::path notOurs = dir.Write("not-ours.txt", "a file named in a damaged record is left alone");
  // In the child, replaced is recorded and rewritten, staged is recorded and gets a temporary that
  // is written but never moved into place, and notOurs, an ordinary file, is also announced as a
  // temporary.
  InAKilledProcess([&] {
    auto journal = CRunJournal::Begin(Journal());
    if (!journal) ::_exit(1);
    journal->Record(replaced, "r0", "r1");
    std::ofstream(replaced, std::ios::binary | std::ios::trunc) << "r1";
    journal->Record(staged, "s0", "s1");
    journal->AnnounceTemporary(temp, staged, false);
    std::ofstream(temp) << "s1";
    journal->AnnounceTemporary(notOurs, staged, false);
    journal.release();  // no Finish: the process just ends
  });
  ASSERT_TRUE(fs::exists(temp));
  JournalAccess access;
  // Undo first clears what the interrupted run left: it deletes the real temporary, keeps notOurs,
  // adds one note, and does not report staged, which never changed.
  std::optional<UndoReport> report = UndoLastRun(Journal(), nullptr, &access);
  ASSERT_TRUE(report);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_TRUE(fs::exists(notOurs));
  EXPECT_EQ(access.notes, std::vector<std::string>{"removed 1 temporary file left by an interrupted run"});
  EXPECT_EQ(report->restored, std::vector<fs::path>{replaced});
  EXPECT_TRUE(report->leftAlone.empty());
  EXPECT_TRUE(report->complete);
  EXPECT_EQ(TempDir::Read(replaced), "r0");
  EXPECT_EQ(TempDir::Read(staged), "s0");
}

TEST_F(RunJournalTest, AnInPlaceWriteCutShortByAKillGetsItsOldBytesBack) {
  fs::path torn = dir.Write("torn.txt", "old bytes of a linked file");
  fs::path done = dir.Write("done.txt", "d0");
  fs::path tornCopy = dir.path() / ".torn.txt.aaaa1111.qmtmp";
  fs::path doneCopy = dir.path() / ".done.txt.bbbb2222.qmtmp";
  // With the third argument true, the announced copy holds the old bytes before an in-place write;
  // torn is cut off mid-write with its copy left, and done is fully written but its copy remains.
  InAKilledProcess([&] {
    auto journal = CRunJournal::Begin(Journal());
    journal->Record(torn, "old bytes of a linked file", "new bytes");
    journal->AnnounceTemporary(tornCopy, torn, true);
    std::ofstream(tornCopy) << "old bytes of a linked file";
    std::ofstream(torn, std::ios::binary | std::ios::trunc) << "new b";  // killed mid-write
    journal->Record(done, "d0", "d1");
    journal->AnnounceTemporary(doneCopy, done, true);
    std::ofstream(doneCopy) << "d0";
    std::ofstream(done, std::ios::binary | std::ios::trunc) << "d1";  // killed before the cleanup
    journal.release();
  });
  JournalAccess access;
  // Undo puts torn's old bytes back from its copy and notes it, removes both copies, and restores
  // done from its entry, so only done counts as restored.
  std::optional<UndoReport> report = UndoLastRun(Journal(), nullptr, &access);
  ASSERT_TRUE(report);
  EXPECT_FALSE(fs::exists(tornCopy));
  EXPECT_FALSE(fs::exists(doneCopy));
  ASSERT_EQ(access.notes.size(), 1u);
  EXPECT_NE(access.notes[0].find("put back the old content of " + torn.string()), std::string::npos);
  // The torn file got its old bytes back from the copy; the finished one is undone.
  EXPECT_EQ(report->restored, std::vector<fs::path>{done});
  EXPECT_EQ(TempDir::Read(torn), "old bytes of a linked file");
  EXPECT_EQ(TempDir::Read(done), "d0");
}

}  // namespace
