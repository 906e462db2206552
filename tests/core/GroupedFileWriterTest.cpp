/*
 * Tests CGroupedFileWriter, which stages new contents as temporaries beside their targets and
 * replaces the targets only on Commit. Stage takes a target, its bytes and a cookie that names the
 * file in failures, plus an optional error string and the content the target is expected to still
 * hold. Commit returns the failures and empties the group. Destruction without a commit, or
 * Abandon, drops what was staged and removes the temporaries. Hooks see each temporary as it is
 * made and each path flushed, and FlushFirst adds items that must reach disk before any target is
 * replaced.
 */
#include "core/GroupedFileWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/ContentFingerprint.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Each staged file adds one entry beside its target, so the entry count shows whether a temporary
// was left behind.
std::size_t EntryCount(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(GroupedFileWriterTest, NothingIsReplacedBeforeTheCommitAndEverythingAfter) {
  TempDir dir;
  fs::path plain = dir.Write("a.txt", "old a");
  fs::path secret = dir.Write("sub/secret.txt", "old secret");
  ::chmod(secret.c_str(), 0640);
  fs::path real = dir.Write("real.txt", "old real");
  fs::path link = dir.path() / "link.txt";
  // The link is relative. The commit must write through it to real.txt and leave link.txt a link.
  fs::create_symlink("real.txt", link);
  fs::path fresh = dir.path() / "new.txt";

  CGroupedFileWriter group;
  // Each file gets its own cookie, 0 to 3.
  std::uint64_t cookie = 0;
  for (const fs::path& p : {plain, secret, link, fresh}) {
    std::string error;
    ASSERT_TRUE(group.Stage(p, "new " + p.filename().string(), cookie++, &error)) << error;
  }
  EXPECT_EQ(group.Pending(), 4u);
  // Staging alone changes no target and creates no new file.
  EXPECT_EQ(TempDir::Read(plain), "old a");
  EXPECT_EQ(TempDir::Read(secret), "old secret");
  EXPECT_EQ(TempDir::Read(real), "old real");
  EXPECT_FALSE(fs::exists(fresh));

  EXPECT_TRUE(group.Commit().empty());
  EXPECT_EQ(group.Pending(), 0u);
  EXPECT_EQ(TempDir::Read(plain), "new a.txt");
  EXPECT_EQ(TempDir::Read(secret), "new secret.txt");
  // The replaced file still has owner read, owner write and group read, which is 0640.
  EXPECT_EQ(fs::status(secret).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(TempDir::Read(real), "new link.txt");
  EXPECT_EQ(TempDir::Read(fresh), "new new.txt");
  // a.txt, real.txt, link.txt, new.txt, sub: no temporary left.
  EXPECT_EQ(EntryCount(dir.path()), 5u);
  EXPECT_EQ(EntryCount(dir.path() / "sub"), 1u);
}

TEST(GroupedFileWriterTest, AFileThatCannotBeStagedIsReportedAndTheOthersAreWritten) {
  TempDir dir;
  fs::path good = dir.Write("good.txt", "old");
  fs::create_directory(dir.path() / "folder.txt");
  struct Case {
    const char* name;
    fs::path path;
  };
  const Case cases[] = {{"a folder as target", dir.path() / "folder.txt"},
                        {"a missing folder", dir.path() / "missing" / "f.txt"}};
  CGroupedFileWriter group;
  // The good file is staged first, so the test can show that the failed stages after it leave it
  // in the group.
  ASSERT_TRUE(group.Stage(good, "new", 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(group.Stage(c.path, "bytes", 1, &error));
    // The error names the file that could not be staged.
    EXPECT_NE(error.find(c.path.filename().string()), std::string::npos) << error;
  }
  EXPECT_EQ(group.Pending(), 1u);
  EXPECT_TRUE(group.Commit().empty());
  EXPECT_EQ(TempDir::Read(good), "new");
  EXPECT_TRUE(fs::is_directory(dir.path() / "folder.txt"));
  // Only good.txt and folder.txt remain, so a failed stage leaves no temporary.
  EXPECT_EQ(EntryCount(dir.path()), 2u);
}

TEST(GroupedFileWriterTest, AFileThatCannotBeReplacedAtCommitIsReportedByItsCookie) {
  TempDir dir;
  fs::path a = dir.Write("a.txt", "old a");
  fs::path b = dir.Write("b.txt", "old b");
  CGroupedFileWriter group;
  ASSERT_TRUE(group.Stage(a, "new a", 7));
  ASSERT_TRUE(group.Stage(b, "new b", 8));
  // b becomes a non-empty folder after staging: renaming over it must fail.
  fs::remove(b);
  dir.Write("b.txt/inside", "kept");
  // Commit goes on past a failure: a is still replaced, and only b is reported, under cookie 8.
  std::vector<CGroupedFileWriter::Failure> failures = group.Commit();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].cookie, 8u);
  EXPECT_EQ(failures[0].path, b);
  EXPECT_FALSE(failures[0].error.empty());
  EXPECT_EQ(TempDir::Read(a), "new a");
  EXPECT_EQ(TempDir::Read(b / "inside"), "kept");
  // b's temporary is removed as well, even though its replace failed.
  EXPECT_EQ(EntryCount(dir.path()), 2u);
}

TEST(GroupedFileWriterTest, WhatIsNotCommittedLeavesTheOriginalsAndNoTemporaries) {
  TempDir dir;
  fs::path a = dir.Write("a.txt", "old a");
  {
    CGroupedFileWriter group;
    ASSERT_TRUE(group.Stage(a, "new a", 0));
    ASSERT_TRUE(group.Stage(dir.path() / "b.txt", "new b", 1));
    // Three entries: a.txt plus two temporaries, one for a target that exists and one for a target
    // that does not yet exist.
    EXPECT_EQ(EntryCount(dir.path()), 3u);
  }
  // Leaving the scope without a commit replaces nothing and removes both temporaries.
  EXPECT_EQ(TempDir::Read(a), "old a");
  EXPECT_EQ(EntryCount(dir.path()), 1u);

  CGroupedFileWriter group;
  ASSERT_TRUE(group.Stage(a, "new a", 5));
  // Abandon returns the cookies of what it dropped, so the Commit after it has nothing to replace.
  EXPECT_EQ(group.Abandon(), std::vector<std::uint64_t>{5});
  EXPECT_TRUE(group.Commit().empty());
  EXPECT_EQ(TempDir::Read(a), "old a");
  EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST(GroupedFileWriterTest, AGroupIsFullByFilesOrByBytes) {
  TempDir dir;
  // Full becomes true once the staged file count or the staged byte total reaches its limit: two
  // files here, and 9 + 1 = 10 bytes below.
  CGroupedFileWriter byFiles(2, 1000);
  ASSERT_TRUE(byFiles.Stage(dir.path() / "1", "x", 0));
  EXPECT_FALSE(byFiles.Full());
  ASSERT_TRUE(byFiles.Stage(dir.path() / "2", "x", 1));
  EXPECT_TRUE(byFiles.Full());
  byFiles.Commit();
  // Commit empties the group, so it is no longer full.
  EXPECT_FALSE(byFiles.Full());

  CGroupedFileWriter byBytes(100, 10);
  ASSERT_TRUE(byBytes.Stage(dir.path() / "3", "123456789", 0));
  EXPECT_FALSE(byBytes.Full());
  ASSERT_TRUE(byBytes.Stage(dir.path() / "4", "1", 1));
  EXPECT_TRUE(byBytes.Full());
}

// --- former bugs ---

// A file edited between staging and commit was overwritten with content made from its old text.
TEST(GroupedFileWriterTest, AFileChangedSinceItWasReadIsNotReplaced) {
  TempDir dir;
  fs::path kept = dir.Write("kept.txt", "read");
  fs::path edited = dir.Write("edited.txt", "read");
  std::vector<ExpectedContent> expected;
  for (const fs::path& p : {kept, edited}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // Each expectation holds the file's device and inode, its 4-byte length and the fingerprint of
    // the text as read. Commit refuses to replace a target that no longer matches this.
    expected.push_back({FileIdentity{st.st_dev, st.st_ino}, 4, ContentFingerprint("read")});
  }
  CGroupedFileWriter group;
  std::vector<fs::path> told;
  // The hook only collects the temporaries here, showing that both stages made one.
  group.SetTemporaryHook([&](const fs::path& temp, const fs::path&, bool) {
    told.push_back(temp);
    return true;
  });
  ASSERT_TRUE(group.Stage(kept, "new", 1, nullptr, &expected[0]));
  ASSERT_TRUE(group.Stage(edited, "new", 2, nullptr, &expected[1]));
  EXPECT_EQ(told.size(), 2u);
  // The edit comes after staging and before the commit.
  dir.Write("edited.txt", "user's edit");
  std::vector<CGroupedFileWriter::Failure> failures = group.Commit();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].cookie, 2u);
  EXPECT_EQ(failures[0].why, ReplaceFailure::Changed);
  EXPECT_EQ(TempDir::Read(kept), "new");
  EXPECT_EQ(TempDir::Read(edited), "user's edit");
  // The refused temporary is removed too, leaving only the two targets.
  EXPECT_EQ(EntryCount(dir.path()), 2u);
}

