/*
 * Checks the block readers against CTextDecoder run on the whole bytes. ReadUtf8InBlocks,
 * ReadCodePageInBlocks, ReadRegularFileInBlocks and StreamRegularFileBlocks read a file descriptor
 * a block at a time. Each must give the same encoding, NUL position and UTF-16 text as the
 * decoder, or else answer NotForMe or Stopped with the file offset back where it was. Block sizes
 * from one byte upward cut characters and byte pairs at every place. MustTake states which inputs
 * a reader may not decline.
 */
#include "core/BlockTextReader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/TextDecoder.h"
#include "core/TextRoundTrip.h"

namespace {

using namespace std::string_literals;

// A temporary file holding bytes, open for reading at its start.
class BytesFile {
public:
  // Writes the bytes, flushes and rewinds, so that reads through fd() start at the first byte. The
  // FILE is owned here and closed once in the destructor, which is why copying is deleted.
  explicit BytesFile(const std::string& bytes) : file_(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::fflush(file_);
    std::rewind(file_);
  }
  ~BytesFile() { std::fclose(file_); }
  BytesFile(const BytesFile&) = delete;
  BytesFile& operator=(const BytesFile&) = delete;
  int fd() const { return ::fileno(file_); }

private:
  std::FILE* file_;
};

// Whether the block reader must take these bytes: well-formed UTF-8 the decoder reads as it
// stands. It may take more (lenient UTF-8) unless asked for well-formed text only.
bool MustTake(const std::string& bytes, bool forcedUtf8) {
  // Fewer than two bytes, or bytes that are not well-formed UTF-8, need not be taken.
  if (bytes.size() < 2 || !IsWellFormedUtf8(bytes)) return false;
  // When UTF-8 is forced, any well-formed input of two or more bytes must be taken.
  if (forcedUtf8) return true;
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
  // Otherwise two inputs need not be taken: one starting with the three mark bytes, and one made
  // only of bytes below 0x80 that holds an ESC byte.
  return !bytes.starts_with("\xEF\xBB\xBF") && !(ascii && bytes.find('\x1B') != std::string::npos);
}

void ExpectAsTheDecoder(const std::string& bytes, bool forcedUtf8, std::size_t block) {
  // Runs once without and once with the well-formed-only flag. A fresh file is opened on each pass
  // because the reader moves the offset.
  for (bool wellFormed : {false, true}) {
    BytesFile file(bytes);
    BlockReadText read;
    int error = 0;
    const BlockRead how = ReadUtf8InBlocks(file.fd(), bytes.size(), read, &error, forcedUtf8, wellFormed, block);
    // A reader may decline, but it must never fail on bytes a temporary file holds.
    ASSERT_NE(how, BlockRead::Failed) << error;
    if (MustTake(bytes, forcedUtf8)) {
      EXPECT_EQ(how, BlockRead::Done);
    }
    if (how != BlockRead::Done) continue;
    // With the well-formed-only flag, Done is allowed only on well-formed bytes.
    if (wellFormed) {
      EXPECT_TRUE(IsWellFormedUtf8(bytes));
    }
    CTextDecoder decoder(kLanguageJapanese);
    // Forcing UTF-8 on the decoder makes it the same reference the reader was asked to match.
    if (forcedUtf8) decoder.ChooseEncoding(Utf8);
    decoder.Decode(bytes);
    EXPECT_EQ(read.encoding, decoder.encoding());
    EXPECT_EQ(read.nulPosition, decoder.nulPosition());
    EXPECT_TRUE(read.text == decoder.text());
  }
}

TEST(BlockTextReader, ReadsWhatTheDecoderReadsAsItStands) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"ASCII", "plain text\r\n"},
      {"UTF-8", "\xE5\x90\xBE\xE8\xBC\xA9 \xF0\x9F\x98\x80 abc"},
      {"with a mark", "\xEF\xBB\xBF\xE5\x90\xBE\xE8\xBC\xA9"},
      {"ASCII with a JIS escape", "a\x1B$B$\"\x1B(Bb"},
      {"UTF-8 with an escape", "\x1B$B \xE7\x8C\xAB"},
      {"a NUL", "ab\0cd\xE7\x8C\xAB\0"s},
      {"Shift-JIS", "\x94\x4C abc"},
      {"lenient but not well-formed", "\xC0\xAF\xE7\x8C\xAB"},
      {"an encoded surrogate", "\xED\xA0\x80\xE7\x8C\xAB"},
      {"one byte", "a"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool forced : {false, true})
      for (std::size_t block : {1, 2, 3, 7, 1 << 20}) ExpectAsTheDecoder(c.bytes, forced, block);
  }
}

