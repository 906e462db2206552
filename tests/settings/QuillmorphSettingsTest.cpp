/*
 * Checks how the program's settings are loaded from and saved to the profile file through
 * PrivateProfile. It covers defaults for a missing file, a round trip of filled-in settings, and
 * byte-exact rewriting of files in several text encodings. It also covers key lookup that ignores
 * case, limits on counts read from the file, and the helpers for window geometry, recent files,
 * history and memo text. FilledSettings moves fields away from their defaults, so a field the
 * reader or writer drops shows up as an inequality. The last tests check that saving keeps keys
 * added by others, follows symbolic links, keeps permissions and leaves an unreadable file alone.
 */
#include "settings/QuillmorphSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Utf.h"
#include "settings/PrivateProfile.h"
#include "tests/settings/TempDir.h"

namespace {

std::u16string U(std::string_view s) { return Utf8ToUtf16(s); }

// Appends the decimal count to the prefix, so Numbered("find ", 3) gives u"find 3".
std::u16string Numbered(std::string_view prefix, size_t n) {
  return U(std::string(prefix) + std::to_string(n));
}

// Every field away from its default, with text that is easy to damage: blanks at the ends,
// quotes, separators, Japanese and characters outside the BMP.
QuillmorphSettings FilledSettings() {
  QuillmorphSettings s = DefaultSettings();
  for (size_t i = 0; i < kListsPerKind; ++i) {
    // List numbers start at 1, the same numbering the defaults use for entries 1 to 30.
    const auto n = static_cast<int32_t>(i + 1);
    s.plainLists[i].Set(n, ListKind::Plain, Numbered("/lists/plain", i), Numbered("Plain ", i),
                        u"(\\d+)=", u"\\T{$1}", u" not found ");
    s.regexLists[i].Set(n, ListKind::Regex, Numbered("/lists/\u6B63\u898F", i), u"");
    // Only even indexes get a script, so defined and undefined entries sit side by side and both
    // must survive the round trip.
    if (i % 2 == 0) s.scripts[i].Set(n, ListKind::Script, Numbered("/scripts/s", i), u"S");
  }
  s.direction = 1;
  s.lineEndMode = 1;
  s.tabSize = 4;
  s.showTab = 1;
  s.showSpace = 1;
  s.showFullSpace = 1;
  s.font = {u"Noto Sans Mono CJK JP", -16, 700, 128, 3, 2, 1, 49};
  s.modeType = 7;
  s.memoLines = {u"  indented memo", u"", u"\"quoted\"", u"\u65E5\u672C\u8A9E \U0001F600"};
  s.batchReplaceDialogX = -20;
  s.batchReplaceDialogY = 35;
  s.batchPath = u"/home/u/\u6587\u66F8/";
  s.batchMask = u"*.txt; *.htm";
  // The history is filled right up to kHistoryMax, so the upper limit itself is written and read
  // back.
  for (int i = 0; i < kHistoryMax; ++i) {
    s.searchHistory.push_back(Numbered("find ", static_cast<size_t>(i)));
  }
  // A blank-only entry and an empty entry check that history values are neither trimmed nor
  // skipped.
  s.replaceHistory = {u" ", u"", u"x=y"};
  s.ruleSet.isRegex = true;
  s.ruleSet.advanced = true;
  for (size_t i = 0; i < kRuleSetRows; ++i) {
    s.ruleSet.search[i] = Numbered("^(a+) ", i);
    s.ruleSet.replace[i] = Numbered("$1\t", i);
  }
  s.windowWidth = 1024;
  s.windowHeight = 768;
  s.recentFiles = {u"/home/u/a.txt", u"/home/u/\u65E5\u672C.txt"};
  s.previewPages = 2;
  return s;
}

}  // namespace