// A crash must find each target old or new: every new content (and whatever FlushFirst adds) is
// on disk before the first target is replaced, and each renamed-over folder is flushed after.
// Nothing else is flushed.
TEST(GroupedFileWriterTest, FlushesItsOwnFilesBeforeReplacingAndTheFoldersAfter) {
  TempDir dir;
  const std::vector<fs::path> targets = {dir.Write("a.txt", "old"), dir.Write("sub/b.txt", "old")};
  const fs::path journal = dir.Write("journal/entry", "kept");
  dir.Write("other.txt", "someone else's");

  CGroupedFileWriter group;
  std::vector<fs::path> temporaries;
  group.SetTemporaryHook([&](const fs::path& temp, const fs::path&, bool) {
    temporaries.push_back(temp);
    return true;
  });
  // Items added through FlushFirst are flushed along with the temporaries, before any target is
  // replaced.
  group.FlushFirst([&](CFileFlush& flush) {
    flush.AddFile(journal);
    flush.AddFolder(journal.parent_path());
  });
  std::vector<fs::path> before, after;
  // Each flushed path is sorted into before or after, by whether either target already holds the
  // new text when that path is flushed.
  group.SetFlushObserver([&](const fs::path& p) {
    const bool replaced = TempDir::Read(targets[0]) == "new" || TempDir::Read(targets[1]) == "new";
    (replaced ? after : before).push_back(p);
  });
  for (std::size_t i = 0; i < targets.size(); ++i) ASSERT_TRUE(group.Stage(targets[i], "new", i));
  ASSERT_EQ(temporaries.size(), 2u);
  EXPECT_TRUE(group.Commit().empty());
  EXPECT_EQ(TempDir::Read(targets[1]), "new");

  std::vector<fs::path> first = temporaries;
  first.push_back(journal);
  first.push_back(journal.parent_path());
  std::sort(first.begin(), first.end());
  std::sort(before.begin(), before.end());
  // Before the first replace: both temporaries, the journal file and its folder. other.txt is
  // never flushed.
  EXPECT_EQ(before, first);
  std::sort(after.begin(), after.end());
  // After the replaces: only the two folders whose entries were renamed over.
  EXPECT_EQ(after, (std::vector<fs::path>{dir.path(), dir.path() / "sub"}));
}

