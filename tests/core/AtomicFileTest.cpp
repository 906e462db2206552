/*
 * Checks WriteFileAtomically and its two-step form, StageFileReplacement followed by
 * CommitStagedFile, inside a folder made for each test process. The tests cover the written
 * content and permission bits, writing through symbolic links, and the temporary names that are
 * announced and recognised by IsTemporaryName. They also check that a failure leaves the old file
 * whole and no extra entries. Hard links and a file of another owner must be written in place, and
 * extended attributes must be kept. A commit is refused once the file no longer matches the
 * ExpectedContent taken when it was read. EntryCount is how each test finds leftover temporaries.
 */
#include "core/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/ContentFingerprint.h"
#include "core/TextFileReader.h"
#include "core/Utf.h"
#include "tests/support/FileSizeLimit.h"

namespace fs = std::filesystem;

namespace {

// Reads the file as raw bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class AtomicFileTest : public testing::Test {
protected:
  void SetUp() override {
    // The process id in the name keeps test processes from sharing a folder; TearDown removes it
    // with everything inside.
    dir_ = fs::temp_directory_path() / ("qm_atomic_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Counts only direct entries, so a subfolder counts as one and a symbolic link counts as itself.
  size_t EntryCount() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

TEST_F(AtomicFileTest, CreatesANewFileWithTheUmaskApplied) {
  // The old mask is restored after the write. The expected mode 0644 is 0666 with the 022 bits
  // cleared.
  mode_t mask = ::umask(022);
  fs::path p = dir_ / "new.txt";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(p, "hello", &error)) << error;
  ::umask(mask);
  EXPECT_EQ(Slurp(p), "hello");
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(AtomicFileTest, ReplacesContentAndKeepsPermissions) {
  fs::path p = dir_ / "old.txt";
  std::ofstream(p) << "a much longer old content";
  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  // The new content is shorter than the old and holds a NUL, built with an explicit length of 9.
  // The check therefore covers both truncation and bytes past the NUL.
  ASSERT_TRUE(WriteFileAtomically(p, std::string("new\0bytes", 9)));
  EXPECT_EQ(Slurp(p), std::string("new\0bytes", 9));
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(AtomicFileTest, WritesThroughASymbolicLink) {
  fs::create_directories(dir_ / "real");
  fs::path target = dir_ / "real" / "doc.txt";
  std::ofstream(target) << "old";
  fs::path link = dir_ / "link.txt";
  // The link target is relative, so it resolves from the link's folder to dir_/real/doc.txt.
  // Afterwards the link must still be a link, and only its target's content changes.
  fs::create_symlink("real/doc.txt", link);
  ASSERT_TRUE(WriteFileAtomically(link, "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Slurp(target), "new");
  // A dangling link gets its target created.
  fs::path dangling = dir_ / "dangling.txt";
  fs::create_symlink("real/fresh.txt", dangling);
  ASSERT_TRUE(WriteFileAtomically(dangling, "fresh"));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(Slurp(dir_ / "real" / "fresh.txt"), "fresh");
}

TEST_F(AtomicFileTest, FailureLeavesTheOldFileWholeAndNoLeftovers) {
  fs::path p = dir_ / "keep.txt";
  std::ofstream(p) << "precious";
  // A file size limit makes the write itself fail, even for root.
  std::string error;
  // errno is saved inside the block, right after the call and before the limit is lifted, so that
  // later calls cannot overwrite it before it is checked.
  bool ok;
  int err;
  {
    FileSizeLimit limit(4);
    ASSERT_TRUE(limit.ok());
    ok = WriteFileAtomically(p, "more than four bytes", &error);
    err = errno;
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, EFBIG);
  // The error text must name the file that was being written.
  EXPECT_NE(error.find("keep.txt"), std::string::npos) << error;
  EXPECT_EQ(Slurp(p), "precious");
  // Only the original file remains, so no temporary was left behind.
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(AtomicFileTest, RefusesWhatIsNoFile) {
  struct Case {
    const char* name;
    fs::path path;
  } cases[] = {
      {"missing folder", dir_ / "no" / "such.txt"},
      {"a folder", dir_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(c.path, "x", &error));
    EXPECT_FALSE(error.empty());
  }
  // No entry may have been created in the folder by either failed attempt.
  EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(AtomicFileTest, TellsEveryTemporaryNameBeforeCreatingIt) {
  fs::path p = dir_ / "told.txt";
  std::ofstream(p) << "old";
  std::vector<fs::path> told;
  ReplaceOptions options;
  // Each announcement must come before the temporary exists. It must name the real target, must
  // not be a backup, and must carry a name IsTemporaryName accepts.
  options.announce = [&](const fs::path& temp, const fs::path& target, bool backup) {
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(target, p);
    EXPECT_FALSE(backup);
    EXPECT_TRUE(IsTemporaryName(temp.filename().string())) << temp;
    told.push_back(temp);
    return true;
  };
  ASSERT_TRUE(WriteFileAtomically(p, "new", nullptr, options));
  EXPECT_EQ(told.size(), 1u);

  // A refused announcement leaves the file alone.
  options.announce = [](const fs::path&, const fs::path&, bool) { return false; };
  ReplaceFailure why = ReplaceFailure::None;
  EXPECT_FALSE(WriteFileAtomically(p, "newer", nullptr, options, &why));
  EXPECT_EQ(why, ReplaceFailure::Failed);
  EXPECT_EQ(Slurp(p), "new");
  EXPECT_EQ(EntryCount(), 1u);
}

// Each case changes one part of an accepted name: the leading dot, the eight random characters in
// lower case or digits, the dot separators, or the ".qmtmp" ending with nothing after it.
TEST(IsTemporaryName, KnowsOnlyTheNamesOfTheWriters) {
  struct Case {
    const char* name;
    bool temporary;
  } cases[] = {
      {".a.txt.de6zadk1.qmtmp", true},
      {"..ab12cd34.qmtmp", true},
      {"a.txt.de6zadk1.qmtmp", false},   // not hidden
      {".a.txt.de6zadk.qmtmp", false},   // seven random characters
      {".a.txt.DE6ZADK1.qmtmp", false},  // capitals are never made
      {".a.txt-de6zadk1.qmtmp", false},
      {".a.txt.de6zadk1.qmtmp~", false},
      {".a.txt.de6zadkw", false},
      {".qmtmp", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTemporaryName(c.name), c.temporary) << c.name;
}

TEST_F(AtomicFileTest, ALinkLoopIsAnError) {
  fs::create_symlink("b", dir_ / "a");
  fs::create_symlink("a", dir_ / "b");
  // errno is cleared first so that a stale ELOOP cannot make the check pass.
  errno = 0;
  EXPECT_FALSE(WriteFileAtomically(dir_ / "a", "x"));
  EXPECT_EQ(errno, ELOOP);
}

// --- former bugs ---

// Saving a file with two names gave it a new inode: the other name kept the old text.
TEST_F(AtomicFileTest, KeepsHardLinksByWritingInPlace) {
  // a and b are two names of one inode. The write goes through b, and the checks then read through
  // a.
  fs::path a = dir_ / "a.txt";
  fs::path b = dir_ / "b.txt";
  std::ofstream(a) << "old content, longer than the new";
  fs::create_hard_link(a, b);
  ASSERT_EQ(::chmod(a.c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(::stat(a.c_str(), &before), 0);
  std::vector<bool> backups;
  ReplaceOptions options;
  options.announce = [&](const fs::path&, const fs::path&, bool backup) {
    backups.push_back(backup);
    return true;
  };
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(b, "new", &error, options)) << error;
  struct stat after {};
  ASSERT_EQ(::stat(a.c_str(), &after), 0);
  // Same inode, still two links and the same mode bits, so the content was written into the
  // existing file rather than into a new one.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  EXPECT_EQ(Slurp(a), "new");
  EXPECT_EQ(Slurp(b), "new");
  // The new content was staged, and the old one copied aside before the in-place write.
  EXPECT_EQ(backups, (std::vector<bool>{false, true}));
  // Only a and b remain, so neither the temporary nor the backup copy was left behind.
  EXPECT_EQ(EntryCount(), 2u);
}

// Names of 246 to 255 bytes could not be written: the temporary's name was longer than that.
TEST_F(AtomicFileTest, WritesFilesWhoseNamesAreAsLongAsTheSystemAllows) {
  const std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac";  // two three-byte characters
  // Names of 255 and 246 bytes. The third is 230 + 3 × 6 + 1 = 249 bytes, counting the six bytes
  // the comment above gives each repeat, so shortening the temporary's name has to pass over
  // multibyte characters.
  for (std::string name : {std::string(255, 'n'), std::string(246, 'n'),
                           std::string(230, 'n') + japanese + japanese + japanese + "n"}) {
    SCOPED_TRACE(name.size());
    fs::path p = dir_ / name;
    std::ofstream(p) << "old";
    std::vector<fs::path> told;
    ReplaceOptions options;
    options.announce = [&](const fs::path& temp, const fs::path&, bool) {
      told.push_back(temp);
      return true;
    };
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(p, "new", &error, options)) << error;
    EXPECT_EQ(Slurp(p), "new");
    ASSERT_EQ(told.size(), 1u);
    const std::string temp = told[0].filename().string();
    // The temporary's name must stay within 255 bytes and still be recognised as a temporary.
    EXPECT_LE(temp.size(), 255u);
    EXPECT_TRUE(IsTemporaryName(temp));
    // Cut between characters, never inside one.
    EXPECT_EQ(Utf8ToUtf16(temp).find(u'\uFFFD'), std::u16string::npos);
    EXPECT_EQ(EntryCount(), 1u);
    // Removed so that EntryCount for the next name counts only that name's file.
    fs::remove(p);
  }
}

// A read-only file was replaced by the rename, as the folder allowed it.
TEST_F(AtomicFileTest, LeavesAFileWithoutWritePermissionAlone) {
  fs::path p = dir_ / "readonly.txt";
  std::ofstream(p) << "keep";
  ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
  // A read-only file is reported as not replaceable before any write is tried.
  EXPECT_FALSE(MayReplaceFile(p));
  std::string error;
  ReplaceFailure why = ReplaceFailure::None;
  EXPECT_FALSE(WriteFileAtomically(p, "changed", &error, {}, &why));
  EXPECT_EQ(why, ReplaceFailure::ReadOnly);
  EXPECT_NE(error.find("no permission"), std::string::npos) << error;
  EXPECT_EQ(Slurp(p), "keep");
  EXPECT_EQ(EntryCount(), 1u);
  // A path with no file behind it yet is reported as replaceable.
  EXPECT_TRUE(MayReplaceFile(dir_ / "new-file.txt"));
}

// A file owned by someone else became the writer's own after a save.
TEST_F(AtomicFileTest, AFileWhoseOwnerANewFileCannotTakeIsWrittenInPlace) {
  // Only the superuser can make a child that runs as another user.
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to make a file of another user";
  fs::path p = dir_ / "shared.txt";
  std::ofstream(p) << "root's text";
  // The file and the folder are opened to everyone, so that user 65534 may both write the file and
  // create entries in the folder.
  ASSERT_EQ(::chmod(p.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  // The writer is another user, who may write the file but cannot give a new one root's name.
  pid_t child = ::fork();
  if (child == 0) {
    // The group is set before the user, because once the user id is no longer root, setgid would
    // be refused. Exit code 2 marks a failed drop, 1 a failed write and 0 success; _exit skips the
    // parent's cleanup and test machinery in the child.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(WriteFileAtomically(p, "written by nobody") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  // Owner, group and mode are unchanged while the content is new, so the child wrote into the
  // existing file.
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, 0u);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
  EXPECT_EQ(Slurp(p), "written by nobody");
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(AtomicFileTest, KeepsExtendedAttributes) {
  fs::path p = dir_ / "tagged.txt";
  std::ofstream(p) << "old";
  if (::setxattr(p.c_str(), "user.quillmorph.test", "tag", 3, 0) != 0)
    GTEST_SKIP() << "the temporary folder's file system has no user attributes";
  ASSERT_TRUE(WriteFileAtomically(p, "new"));
  // The zeroed buffer ends the 3-byte value with a NUL, so STREQ can compare it.
  char value[8] = {};
  EXPECT_EQ(::getxattr(p.c_str(), "user.quillmorph.test", value, sizeof value), 3);
  EXPECT_STREQ(value, "tag");
}

// A file edited (or replaced, or deleted) after it was read was overwritten with what was made
// from its old content.
TEST_F(AtomicFileTest, ReplacesOnlyWhatIsStillTheContentThatWasRead) {
  // Each case reads the file, records its identity, size and fingerprint, and stages "NEW". It
  // then changes the file behind the writer's back and expects the commit to be refused with
  // Changed, leaving whatever the change made. "replaced by a rename" keeps the same bytes and
  // differs only in identity. "same size" overwrites the first byte, so only the content differs.
  struct Case {
    const char* name;
    void (*change)(const fs::path&);
    bool linked;
  } cases[] = {
      {"edited", [](const fs::path& p) { std::ofstream(p, std::ios::app) << " edit"; }, false},
      {"edited in place, same size", [](const fs::path& p) {
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f << "X";
       }, false},
      {"replaced by a rename", [](const fs::path& p) {
         std::ofstream(p.string() + ".new") << "read text";
         fs::rename(p.string() + ".new", p);
       }, false},
      {"deleted", [](const fs::path& p) { fs::remove(p); }, false},
      {"edited, with a second link", [](const fs::path& p) { std::ofstream(p, std::ios::app) << " edit"; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path p = dir_ / "read.txt";
    std::ofstream(p) << "read text";
    if (c.linked) fs::create_hard_link(p, dir_ / "link.txt");
    std::string bytes;
    FileIdentity identity;
    ASSERT_EQ(ReadFileBytes(p, bytes, &identity), 0);
    ExpectedContent expected{identity, bytes.size(), ContentFingerprint(bytes)};
    StagedFile staged;
    ASSERT_TRUE(StageFileReplacement(p, "NEW", staged, nullptr, {&expected, {}}));
    c.change(p);
    // "(gone)" marks a deleted file, so that the state before and after the commit can be compared
    // in the same way.
    const std::string changed = fs::exists(p) ? Slurp(p) : "(gone)";
    ReplaceFailure why = ReplaceFailure::None;
    EXPECT_FALSE(CommitStagedFile(staged, {&expected, {}}, nullptr, &why));
    EXPECT_EQ(why, ReplaceFailure::Changed);
    EXPECT_EQ(fs::exists(p) ? Slurp(p) : "(gone)", changed);
    // Only the file, if it still exists, and the second link may remain; the staged temporary must
    // be gone after the refusal.
    EXPECT_EQ(EntryCount(), (fs::exists(p) ? 1u : 0u) + (c.linked ? 1u : 0u));
    // Both names are removed before the next case; fs::remove does nothing on a missing path.
    fs::remove(p);
    fs::remove(dir_ / "link.txt");
  }
  // Unchanged, it is replaced.
  fs::path p = dir_ / "read.txt";
  std::ofstream(p) << "read text";
  std::string bytes;
  FileIdentity identity;
  ASSERT_EQ(ReadFileBytes(p, bytes, &identity), 0);
  ExpectedContent expected{identity, bytes.size(), ContentFingerprint(bytes)};
  // With the file unchanged since the read, the same expectation lets WriteFileAtomically replace
  // it.
  EXPECT_TRUE(WriteFileAtomically(p, "NEW", nullptr, {&expected, {}}));
  EXPECT_EQ(Slurp(p), "NEW");
}

}  // namespace
