/*
 * Tests how CScribewrenDoc opens and saves files. Covered are encoding detection and the forced
 * open encoding, byte-exact round trips, and the refusal of files that decode to NUL. Failed opens
 * and saves must change nothing, and a save counts lone surrogates and lossy characters. Each test
 * works in a folder named by process id, and TearDown resets the forced open encoding, because
 * that setting outlives any one document.
 */
#include "core/ScribewrenDoc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/MessageSink.h"
#include "tests/support/FileSizeLimit.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ScribewrenDocTest : public testing::Test {
protected:
  void SetUp() override {
    // The process id keeps runs in separate processes from sharing a folder.
    dir_ = fs::temp_directory_path() / ("qm_doc_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    // Resetting to Auto stops a test that forces an encoding from changing how later tests read
    // their files.
    SetForcedOpenEncoding(Auto);
  }
  fs::path Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir_;
};

TEST_F(ScribewrenDocTest, NewDocumentIsEmptyUntitledAndSavesAsUtf8WithMark) {
  CScribewrenDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(doc.text.GetLength(), 0);
  // An empty text still counts as one line.
  EXPECT_EQ(doc.text.LineCount(), 1);
  EXPECT_EQ(doc.GetTitle(), u"Untitled");
  EXPECT_EQ(doc.GetEncoding(), Utf8Bom);
  EXPECT_FALSE(doc.CanUndo());
  doc.text.Insert(0, u"\u65E5");
  doc.SetModifiedFlag();
  fs::path p = dir_ / "new.txt";
  ASSERT_TRUE(doc.OnSaveDocument(p));
  // The save writes the UTF-8 mark and then the three bytes of the one character.
  EXPECT_EQ(Slurp(p), "\xEF\xBB\xBF\xE6\x97\xA5");
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetTitle(), u"new.txt");
}

TEST_F(ScribewrenDocTest, OpenThenSaveGivesTheSameBytesInEveryEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
  } cases[] = {
      {"empty", "", Auto},
      {"utf16be", "\xFE\xFF\x65\xE5\x00\x0D\x00\x0A\x00\x61"s, Utf16Be},
      {"utf16le", "\xFF\xFE\xE5\x65\x0A\x00"s, Utf16Le},
      {"utf8 mark", "\xEF\xBB\xBF" "a\r\nb\nc", Utf8Bom},
      {"utf8", "\xE6\x97\xA5\xE6\x9C\xAC\r\n", Utf8},
      {"ansi", "\x93\xFA\x96\x7B\x8C\xEA\r\nabc\n\xB1", Ansi},
      {"euc", "\xC6\xFC\xCB\xDC\n\x8E\xB1", Euc},
      {"jis", "\x1B$BF|K\\\x1B(B\r\n", Jis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path p = Write("in.txt", c.bytes);
    CScribewrenDoc doc;
    int progressCalls = 0;
    std::vector<int> positions;
    ASSERT_TRUE(doc.OnOpenDocument(p, [&](int pos) { positions.push_back(pos); ++progressCalls; }));
    // For files this small, the progress callback sees only the start and the end.
    EXPECT_EQ(positions, (std::vector<int>{0, 100}));
    EXPECT_EQ(doc.GetEncoding(), c.encoding);
    EXPECT_FALSE(doc.IsModified());
    std::string problem;
    // CheckLines checks the text's line records after opening and puts what it finds wrong in
    // problem.
    EXPECT_TRUE(doc.text.CheckLines(&problem)) << problem;
    fs::path out = dir_ / "out.txt";
    ASSERT_TRUE(doc.OnSaveDocument(out));
    // Auto (an empty or one-byte file) is written as UTF-8 with mark.
    EXPECT_EQ(Slurp(out), c.encoding == Auto ? "\xEF\xBB\xBF" + c.bytes : c.bytes);
  }
}

TEST_F(ScribewrenDocTest, AFileThatDecodesToNulIsRefused) {
  RecordingMessageSink sink;
  CScribewrenDoc doc;
  doc.OnNewDocument();
  doc.text.Insert(0, u"keep me");
  fs::path p = Write("binary.dat", std::string("ab\0cd", 5));
  // The open fails before touching the document, so the old text and title stay.
  EXPECT_FALSE(doc.OnOpenDocument(p));
  EXPECT_EQ(doc.text.Text(), u"keep me");  // nothing changed
  EXPECT_EQ(doc.GetTitle(), u"Untitled");
  ASSERT_EQ(sink.entries.size(), 1u);
  // The message names the Specified Encoding choice and the file.
  EXPECT_NE(sink.entries[0].text.find(u"\"Specified Encoding\""), std::u16string::npos);
  EXPECT_NE(sink.entries[0].text.find(u"binary.dat"), std::u16string::npos);
  // Chosen as UTF-16, the same kind of bytes hold no NUL unit and open.
  SetForcedOpenEncoding(Utf16Le);
  fs::path q = Write("wide.txt", std::string("\xFF\xFE" "a\0b\0", 6));
  // Read as UTF-16 little-endian, the zero bytes are the high halves of units, so no NUL unit
  // appears.
  EXPECT_TRUE(doc.OnOpenDocument(q));
  EXPECT_EQ(doc.text.Text(), u"ab");
}