TEST(BlockTextReader, AgreesWithTheDecoderOnRandomBytes) {
  const std::vector<std::string> pieces = {"a", "\n", "\xE7\x8C\xAB", "\xE3\x81\x82", "\xC3\xA9",
                                           "\xF0\x9F\x98\x80", std::string(1, '\0'), "\x1B",
                                           "\xEF\xBB\xBF", "\x93", "\xE3\x81"};
  std::mt19937 rng(20261217);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int count = static_cast<int>(rng() % 40);
    // When rng() % 12 is below 8, about two draws in three, one of the six ordinary pieces
    // (indices 0 to 5) is used. Otherwise one of indices 6 to 10 is used: a NUL, an ESC, the mark
    // bytes, or a lone or cut-short sequence.
    for (int k = 0; k < count; ++k) bytes += pieces[rng() % 12 < 8 ? rng() % 6 : 6 + rng() % 5];
    for (std::size_t block : {1, 3, 5, 64}) {
      SCOPED_TRACE(testing::PrintToString(bytes) + " block " + std::to_string(block));
      ExpectAsTheDecoder(bytes, false, block);
    }
  }
}

// With the code page chosen, every cut of the blocks gives the decoder's text of the whole file.
TEST(BlockTextReader, ACodePageChosenByTheUserIsReadInBlocks) {
  // The pieces put single bytes, NULs and line feeds next to byte pairs, so that blocks cut
  // between and inside pairs.
  const std::vector<std::string> sjis = {"a", "\n", "\x93\xFA", "\x96\x7B", "\xB1", "\x81\x40", "\x81",
                                         "\x0A\x81", "\xFF", std::string(1, '\0'), "\x81\x0A", " "};
  const std::vector<std::string> euc = {"a", "\n", "\xC6\xFC", "\xCB\xDC", "\x8E\xB1", "\x8F\xA2\xF1",
                                        "\xA1", "\xA1\x41", std::string(1, '\0'), "\xAD\xA1", " "};
  std::mt19937 rng(1217);
  for (TextEncoding encoding : {Ansi, Euc}) {
    const std::vector<std::string>& pieces = encoding == Ansi ? sjis : euc;
    for (int round = 0; round < 200; ++round) {
      std::string bytes;
      const int count = static_cast<int>(rng() % 40);
      for (int k = 0; k < count; ++k) bytes += pieces[rng() % pieces.size()];
      // The whole text is decoded once with the chosen code page; every block size is compared
      // with that single result.
      CTextDecoder decoder(kLanguageJapanese);
      decoder.ChooseEncoding(encoding);
      decoder.Decode(bytes);
      for (std::size_t block : {1, 2, 5, 64}) {
        SCOPED_TRACE(testing::PrintToString(bytes) + " block " + std::to_string(block));
        BytesFile file(bytes);
        BlockReadText read;
        const BlockRead how = ReadCodePageInBlocks(file.fd(), encoding, bytes.size(), read, nullptr, block);
        if (how == BlockRead::NotForMe) {
          // Only too short a file, or a block with no place to cut, is left to the whole read.
          EXPECT_TRUE(bytes.size() < 2 || block < 64) << bytes.size();
          continue;
        }
        ASSERT_EQ(how, BlockRead::Done);
        EXPECT_EQ(read.encoding, decoder.encoding());
        EXPECT_EQ(read.nulPosition, decoder.nulPosition());
        EXPECT_TRUE(read.text == decoder.text());
      }
    }
  }
}

TEST(BlockTextReader, AFileNotForItIsLeftWhereItStood) {
  // The reader is handed the file at offset 4, past "skip". It must decline the bytes that follow.
  BytesFile file("skip\x93\x94 Shift-JIS after the first bytes");
  ASSERT_EQ(::lseek(file.fd(), 4, SEEK_SET), 4);
  BlockReadText read;
  EXPECT_EQ(ReadRegularFileInBlocks(file.fd(), read, nullptr, false), BlockRead::NotForMe);
  // Declining puts the offset back to 4 and leaves the text empty.
  EXPECT_EQ(::lseek(file.fd(), 0, SEEK_CUR), 4);
  EXPECT_TRUE(read.text.empty());
}

}  // namespace

// The streaming reader hands over the text a block at a time; a sink that stops it leaves the
// file where it stood, for the usual read from there.
TEST(BlockTextReader, AStoppedStreamLeavesTheFileWhereItStood) {
  BytesFile file("skip" + std::string(100, 'a') + "\xE7\x8C\xAB" + std::string(100, 'b'));
  ASSERT_EQ(::lseek(file.fd(), 4, SEEK_SET), 4);
  std::u16string seen;
  BlockReadInfo info;
  const BlockRead how = StreamRegularFileBlocks(
      file.fd(), [&](std::u16string_view piece) { seen += piece; return seen.size() < 100; }, info, nullptr, false);
  EXPECT_EQ(how, BlockRead::Stopped);
  EXPECT_EQ(::lseek(file.fd(), 0, SEEK_CUR), 4);

  seen.clear();
  // A second stream starts again from offset 4 and this time reads to the end. "skip" is therefore
  // not in seen, and info reports the unit count and Utf8.
  EXPECT_EQ(StreamRegularFileBlocks(file.fd(), [&](std::u16string_view piece) { seen += piece; return true; }, info,
                                    nullptr, false),
            BlockRead::Done);
  EXPECT_EQ(seen, std::u16string(100, u'a') + u"\u732B" + std::u16string(100, u'b'));
  EXPECT_EQ(info.units, seen.size());
  EXPECT_EQ(info.encoding, Utf8);
}