TEST(QuillmorphSettings, MissingFileGivesTheDefaultsAndSavingWritesEveryKey) {
  TempDir dir;
  // The config folder does not exist yet, so the later save must create it.
  const auto file = dir / "config" / "quillmorph.ini";
  // The settings start filled, so the comparison with the defaults proves that loading a missing
  // file resets every field rather than leaving old values in place.
  QuillmorphSettings s = FilledSettings();
  std::string error;
  // A missing file counts as success, not as an error.
  ASSERT_TRUE(LoadSettings(file, s, &error)) << error;
  EXPECT_EQ(s, DefaultSettings());
  EXPECT_EQ(s.tabSize, 1);
  EXPECT_EQ(s.lineEndMode, 0);
  ASSERT_EQ(s.plainLists.size(), 30u);
  ASSERT_EQ(s.regexLists.size(), 30u);
  ASSERT_EQ(s.scripts.size(), 30u);
  for (size_t i = 0; i < 30; ++i) {
    EXPECT_EQ(s.plainLists[i].number, static_cast<int32_t>(i + 1));
    EXPECT_EQ(s.regexLists[i].kind, ListKind::Regex);
    EXPECT_EQ(s.scripts[i].kind, ListKind::Script);
    EXPECT_FALSE(s.plainLists[i].defined);
  }
  // The default width and height are not a stored size, so the geometry falls back to 500 by 500
  // at 300, 200.
  const InitialWindowGeometry g = MainWindowGeometry(s);
  EXPECT_EQ(g.x, 300);
  EXPECT_EQ(g.y, 200);
  EXPECT_EQ(g.width, 500);
  EXPECT_EQ(g.height, 500);
  EXPECT_FALSE(g.defaultPosition);

  // The folder is made; every key is written, the lists as empty strings.
  ASSERT_TRUE(SaveSettings(file, s, &error)) << error;
  PrivateProfile written;
  ASSERT_TRUE(written.Load(file));
  EXPECT_EQ(written.ReadForm(), PrivateProfile::Form::Utf8);
  // These are sample keys from each section, including index 29, the last of the 30-entry lists,
  // spelled exactly as the file spells them.
  const std::vector<std::pair<std::u16string, std::u16string>> keys = {
      {u"Replace Item", u"replace0"},      {u"Replace Item", u"3filter29"},
      {u"Replace Item", u"quillmorph29"},  {u"Replace Item", u"JavaScriptName29"},
      {u"Setting Item", u"TAB_SIZE"},      {u"Setting Item", u"FontPitchAndFamily"},
      {u"Setting Item", u"vmt_line"},      {u"Dialog Setting", u"DLG_Y"},
      {u"Search and Replace", u"SCN"},     {u"Search and Replace", u"RPN"},
      {u"BatchReplace", u"BatchRepalce_IsReg"}, {u"BatchReplace", u"GRID_REPLACE29"},
      {u"MainWindow Setting", u"Width"},   {u"MainWindow Setting", u"Height"},
      {u"Batch Item", u"path"},            {u"Batch Item", u"mask"},
  };
  for (const auto& [section, key] : keys) {
    SCOPED_TRACE(Utf16ToUtf8(section + u"/" + key));
    EXPECT_TRUE(written.Find(section, key).has_value());
  }
  // The fallback u"x" tells an empty stored value apart from a missing key.
  EXPECT_EQ(written.GetString(u"Replace Item", u"replace0", u"x"), u"");
  EXPECT_EQ(written.GetString(u"Setting Item", u"TAB_SIZE"), u"1");
}

TEST(QuillmorphSettings, EveryFieldRoundTrips) {
  TempDir dir;
  const auto file = dir / "quillmorph.ini";
  const QuillmorphSettings original = FilledSettings();
  std::string error;
  ASSERT_TRUE(SaveSettings(file, original, &error)) << error;
  QuillmorphSettings back;
  ASSERT_TRUE(LoadSettings(file, back, &error)) << error;
  EXPECT_EQ(back, original);

  // Saving again what was loaded changes no byte.
  const std::string first = ReadBytes(file);
  ASSERT_TRUE(SaveSettings(file, back, &error)) << error;
  EXPECT_EQ(ReadBytes(file), first);
}