// Former bug: following the advice for a UTF-16 file without a mark (choose the encoding
// and open again) dropped its first character, and a save wrote the text without it.
TEST_F(ScribewrenDocTest, AFileWithoutAMarkOpensWholeInTheChosenEncoding) {
  RecordingMessageSink sink;
  fs::path p = Write("nomark.txt", std::string("a\0b\0\n\0", 6));
  CScribewrenDoc doc;
  EXPECT_FALSE(doc.OnOpenDocument(p));  // detected as ANSI: a NUL, refused with the advice
  ASSERT_EQ(sink.entries.size(), 1u);
  SetForcedOpenEncoding(Utf16Le);
  ASSERT_TRUE(doc.OnOpenDocument(p));
  EXPECT_EQ(doc.GetEncoding(), Utf16Le);
  // The whole text is read, first character included, although the file has no mark.
  EXPECT_EQ(doc.text.Text(), u"ab\n");
  doc.SetModifiedFlag();
  ASSERT_TRUE(doc.OnSaveDocument(p));
  // The save adds a mark, which lets the reopen with Auto detect UTF-16 by itself.
  EXPECT_EQ(Slurp(p), std::string("\xFF\xFE" "a\0b\0\n\0", 8));
  SetForcedOpenEncoding(Auto);
  CScribewrenDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(p));
  EXPECT_EQ(reopened.text.Text(), u"ab\n");
}

TEST_F(ScribewrenDocTest, AnUnreadableFileOpensNothing) {
  RecordingMessageSink sink;
  CScribewrenDoc doc;
  doc.OnNewDocument();
  EXPECT_FALSE(doc.OnOpenDocument(dir_ / "missing.txt"));
  // lastError holds the errno of the failed open.
  EXPECT_EQ(doc.lastError(), ENOENT);
  // A folder cannot be opened either, and neither failure shows a message.
  EXPECT_FALSE(doc.OnOpenDocument(dir_));
  EXPECT_TRUE(sink.entries.empty());
  EXPECT_EQ(doc.GetTitle(), u"Untitled");
}

TEST_F(ScribewrenDocTest, AFailedSaveKeepsTheOldFileAndTheModifiedFlag) {
  fs::path p = Write("keep.txt", "old content");
  CScribewrenDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(p));
  doc.text.Insert(0, u"new ");
  doc.SetModifiedFlag();
  bool saved;
  {
    // The save runs under a four-byte FileSizeLimit, and the old eleven-byte file must come
    // through it unchanged.
    FileSizeLimit limit(4);
    ASSERT_TRUE(limit.ok());
    saved = doc.OnSaveDocument(p);
  }
  EXPECT_FALSE(saved);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(doc.lastErrorText().empty());
  EXPECT_EQ(Slurp(p), "old content");
  // A save into a folder that does not exist also fails, and the document stays modified.
  EXPECT_FALSE(doc.OnSaveDocument(dir_ / "no" / "folder.txt"));
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(ScribewrenDocTest, SaveEncodingChangesOnlyTheNextSave) {
  fs::path p = Write("a.txt", "\xEF\xBB\xBF" "abc\n");
  CScribewrenDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(p));
  // Changing the save encoding neither marks the document modified nor changes the text as read.
  doc.SetEncoding(Utf16Le);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.text.Text(), u"abc\n");
  ASSERT_TRUE(doc.OnSaveDocument(p));
  EXPECT_EQ(Slurp(p), std::string("\xFF\xFE" "a\0b\0c\0\n\0", 10));
  doc.SetEncoding(Ansi);
  doc.text.Assign(u"\u00E9");
  ASSERT_TRUE(doc.OnSaveDocument(p));
  // The Ansi save of this character still succeeds but reports a loss.
  EXPECT_TRUE(doc.lastSaveLossy());
}

TEST_F(ScribewrenDocTest, ForcedEncodingDecidesHowAFileIsRead) {
  fs::path p = Write("f.txt", "\xA4\xA2");
  SetForcedOpenEncoding(Ansi);
  CScribewrenDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(p));
  EXPECT_EQ(doc.GetEncoding(), Ansi);
  // Under forced Ansi, each of the two bytes is read as one character of its own.
  EXPECT_EQ(doc.text.Text(), u"\uFF64\uFF62");
}

// --- former bugs ---

// A save gave the file a new inode: its other hard link kept the old text.
TEST_F(ScribewrenDocTest, ASaveKeepsTheHardLinksOfTheFile) {
  fs::path p = Write("linked.txt", "old text");
  fs::create_hard_link(p, dir_ / "other-name.txt");
  CScribewrenDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(p));
  doc.text.Insert(0, u"new ");
  ASSERT_TRUE(doc.OnSaveDocument(p)) << doc.lastErrorText();
  // Both names must still refer to one file, and that file must hold the new text.
  EXPECT_EQ(Slurp(dir_ / "other-name.txt"), "new old text");
  EXPECT_EQ(fs::hard_link_count(p), 2u);
}

// Half of a surrogate pair was saved as invalid UTF-8 without a word.
TEST_F(ScribewrenDocTest, ASaveCountsTheHalvesOfSurrogatePairsItWrites) {
  struct Case {
    int line;
    std::u16string text;
    TextEncoding encoding;
    size_t lone;
    bool lossy;
  };
  const Case cases[] = {
      {__LINE__, u"a\U0001F600b", Utf8, 0, false},
      {__LINE__, u"a\xD83D" u"b", Utf8, 1, false},
      {__LINE__, u"\xDE00\xD83D", Utf16Le, 2, false},
      {__LINE__, u"a\xD83D" u"b", Ansi, 0, true},  // lost like any character the code page lacks
  };
  // A pair saved as UTF-8 counts nothing and a lone high half counts one. Two unpaired halves in
  // UTF-16 count two. In Ansi, the half is reported as lossy instead of being counted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CScribewrenDoc doc;
    doc.OnNewDocument();
    doc.text.Insert(0, c.text);
    doc.SetEncoding(c.encoding);
    ASSERT_TRUE(doc.OnSaveDocument(dir_ / "saved.txt"));
    EXPECT_EQ(doc.lastSaveLoneSurrogates(), c.lone);
    EXPECT_EQ(doc.lastSaveLossy(), c.lossy);
  }
}

}  // namespace
