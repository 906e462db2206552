#include "batch/RunJournal.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Rewrites `file` the way a batch run does: journal first, then the write.
void Rewrite(CRunJournal& journal, const fs::path& file, const std::string& written) {
  std::string original = TempDir::Read(file);
  ASSERT_GE(journal.Record(file, original, written), 0);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << written;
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
    long failed = journal->Record(c, "gamma", "GAMMA");  // the write of c then fails
    ASSERT_GE(failed, 0);
    journal->Drop(failed);
  }
  std::ofstream(b, std::ios::binary | std::ios::trunc) << "BETA edited later";
  fs::remove(gone);

  std::string error;
  std::optional<UndoReport> report = UndoLastRun(Journal(), &error);
  ASSERT_TRUE(report) << error;
  EXPECT_EQ(TempDir::Read(a), "alpha");
  EXPECT_EQ(TempDir::Read(b), "BETA edited later");
  EXPECT_EQ(TempDir::Read(c), "gamma");
  EXPECT_EQ(report->restored, std::vector<fs::path>{a});
  ASSERT_EQ(report->leftAlone.size(), 2u);
  EXPECT_EQ(report->leftAlone[0].first, gone);
  EXPECT_EQ(report->leftAlone[1].first, b);
  EXPECT_EQ(report->leftAlone[1].second, "changed since the run");
  EXPECT_FALSE(UndoLastRun(Journal(), &error));  // the only run is undone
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
  ASSERT_TRUE(UndoLastRun(Journal()));
  EXPECT_EQ(TempDir::Read(a), "v2");
  std::optional<UndoReport> report = UndoLastRun(Journal());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->restored.size(), 2u);
  EXPECT_EQ(TempDir::Read(a), "v0");
}

TEST_F(RunJournalTest, KeepsOnlyRunsThatRewroteAndOnlyTheNewest) {
  fs::path a = dir.Write("a.txt", "0");
  { auto empty = CRunJournal::Begin(Journal()); }
  EXPECT_TRUE(fs::is_empty(Journal()));
  for (int i = 1; i <= kJournalRuns + 3; ++i) {
    auto journal = CRunJournal::Begin(Journal());
    ASSERT_TRUE(journal);
    Rewrite(*journal, a, std::to_string(i));
  }
  int runs = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Journal())) ++runs;
  EXPECT_EQ(runs, kJournalRuns);
  for (int i = 0; i < kJournalRuns; ++i) ASSERT_TRUE(UndoLastRun(Journal()));
  EXPECT_EQ(TempDir::Read(a), "3");  // the first three runs were pruned
}

TEST_F(RunJournalTest, ReportsAnUnusableJournalFolder) {
  fs::path blocker = dir.Write("blocker", "a file where the folder should be");
  std::string error;
  EXPECT_FALSE(CRunJournal::Begin(blocker / "state", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(UndoLastRun(dir.path() / "nothing-here", &error));
}

TEST(ContentFingerprint, DiffersForNearbyContents) {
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
  EXPECT_EQ(DefaultJournalDirectory(), fs::path("/tmp/qm-state/quillmorph"));
  ::setenv("XDG_STATE_HOME", "relative", 1);
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(DefaultJournalDirectory(), fs::path("/home/someone/.local/state/quillmorph"));
  if (saved) ::setenv("XDG_STATE_HOME", keep.c_str(), 1); else ::unsetenv("XDG_STATE_HOME");
  if (savedHome) ::setenv("HOME", keepHome.c_str(), 1); else ::unsetenv("HOME");
}

}  // namespace