// Files written elsewhere, in each text form, with comments and keys of their own: loading
// and saving gives back the same bytes.
TEST(QuillmorphSettings, ExistingFilesComeBackByteForByte) {
  // A file as the desktop's profile functions write it: CR LF, one blank line between
  // sections, plus lines this program does not know.
  PrivateProfile model;
  // The comment line and the unknown section must be carried through every form unchanged.
  model.Parse("; my settings\r\n[Unknown Section]\r\nfoo = bar\r\n");
  WriteSettings(FilledSettings(), model);
  model.WriteString(u"Setting Item", u"SomethingNewer", u"kept");
  const std::string utf8 = model.Serialize();
  ASSERT_EQ(model.WriteForm(), PrivateProfile::Form::Utf8);

  // The same content in the other forms. The ANSI one holds only what Shift-JIS can.
  std::u16string text = Utf8ToUtf16(utf8);
  // This builds UTF-16LE by hand: the FF FE mark, then each code unit low byte first; a surrogate
  // pair simply becomes two such units.
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : text) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  PrivateProfile ansiModel;
  // The parsed bytes are not valid UTF-8, so the profile keeps the ANSI form, and the settings
  // written into it use only characters Shift-JIS can encode.
  ansiModel.Parse("[S]\r\nk=\x93\xFA\x96\x7B\r\n");  // a Shift-JIS file
  QuillmorphSettings ansiSettings = DefaultSettings();
  ansiSettings.memoLines = {u"\u65E5\u672C\u8A9E", u"  \uFF21"};
  ansiSettings.recentFiles = {u"/\u8868.txt"};
  WriteSettings(ansiSettings, ansiModel);
  ASSERT_EQ(ansiModel.WriteForm(), PrivateProfile::Form::Ansi);

  const std::vector<std::pair<std::string, std::string>> files = {
      {"utf8", utf8},
      {"utf8 with mark", "\xEF\xBB\xBF" + utf8},
      {"utf16", utf16},
      {"ansi", ansiModel.Serialize()},
  };
  TempDir dir;
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const auto file = dir / (name + ".ini");
    // Each form is loaded into fresh settings and saved over the same file; equal bytes show that
    // the form, the mark, the line ends and the foreign lines are all kept.
    WriteBytes(file, bytes);
    QuillmorphSettings s;
    std::string error;
    ASSERT_TRUE(LoadSettings(file, s, &error)) << error;
    ASSERT_TRUE(SaveSettings(file, s, &error)) << error;
    EXPECT_EQ(ReadBytes(file), bytes);
  }
}

TEST(QuillmorphSettings, KeysAreFoundWhateverTheirCase) {
  const PrivateProfile p = [] {
    PrivateProfile q;
    // Section and key names appear in other cases, and replace0 appears twice under different
    // cases, so lookup must ignore case and take the first match.
    q.Parse(
        "[replace item]\r\nREPLACE0=/a.txt\r\nReplaceName0=A\r\nreplace0=/second.txt\r\n"
        "[SETTING ITEM]\r\ntab_size=8\r\n"
        "[search and replace]\r\nscn=1\r\nSEARCH0=needle\r\n");
    return q;
  }();
  const QuillmorphSettings s = ReadSettings(p);
  EXPECT_EQ(s.plainLists[0].path, u"/a.txt");  // the first entry of a key wins
  EXPECT_TRUE(s.plainLists[0].defined);
  EXPECT_EQ(s.plainLists[0].name, u"A");
  EXPECT_EQ(s.tabSize, 8);
  EXPECT_EQ(s.searchHistory, std::vector<std::u16string>{u"needle"});
}

// Counts read from the file are kept within what the program holds.
TEST(QuillmorphSettings, CountsAreLimited) {
  struct Case {
    std::string scn;
    size_t entries;
    size_t expected;
  };
  // Each case is the SCN/RPN value, the number of entries present and the expected size: "80" with
  // 80 entries gives 51, the limit; a huge count also gives 51; a negative or non-numeric count
  // gives 0.
  const std::vector<Case> cases = {
      {"3", 60, 3}, {"51", 60, 51}, {"80", 80, 51}, {"-4", 10, 0}, {"junk", 10, 0},
      {"2147483647", 60, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scn);
    std::string file = "[Search and Replace]\nSCN=" + c.scn + "\nRPN=" + c.scn + "\n";
    for (size_t i = 0; i < c.entries; ++i) {
      file += "search" + std::to_string(i) + "=s" + std::to_string(i) + "\n";
      file += "replace" + std::to_string(i) + "=r" + std::to_string(i) + "\n";
    }
    PrivateProfile p;
    p.Parse(file);
    const QuillmorphSettings s = ReadSettings(p);
    ASSERT_EQ(s.searchHistory.size(), c.expected);
    ASSERT_EQ(s.replaceHistory.size(), c.expected);
    if (c.expected > 0) {
      // The entries run s0, s1 and so on, so the last one kept is s(expected-1), for example s50
      // when 51 are kept.
      EXPECT_EQ(s.searchHistory.back(), Numbered("s", c.expected - 1));
    }
  }

  // A memo count far beyond the lines present reads no more lines than the section holds.
  PrivateProfile memo;
  // The count claims 2000000000 lines but only two are present; the bound of three shows that
  // reading stops near the lines present instead of looping over the whole count.
  memo.Parse("[Setting Item]\nvmt_line=2000000000\nvmt0=a\nvmt1=b\n");
  const QuillmorphSettings m = ReadSettings(memo);
  EXPECT_LE(m.memoLines.size(), 3u);
  ASSERT_GE(m.memoLines.size(), 2u);
  EXPECT_EQ(m.memoLines[0], u"a");
  EXPECT_EQ(m.memoLines[1], u"b");

  // The count written is the number of entries held, at most 51.
  QuillmorphSettings big = DefaultSettings();
  // Seventy entries are written as SCN=51 with keys search0 to search50 and no search51, and the
  // empty replace history gives RPN=0.
  big.searchHistory.assign(70, u"x");
  PrivateProfile out;
  WriteSettings(big, out);
  EXPECT_EQ(out.GetInt(u"Search and Replace", u"SCN", -1), 51);
  EXPECT_EQ(out.GetInt(u"Search and Replace", u"RPN", -1), 0);
  EXPECT_FALSE(out.Find(u"Search and Replace", u"search51").has_value());
}

