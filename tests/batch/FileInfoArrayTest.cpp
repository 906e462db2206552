/*
 * Tests how CFileInfoArray gathers files under a folder: which names a mask list selects, the
 * order of results, and how folder links, special files, temporaries, an abort flag and unreadable
 * folders are handled. Each fixture test starts from the same small tree, and Relative turns
 * results into root-relative strings so whole ordered lists can be compared. MatchFileMask is
 * checked separately on pairs of mask and name.
 */
#include "batch/FileInfoArray.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Keeps the array's order, so comparisons check order as well as membership.
std::vector<std::string> Relative(const CFileInfoArray& files, const fs::path& root) {
  std::vector<std::string> out;
  for (const CFileInfo& f : files) out.push_back(f.path.lexically_relative(root).string());
  return out;
}

class FileInfoArrayTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir.Write("a/y.txt", "y");
    dir.Write("a/b/x.txt", "x");
    dir.Write("a/b/page.htm", "h");
    dir.Write("a/c/z.txt", "z");
    dir.Write("a/notes.md", "m");
    // ab.txt lies beside folder a, so it must never appear in a walk of a.
    dir.Write("ab.txt", "sibling whose name begins like the folder");
  }
  TempDir dir;
};

TEST_F(FileInfoArrayTest, CollectsSubfoldersFirstInNameOrder) {
  struct Case {
    int line;
    std::string masks;
    bool recurse;
    std::vector<std::string> expected;
  };
  // Each mask runs its own full walk in turn, so the *.htm result follows every *.txt one, and
  // y.txt, matching both *.txt and *.t?t, is listed twice; empty or blank masks select nothing.
  const Case cases[] = {
      {__LINE__, "*.txt", true, {"a/b/x.txt", "a/c/z.txt", "a/y.txt"}},
      {__LINE__, "*.txt", false, {"a/y.txt"}},
      {__LINE__, "*.txt; *.htm", true, {"a/b/x.txt", "a/c/z.txt", "a/y.txt", "a/b/page.htm"}},
      {__LINE__, "*.txt;;", false, {"a/y.txt"}},
      {__LINE__, "*.txt;*.t?t", false, {"a/y.txt", "a/y.txt"}},
      {__LINE__, "*.*", false, {"a/notes.md", "a/y.txt"}},
      {__LINE__, " ; ", true, {}},
      {__LINE__, "", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CFileInfoArray files;
    // The returned count includes duplicates.
    int added = files.AddDirMasks(dir.path() / "a", c.masks, c.recurse);
    EXPECT_EQ(added, static_cast<int>(c.expected.size()));
    EXPECT_EQ(Relative(files, dir.path()), c.expected);
  }
}

TEST_F(FileInfoArrayTest, AddsDirectoriesCountsAndStopsOnAbort) {
  CFileInfoArray files;
  std::atomic<int> counter{0};
  // Mask * with directories included gives 7 entries, the folders b and c plus 5 files, and each
  // folder comes before its own contents.
  EXPECT_EQ(files.AddDir(dir.path() / "a", "*", true, true, &counter), 7);
  EXPECT_EQ(counter.load(), 5);  // directories are added but not counted
  EXPECT_TRUE(files[0].isDirectory);
  EXPECT_EQ(Relative(files, dir.path()).front(), "a/b");

  std::atomic<bool> abort{true};
  CFileInfoArray none;
  // The abort flag is set before the walk starts, so y.txt, a top-level file reached only after
  // both subfolders, must never be collected.
  none.AddDir(dir.path() / "a", "*", true, false, nullptr, &abort);
  EXPECT_LE(none.size(), 1u);  // at most the entries of the first subfolder met before the check
  EXPECT_TRUE(std::none_of(none.begin(), none.end(),
                           [](const CFileInfo& f) { return f.path.filename() == "y.txt"; }));
}

TEST_F(FileInfoArrayTest, NeverFollowsFolderLinksAndSkipsSpecialFiles) {
  // loop leads back to a, so following it would never end; linkdir would list b's files a second
  // time.
  fs::create_directory_symlink(dir.path() / "a", dir.path() / "a/c/loop");
  fs::create_directory_symlink(dir.path() / "a/b", dir.path() / "a/linkdir");
  fs::create_symlink(dir.path() / "a/y.txt", dir.path() / "a/link.txt");
  fs::create_symlink(dir.path() / "missing", dir.path() / "a/dangling.txt");
  ASSERT_EQ(::mkfifo((dir.path() / "a/pipe.txt").c_str(), 0600), 0);
  CFileInfoArray files;
  // A link to a file is kept like a file, while the dangling link and the fifo are left out.
  files.AddDir(dir.path() / "a", "*.txt", true);
  EXPECT_EQ(Relative(files, dir.path()),
            (std::vector<std::string>{"a/b/x.txt", "a/c/z.txt", "a/link.txt", "a/y.txt"}));
}

TEST_F(FileInfoArrayTest, MissingOrFileArgumentContributesNothing) {
  CFileInfoArray files;
  // Neither a missing path nor a path to a file is an error; both just add 0 entries.
  EXPECT_EQ(files.AddDir(dir.path() / "nope", "*", true), 0);
  EXPECT_EQ(files.AddDir(dir.path() / "ab.txt", "*", true), 0);
  EXPECT_TRUE(files.empty());
}

TEST(MatchFileMask, WildcardsMatchWholeNames) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  // Matching is case-sensitive over the whole name; brackets and backslashes are plain characters,
  // *.* accepts a name without a dot, * accepts a leading dot, and an empty mask matches nothing.
  const Case cases[] = {
      {"*.txt", "a.txt", true},    {"*.txt", "a.txt.bak", false}, {"*.txt", "a.TXT", false},
      {"?.txt", "ab.txt", false},  {"*.*", "Makefile", true},      {"*", ".hidden", true},
      {"[ab].txt", "[ab].txt", true}, {"[ab].txt", "a.txt", false},
      {"a*b*c", "aXbYbZc", true}, {"a*b*c", "aXbYc.d", false}, {"**", "", true}, {"a\\b", "a\\b", true},  {"", "a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " " + c.name);
    EXPECT_EQ(MatchFileMask(c.mask, c.name), c.match);
  }
}

// --- former bugs ---

// Temporaries left by a killed run were collected and rewritten as ordinary files.
TEST_F(FileInfoArrayTest, NeverCollectsTemporaryFiles) {
  // Only the name shaped like a run's temporary is skipped; the plain hidden file still matches *.
  dir.Write("a/.y.txt.de6zadk1.qmtmp", "a killed run's");
  dir.Write("a/.hidden.txt", "the user's own hidden file");
  CFileInfoArray files;
  files.AddDir(dir.path() / "a", "*", false);
  EXPECT_EQ(Relative(files, dir.path()), (std::vector<std::string>{"a/.hidden.txt", "a/notes.md", "a/y.txt"}));
}

// Unreadable folders were skipped without a trace, so the run reported success.
TEST_F(FileInfoArrayTest, RemembersFoldersItCannotRead) {
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir.path() / "a/b").c_str(), 0);
  auto collect = [&] {
    CFileInfoArray files;
    files.AddDirMasks(dir.path() / "a", "*.txt;*.htm", true);
    return files;
  };
  // Folder permissions do not stop root, so under root a forked child drops to another user and
  // reports through its exit code: 2 if it cannot switch, 1 if any check fails.
  if (::geteuid() != 0) {
    CFileInfoArray files = collect();
    ASSERT_EQ(files.UnreadableFolders().size(), 1u);
    EXPECT_EQ(files.UnreadableFolders()[0].first, dir.path() / "a/b");
    EXPECT_EQ(files.UnreadableFolders()[0].second, EACCES);
    // page.htm and x.txt both live in a/b, so neither is collected.
    EXPECT_EQ(Relative(files, dir.path()), (std::vector<std::string>{"a/c/z.txt", "a/y.txt"}));
  } else {
    // Folder permissions do not bind the superuser: look as another user.
    pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      CFileInfoArray files = collect();
      const bool ok = files.UnreadableFolders().size() == 1 &&
                      files.UnreadableFolders()[0].first == dir.path() / "a/b" &&
                      files.UnreadableFolders()[0].second == EACCES &&
                      Relative(files, dir.path()) == std::vector<std::string>{"a/c/z.txt", "a/y.txt"};
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  ::chmod((dir.path() / "a/b").c_str(), 0755);
}

}  // namespace
