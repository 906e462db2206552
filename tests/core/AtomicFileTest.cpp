#include "core/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class AtomicFileTest : public testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qm_atomic_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  size_t EntryCount() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

TEST_F(AtomicFileTest, CreatesANewFileWithTheUmaskApplied) {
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
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  bool ok = WriteFileAtomically(p, "more than four bytes", &error);
  int err = errno;
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, EFBIG);
  EXPECT_NE(error.find("keep.txt"), std::string::npos) << error;
  EXPECT_EQ(Slurp(p), "precious");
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
  EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(AtomicFileTest, ALinkLoopIsAnError) {
  fs::create_symlink("b", dir_ / "a");
  fs::create_symlink("a", dir_ / "b");
  errno = 0;
  EXPECT_FALSE(WriteFileAtomically(dir_ / "a", "x"));
  EXPECT_EQ(errno, ELOOP);
}

}  // namespace