TEST(QuillmorphSettings, WindowGeometry) {
  struct Case {
    int32_t width, height;
    bool stored;
  };
  // A stored size is used only when both width and height are positive, so a zero or negative side
  // falls back to 500 by 500.
  const std::vector<Case> cases = {
      {0, 0, false}, {800, 0, false}, {0, 600, false}, {-5, 600, false}, {800, 600, true},
      {160, 28, true},  // a minimized window's small size is what it had when closed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    QuillmorphSettings s = DefaultSettings();
    s.windowWidth = c.width;
    s.windowHeight = c.height;
    const InitialWindowGeometry g = MainWindowGeometry(s);
    // In these cases defaultPosition is true exactly when the stored size is used.
    EXPECT_EQ(g.defaultPosition, c.stored);
    EXPECT_EQ(g.width, c.stored ? c.width : 500);
    EXPECT_EQ(g.height, c.stored ? c.height : 500);
    if (!c.stored) {
      EXPECT_EQ(g.x, 300);
      EXPECT_EQ(g.y, 200);
    }
  }
}

TEST(QuillmorphSettings, RecentFiles) {
  PrivateProfile p;
  // File3 is missing, so reading stops at the gap and File4 is never read.
  p.Parse("[Recent File List]\r\nFile1=/a\r\nFile2=/b\r\nFile4=/after-a-gap\r\n"
          "[Settings]\r\nPreviewPages=1\r\n");
  QuillmorphSettings s = ReadSettings(p);
  EXPECT_EQ(s.recentFiles, (std::vector<std::u16string>{u"/a", u"/b"}));
  EXPECT_EQ(s.previewPages, 1);

  // Adding a path already in the list moves it to the front instead of adding a duplicate.
  AddToRecentFiles(s.recentFiles, u"/b");
  EXPECT_EQ(s.recentFiles, (std::vector<std::u16string>{u"/b", u"/a"}));
  s.recentFiles = {u"/only"};
  // Writing into the same profile removes keys beyond the current list, here File2 and File4.
  WriteSettings(s, p);
  EXPECT_EQ(p.GetString(u"Recent File List", u"File1"), u"/only");
  EXPECT_FALSE(p.Find(u"Recent File List", u"File2").has_value());
  EXPECT_FALSE(p.Find(u"Recent File List", u"File4").has_value());

  // Fifteen more adds on top of one entry leave only the newest 10, the last one added in front.
  for (int i = 0; i < 15; ++i) AddToRecentFiles(s.recentFiles, Numbered("/f", static_cast<size_t>(i)));
  ASSERT_EQ(s.recentFiles.size(), 10u);
  EXPECT_EQ(s.recentFiles.front(), u"/f14");
}

TEST(QuillmorphSettings, History) {
  std::vector<std::u16string> h;
  // "ABC" is kept apart from "abc", so history matching is case-sensitive, and re-adding "abc"
  // moves it back to the front.
  AddToHistory(h, u"abc");
  AddToHistory(h, u"ABC");
  AddToHistory(h, u"abc");
  EXPECT_EQ(h, (std::vector<std::u16string>{u"abc", u"ABC"}));
  // That makes 62 distinct entries; the limit of 51 drops the 11 oldest (abc, ABC and t0 to t8),
  // leaving t59 down to t9.
  for (int i = 0; i < 60; ++i) AddToHistory(h, Numbered("t", static_cast<size_t>(i)));
  ASSERT_EQ(h.size(), 51u);
  EXPECT_EQ(h.front(), u"t59");
  EXPECT_EQ(h.back(), u"t9");
}