// A new content that cannot be flushed (here its temporary is gone) fails its own file only; an
// item FlushFirst added that cannot be flushed fails the whole group, which then replaces nothing.
TEST(GroupedFileWriterTest, AFailedFlushFailsItsFileOrTheWholeGroup) {
  for (bool journalFails : {false, true}) {
    SCOPED_TRACE(journalFails ? "the journal cannot be flushed" : "one content cannot be flushed");
    TempDir dir;
    const fs::path kept = dir.Write("kept.txt", "old");
    const fs::path lost = dir.Write("lost.txt", "old");
    CGroupedFileWriter group;
    fs::path lostTemp;
    group.SetTemporaryHook([&](const fs::path& temp, const fs::path& target, bool) {
      // The temporary of lost.txt is kept so that the test can delete it before the commit.
      if (target.filename() == "lost.txt") lostTemp = temp;
      return true;
    });
    group.FlushFirst([&](CFileFlush& flush) {
      if (journalFails) flush.AddFile(dir.path() / "no-journal");
    });
    ASSERT_TRUE(group.Stage(kept, "new", 1));
    ASSERT_TRUE(group.Stage(lost, "new", 2));
    // With its temporary deleted, lost.txt's flush fails, while kept.txt is still replaced.
    if (!journalFails) fs::remove(lostTemp);
    std::vector<CGroupedFileWriter::Failure> failures = group.Commit();
    // A journal failure fails both files, kept first and lost last; otherwise only lost fails.
    ASSERT_EQ(failures.size(), journalFails ? 2u : 1u);
    EXPECT_EQ(failures.back().cookie, 2u);
    // The error names whichever item could not be flushed.
    EXPECT_NE(failures.back().error.find(journalFails ? "no-journal" : "lost.txt"), std::string::npos)
        << failures.back().error;
    // A journal failure replaces nothing, so kept.txt keeps its old text.
    EXPECT_EQ(TempDir::Read(kept), journalFails ? "old" : "new");
    EXPECT_EQ(TempDir::Read(lost), "old");
    EXPECT_EQ(EntryCount(dir.path()), 2u);  // no temporary left
  }
}

}  // namespace
