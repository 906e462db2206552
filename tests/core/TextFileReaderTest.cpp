/*
 * Tests TextFileReader and ReadDescriptorBytes against real files, a pipe and folders. ReadAll
 * returns 0 after reading and decoding a file. It returns -2 when the file is no newer than the
 * time given, -1 for a missing path or a folder, and -3 when a read fails after the open; only
 * that last case sends a message through the sink. The fixture gives each process its own
 * temporary folder and removes it after each test.
 */
#include "core/TextFileReader.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/MessageSink.h"

namespace fs = std::filesystem;

namespace {

class TextFileReaderTest : public testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() / ("qm_reader_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    // Binary mode, so the bytes reach the file unchanged.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir_;
};

TEST_F(TextFileReaderTest, ReadsAndDecodesAWholeFile) {
  RecordingMessageSink sink;
  TextFileReader reader(Write("list.txt", "\xEF\xBB\xBF\xE6\x97\xA5\tday\n"));
  ASSERT_EQ(reader.ReadAll(), 0);
  EXPECT_EQ(reader.text(), u"\u65E5\tday\n");
  EXPECT_EQ(reader.encoding(), Utf8Bom);
  EXPECT_NE(reader.lastWriteTime(), 0);
  EXPECT_FALSE(reader.containsNul());
  EXPECT_TRUE(sink.entries.empty());
}

TEST_F(TextFileReaderTest, UnchangedFileIsNotReadAgain) {
  fs::path p = Write("a.txt", "one");
  TextFileReader first(p);
  ASSERT_EQ(first.ReadAll(), 0);
  TextFileReader second(p);
  // The same time as the file's last write counts as unchanged, gives -2 and leaves the text
  // empty; one unit later, the file is read.
  EXPECT_EQ(second.ReadAll(first.lastWriteTime()), -2);
  EXPECT_TRUE(second.text().empty());
  EXPECT_EQ(second.ReadAll(first.lastWriteTime() + 1), 0);
  EXPECT_EQ(second.text(), u"one");
}

TEST_F(TextFileReaderTest, FailuresGiveTheirCodes) {
  RecordingMessageSink sink;
  EXPECT_EQ(TextFileReader(dir_ / "missing.txt").ReadAll(), -1);
  EXPECT_EQ(TextFileReader(dir_).ReadAll(), -1);
  EXPECT_TRUE(sink.entries.empty());
  // Reading /proc/self/mem at offset 0 fails with EIO after a successful open.
  TextFileReader unreadable("/proc/self/mem");
  EXPECT_EQ(unreadable.ReadAll(), -3);
  ASSERT_EQ(sink.entries.size(), 1u);
  // The message carries the path and the errno value, here 5 (EIO).
  EXPECT_EQ(sink.entries[0].text, u"读取[/proc/self/mem]文件错误： 5\n");
  EXPECT_EQ(sink.entries[0].icon, MessageIcon::Information);
}

TEST_F(TextFileReaderTest, ReportsANulInTheText) {
  TextFileReader reader(Write("nul.txt", std::string("ab\0c", 4)));
  ASSERT_EQ(reader.ReadAll(), 0);
  EXPECT_TRUE(reader.containsNul());
  EXPECT_EQ(reader.nulPosition(), 2u);
  EXPECT_EQ(reader.text().size(), 4u);
}

// Standard input may be a file already read from, a pipe larger than its buffer, or a folder.
TEST(ReadDescriptorBytesTest, ReadsWhatIsLeftOfAFileOrAPipe) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("qm_rdb_" + std::to_string(::getpid()));
  std::string content(300'000, 'a');
  // A digit every seventh byte makes a chunk read twice or out of order change the bytes; the
  // content is large enough to overflow a pipe buffer.
  for (std::size_t i = 0; i < content.size(); i += 7) content[i] = static_cast<char>('0' + i % 10);
  std::ofstream(file, std::ios::binary) << content;
  {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char skipped[1000];
    // The first 1000 bytes are consumed so the check shows reading starts at the current offset.
    ASSERT_EQ(::read(fd, skipped, sizeof skipped), 1000);
    // The earlier contents must be replaced, not appended to.
    std::string bytes = "stale";
    EXPECT_EQ(ReadDescriptorBytes(fd, bytes), 0);
    EXPECT_EQ(bytes, content.substr(1000));
    ::close(fd);
  }
  {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The writer runs on its own thread because a write larger than the pipe buffer blocks until
    // the reader drains it.
    std::thread writer([&] {
      for (std::size_t done = 0; done < content.size();) {
        const ssize_t w = ::write(pipeFds[1], content.data() + done, content.size() - done);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
      }
      ::close(pipeFds[1]);
    });
    std::string bytes;
    EXPECT_EQ(ReadDescriptorBytes(pipeFds[0], bytes), 0);
    writer.join();
    ::close(pipeFds[0]);
    EXPECT_EQ(bytes, content);
  }
  {
    const int fd = ::open(std::filesystem::temp_directory_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string bytes;
    // For a folder the errno value itself comes back, not a ReadAll-style code.
    EXPECT_EQ(ReadDescriptorBytes(fd, bytes), EISDIR);
    ::close(fd);
  }
  std::filesystem::remove(file);
}

}  // namespace