TEST(QuillmorphSettings, MemoText) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  // CR LF, a lone LF and a lone CR each end a line, one final terminator adds no empty line, and
  // blanks inside lines are kept.
  const std::vector<Case> cases = {
      {u"", {}},
      {u"a\r\nb\r\n", {u"a", u"b"}},
      {u"a\r\nb", {u"a", u"b"}},
      {u"a\nb\rc\r\n", {u"a", u"b", u"c"}},
      {u"\r\n\r\n", {u"", u""}},
      {u"  x  \r\n", {u"  x  "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.text));
    EXPECT_EQ(MemoLinesFromText(c.text), c.lines);
  }
  const std::vector<std::u16string> lines = {u"one", u"", u"three"};
  const std::u16string text = MemoTextFromLines(lines);
  // Every line, the last included, gets a terminator, which MemoLinesFromText then drops again.
  EXPECT_EQ(text, u"one\r\n\r\nthree\r\n");
  // Stable across sessions: no empty line is added at each save.
  EXPECT_EQ(MemoLinesFromText(text), lines);
  // The second argument picks the terminator.
  EXPECT_EQ(MemoTextFromLines(lines, u"\n"), u"one\n\nthree\n");
}

// A settings file that exists but cannot be read is never written over with defaults.
TEST(QuillmorphSettings, UnreadableFileIsNotOverwritten) {
  TempDir dir;
  const auto file = dir / "quillmorph.ini";
  // A folder stands where the file should be, so the file exists but cannot be read.
  std::filesystem::create_directory(file);  // reading a folder fails even for the superuser
  QuillmorphSettings s;
  std::string error;
  EXPECT_FALSE(LoadSettings(file, s, &error));
  EXPECT_FALSE(error.empty());
  // Even after the failed load, the settings hold the defaults.
  EXPECT_EQ(s, DefaultSettings());
  // The folder is still there after the failed save, so nothing was written in its place.
  EXPECT_FALSE(SaveSettings(file, s, &error));
  EXPECT_TRUE(std::filesystem::is_directory(file));
}

TEST(QuillmorphSettings, SaveKeepsKeysWrittenByOthersMeanwhile) {
  TempDir dir;
  const auto file = dir / "quillmorph.ini";
  QuillmorphSettings s = DefaultSettings();
  // The error argument can be left out.
  ASSERT_TRUE(SaveSettings(file, s));
  // Another writer appends a section between the two saves; the second save must reread the file
  // and merge rather than write from a stale copy.
  WriteBytes(file, ReadBytes(file) + "[Added Later]\nkey=value\n");
  s.tabSize = 3;
  ASSERT_TRUE(SaveSettings(file, s));
  PrivateProfile p;
  ASSERT_TRUE(p.Load(file));
  EXPECT_EQ(p.GetString(u"Added Later", u"key"), u"value");
  EXPECT_EQ(p.GetInt(u"Setting Item", u"TAB_SIZE", 0), 3);
}

TEST(QuillmorphSettings, SaveWritesThroughASymbolicLink) {
  TempDir dir;
  std::filesystem::create_directory(dir / "real");
  const auto target = dir / "real" / "quillmorph.ini";
  const auto link = dir / "quillmorph.ini";
  WriteBytes(target, "[Setting Item]\nTAB_SIZE=2\n");
  std::filesystem::create_symlink(target, link);
  QuillmorphSettings s;
  ASSERT_TRUE(LoadSettings(link, s));
  EXPECT_EQ(s.tabSize, 2);
  s.tabSize = 5;
  ASSERT_TRUE(SaveSettings(link, s));
  // The link is still a link afterwards, and the new value appears in the target, so the save went
  // through the link rather than replacing it.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  QuillmorphSettings back;
  ASSERT_TRUE(LoadSettings(target, back));
  EXPECT_EQ(back.tabSize, 5);
}

TEST(QuillmorphSettings, SaveKeepsTheFilesPermissions) {
  TempDir dir;
  const auto file = dir / "quillmorph.ini";
  WriteBytes(file, "[Setting Item]\nTAB_SIZE=2\n");
  namespace fs = std::filesystem;
  // Owner read and write plus group read is not a usual default, so the check shows that the save
  // keeps the mode the file already had.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  QuillmorphSettings s = DefaultSettings();
  s.tabSize = 6;
  ASSERT_TRUE(SaveSettings(file, s));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
