/*
 * Tests the export and import of the Plain and Regex descriptor families to a text file, which
 * holds a ReplaceList section and a QuillmorphList section. The tests cover the export file name,
 * a full round trip, the exact byte layout, and an existing ANSI file that keeps its form while
 * its characters fit. They also cover several import inputs and the failures for an unreadable or
 * unwritable place. The helpers build full families with mixed content and hand-made UTF-16LE
 * bytes to compare against.
 */
#include "settings/ListExport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Utf.h"
#include "settings/ProFile.h"
#include "tests/settings/TempDir.h"

namespace {

// Widens the decimal digits of n one by one, which is exact because the digits are ASCII, e.g.
// ("Filter", 12) gives "Filter12".
std::u16string Numbered(std::u16string_view prefix, size_t n) {
  std::u16string s(prefix);
  for (char c : std::to_string(n)) s.push_back(static_cast<char16_t>(c));
  return s;
}

// Builds kListsPerKind descriptors numbered from 1. Every third one (i = 2, 5, 8, ...) has an
// empty path, so it stays undefined. Plain lists fill all seven fields and Regex lists only the
// path and the name. The non-ASCII characters and the quotes in paths and tags test the encoding.
std::vector<ListDescriptor> Family(ListKind kind, std::u16string_view tag) {
  std::vector<ListDescriptor> family;
  for (size_t i = 0; i < kListsPerKind; ++i) {
    const auto n = static_cast<int32_t>(i + 1);
    if (i % 3 == 2) {  // some undefined, some with every field
      family.push_back(MakeListDescriptor(n, kind, u"", u""));
    } else if (kind == ListKind::Plain) {
      family.push_back(MakeListDescriptor(n, kind, Numbered(u"/lists/\u8868", i),
                                          Numbered(tag, i), u"^(.+)$", u"[$1] x", u"\\0=x"));
    } else {
      family.push_back(MakeListDescriptor(n, kind, Numbered(u"/lists/re", i), Numbered(tag, i)));
    }
  }
  return family;
}

// Writes the mark FF FE, then each code unit low byte first, e.g. u"A" gives FF FE 41 00.
std::string Utf16Le(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

}  // namespace

TEST(ListExport, FileName) {
  struct Case {
    std::string chosen, expected;
  };
  // ".txt" is added unless the name already ends in exactly ".txt" or ".TXT"; ".Txt" and other
  // extensions get it added.
  const std::vector<Case> cases = {
      {"/tmp/lists", "/tmp/lists.txt"},
      {"/tmp/lists.txt", "/tmp/lists.txt"},
      {"/tmp/lists.TXT", "/tmp/lists.TXT"},
      {"/tmp/lists.Txt", "/tmp/lists.Txt.txt"},
      {"/tmp/lists.ini", "/tmp/lists.ini.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    EXPECT_EQ(ExportFileName(c.chosen).string(), c.expected);
  }
}

TEST(ListExport, ExportThenImportKeepsAllSixtyDescriptors) {
  TempDir dir;
  const auto file = dir / "lists.txt";
  const auto plain = Family(ListKind::Plain, u"Plain \u540D ");
  const auto regex = Family(ListKind::Regex, u"\"Regex\" ");
  std::string error;
  ASSERT_TRUE(ExportLists(file, plain, regex, &error)) << error;

  // A file that did not exist is written as UTF-16LE with its mark.
  const std::string bytes = ReadBytes(file);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");

  std::vector<ListDescriptor> plainBack, regexBack;
  ASSERT_TRUE(ImportLists(file, plainBack, regexBack, &error)) << error;
  EXPECT_EQ(plainBack, plain);
  EXPECT_EQ(regexBack, regex);
  // Import only reads the file.
  EXPECT_EQ(ReadBytes(file), bytes);  // importing changes nothing in the file
}

TEST(ListExport, ExportedLayout) {
  TempDir dir;
  const auto file = dir / "lists.txt";
  std::vector<ListDescriptor> plain = {
      MakeListDescriptor(1, ListKind::Plain, u"/a", u"A", u"f", u"g", u"h")};
  ASSERT_TRUE(ExportLists(file, plain, {}));
  // Descriptor number 1 is written under index 0. Each plain slot has five keys and each regex
  // slot has two, all ending in CRLF. Missing entries are written with empty values, so there are
  // always 30 slots of each kind, even for the empty regex vector.
  std::u16string expected = u"[ReplaceList]\r\nReplace0=/a\r\nReplaceName0=A\r\nFilter0=f\r\n"
                            u"2Filter0=g\r\n3Filter0=h\r\n";
  for (size_t i = 1; i < 30; ++i) {
    for (std::u16string_view key : {u"Replace", u"ReplaceName", u"Filter", u"2Filter", u"3Filter"}) {
      expected += Numbered(key, i) + u"=\r\n";
    }
  }
  expected += u"[QuillmorphList]\r\n";
  for (size_t i = 0; i < 30; ++i) {
    expected += Numbered(u"Quillmorph", i) + u"=\r\n" + Numbered(u"QuillmorphName", i) + u"=\r\n";
  }
  EXPECT_EQ(ReadBytes(file), Utf16Le(expected));
}

TEST(ListExport, ExportKeepsTheAnsiFormOfAnExistingFile) {
  TempDir dir;
  const auto file = dir / "lists.txt";
  // An existing file without a mark stays in the ANSI form while each character fits its code
  // page; the 42 bytes cover everything up to "ReplaceName0=".
  WriteBytes(file, "[ReplaceList]\r\nReplace0=old\r\n");
  std::vector<ListDescriptor> plain = {MakeListDescriptor(1, ListKind::Plain, u"/\u8868", u"")};
  ASSERT_TRUE(ExportLists(file, plain, {}));
  std::string bytes = ReadBytes(file);
  EXPECT_EQ(bytes.substr(0, 42), "[ReplaceList]\r\nReplace0=/\x95\x5C\r\nReplaceName0=");

  // A path the code page cannot hold: the file becomes UTF-16 rather than lose it.
  plain[0].Set(1, ListKind::Plain, u"/caf\u00E9", u"");
  ASSERT_TRUE(ExportLists(file, plain, {}));
  EXPECT_EQ(ReadBytes(file).substr(0, 2), "\xFF\xFE");
  std::vector<ListDescriptor> p, r;
  ASSERT_TRUE(ImportLists(file, p, r));
  EXPECT_EQ(p[0].path, u"/caf\u00E9");
}

TEST(ListExport, ImportVariants) {
  struct Case {
    std::string name;
    std::string bytes;
    std::u16string plain0, regex0;
  };
  // A file with only a ReplaceList section leaves every regex list undefined. Keys are found
  // without section lines, an empty file defines nothing, and keys are case-sensitive, so
  // "replace0" is ignored.
  const std::vector<Case> cases = {
      {"only a ReplaceList section clears the regular-expression lists",
       Utf16Le(u"[ReplaceList]\r\nReplace0=/p\r\n"), u"/p", u""},
      {"keys without section lines are found all the same",
       Utf16Le(u"Replace0=/p\r\nQuillmorph0=/r\r\n"), u"/p", u"/r"},
      {"ANSI", "[QuillmorphList]\r\nQuillmorph0=/\x95\x5C\r\n", u"", u"/\u8868"},
      {"empty", "", u"", u""},
      {"key case counts", Utf16Le(u"[ReplaceList]\r\nreplace0=/p\r\n"), u"", u""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir / "import.txt";
    WriteBytes(file, c.bytes);
    auto plain = Family(ListKind::Plain, u"before");
    auto regex = Family(ListKind::Regex, u"before");
    // Import resets both vectors to 30 undefined descriptors, with numbers 1 to 30 and the right
    // kind, before it reads the file; nothing of the "before" families survives.
    ASSERT_TRUE(ImportLists(file, plain, regex));
    ASSERT_EQ(plain.size(), 30u);
    ASSERT_EQ(regex.size(), 30u);
    EXPECT_EQ(plain[0].path, c.plain0);
    EXPECT_EQ(plain[0].defined, !c.plain0.empty());
    EXPECT_EQ(regex[0].path, c.regex0);
    for (size_t i = 1; i < 30; ++i) {
      EXPECT_FALSE(plain[i].defined);
      EXPECT_FALSE(regex[i].defined);
      EXPECT_EQ(plain[i].number, static_cast<int32_t>(i + 1));
      EXPECT_EQ(regex[i].kind, ListKind::Regex);
    }
    EXPECT_EQ(ReadBytes(file), c.bytes);
  }
}

// An import file that cannot be read would otherwise leave every list undefined.
TEST(ListExport, UnreadableImportChangesNothing) {
  TempDir dir;
  const auto plain = Family(ListKind::Plain, u"P");
  const auto regex = Family(ListKind::Regex, u"R");
  // A missing file and a folder both fail. The descriptors stay as they were, and the missing file
  // is not created.
  for (const auto& file : {dir / "missing.txt", dir.path()}) {
    SCOPED_TRACE(file.string());
    auto p = plain;
    auto r = regex;
    std::string error;
    EXPECT_FALSE(ImportLists(file, p, r, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(p, plain);
    EXPECT_EQ(r, regex);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.txt"));
}

TEST(ListExport, ExportToAnUnwritablePlaceFails) {
  TempDir dir;
  std::string error;
  // A folder that does not exist is not created, so the export fails and reports a message.
  EXPECT_FALSE(ExportLists(dir / "no-folder" / "x.txt", {}, {}, &error));
  EXPECT_FALSE(error.empty());
}
