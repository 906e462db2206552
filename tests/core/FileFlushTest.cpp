/*
 * Tests CFileFlush, which takes paths to flush, an observer told of each path it flushes, and an
 * optional callback per item. Run reports whether every item succeeded, and Error(i) holds the
 * error text of item i. The first test checks that files are told before a folder added ahead of
 * them and that every callback runs. The second checks that an item that cannot be flushed fails
 * alone, with its path in its error, while another item still succeeds.
 */
#include "core/FileFlush.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

TEST(FileFlushTest, FlushesFilesThenFoldersAndTellsEach) {
  TempDir dir;
  // More files than are held open at once, so the flush goes in several rounds.
  std::vector<fs::path> files;
  for (int i = 0; i < 300; ++i) files.push_back(dir.Write("f/" + std::to_string(i), "x"));
  std::vector<fs::path> told;
  CFileFlush flush([&](const fs::path& p) { told.push_back(p); });
  int done = 0;
  flush.AddFolder(dir.path() / "f", [&] { ++done; });
  for (const fs::path& f : files) flush.AddFile(f, [&] { ++done; });
  EXPECT_TRUE(flush.Run());
  // 300 file callbacks plus the folder's one.
  EXPECT_EQ(done, 301);
  ASSERT_EQ(told.size(), 301u);
  // The files are told in the order they were added, even though the folder was added before them.
  EXPECT_EQ(std::vector<fs::path>(told.begin(), told.end() - 1), files);
  EXPECT_EQ(told.back(), dir.path() / "f");  // the folder after its files
  for (std::size_t i = 0; i < flush.Size(); ++i) EXPECT_EQ(flush.Error(i), "");
}

TEST(FileFlushTest, AnItemThatCannotBeFlushedFailsAloneAndIsNamed) {
  TempDir dir;
  const fs::path present = dir.Write("present", "x");
  const fs::path missing = dir.path() / "missing";
  const fs::path link = dir.path() / "link";
  // The link case expects a failure: a symbolic link given as a file is not flushed through to the
  // file it names.
  fs::create_symlink(present, link);
  struct Case {
    const char* name;
    fs::path path;
    bool folder, mayBeGone, fails;
  } cases[] = {
      {"a missing file", missing, false, false, true},
      {"a missing file that may be gone", missing, false, true, false},
      {"a missing folder", missing, true, false, true},
      {"a folder", dir.path(), true, false, false},
      {"a folder that is a file", present, true, false, true},
      {"a link, not the file it names", link, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<fs::path> told;
    CFileFlush flush([&](const fs::path& p) { told.push_back(p); });
    bool itemDone = false;
    const std::size_t item = c.folder ? flush.AddFolder(c.path, [&] { itemDone = true; })
                                      : flush.AddFile(c.path, [&] { itemDone = true; }, c.mayBeGone);
    // A second item that exists in every case shows that one item's failure does not spread to it.
    const std::size_t other = flush.AddFile(present);
    EXPECT_EQ(flush.Run(), !c.fails);
    EXPECT_EQ(flush.Error(other), "");
    if (c.fails) {
      EXPECT_NE(flush.Error(item).find(c.path.string()), std::string::npos) << flush.Error(item);
      EXPECT_FALSE(itemDone);
      // A failing item is never told to the observer and its callback never runs; only the other
      // file is told.
      EXPECT_EQ(told, std::vector<fs::path>{present});
    } else {
      EXPECT_EQ(flush.Error(item), "");
    }
  }
}

}  // namespace
