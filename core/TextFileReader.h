#pragma once
// Reads a whole text file and decodes it: list files and script files are loaded this way.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/FileIdentity.h"
#include "core/TextEncoding.h"

class TextFileReader {
public:
  explicit TextFileReader(std::filesystem::path path) : path_(std::move(path)) {}

  // Reads and decodes the file. Returns 0 on success, leaving text(), encoding() and
  // lastWriteTime() set; -1 when the file cannot be opened (no message); -2 when knownTime is
  // not 0 and equals the file's last-write time (unchanged, nothing read) or when the size cannot
  // be read; -3 when reading fails, after showing "读取[path]文件错误： errno".
  // Times are nanoseconds since the epoch.
  int ReadAll(int64_t knownTime = 0);

  const std::u16string& text() const { return text_; }
  std::u16string TakeText() { return std::move(text_); }
  TextEncoding encoding() const { return encoding_; }
  int64_t lastWriteTime() const { return lastWriteTime_; }
  // Whether the decoded text holds a U+0000 and where the first one is (see CTextDecoder).
  bool containsNul() const { return nulPosition_ != std::u16string::npos; }
  size_t nulPosition() const { return nulPosition_; }

private:
  std::filesystem::path path_;
  std::u16string text_;
  TextEncoding encoding_ = Auto;
  int64_t lastWriteTime_ = 0;
  size_t nulPosition_ = std::u16string::npos;
};

// Reads a whole file into bytes. Returns 0, or the errno of the failure (a directory gives
// EISDIR). For callers that want the bytes without decoding. `identity`, when given, receives
// the identity of the file the bytes were read from (links resolved).
int ReadFileBytes(const std::filesystem::path& path, std::string& bytes,
                  FileIdentity* identity = nullptr);
// Reads an open descriptor (standard input) to its end the same way: a regular file's size is
// reserved at once; a pipe's bytes arrive in the string's own doubling. 0 or an errno.
int ReadDescriptorBytes(int fd, std::string& bytes);
