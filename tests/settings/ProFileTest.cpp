/*
 * Tests CProFile, which holds an ordered list of sections with key/value fields, parses UTF-16LE
 * (with mark) or ANSI bytes into it, and serializes it back. Lookups search the last section with
 * the given name, or section 0 when none has it. Parsing appends to the sections already held,
 * starting at the current section. Load binds the object to a path, and destruction writes the
 * content back in the form it was read in unless Unbind came first. Flush reports write errors
 * through a message.
 */
#include "settings/ProFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Utf.h"
#include "tests/settings/TempDir.h"

namespace {

// Writes the mark FF FE, then each code unit low byte first, e.g. u"A" gives FF FE 41 00.
std::string Utf16Le(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

struct Lookup {
  std::u16string section, key, expected;
};

// GetValue gives "" for a missing key as well as for an empty value, so an expected "" cannot tell
// the two apart.
void ExpectValues(const CProFile& file, const std::vector<Lookup>& lookups) {
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(Utf16ToUtf8(l.section + u"/" + l.key));
    EXPECT_EQ(file.GetValue(l.section, l.key), l.expected);
  }
}

}  // namespace

TEST(CProFile, ANewObjectHoldsOneSectionNamedDefault) {
  CProFile file;
  ASSERT_EQ(file.Sections().size(), 1u);
  // Clear leaves no sections and no current section (-1), and a lookup then gives "".
  EXPECT_EQ(file.Sections()[0]->name, u"default");
  EXPECT_EQ(file.currentSection, 0);
  EXPECT_FALSE(file.writeAnsi);
  EXPECT_EQ(file.separator, u'=');
  file.Clear();
  EXPECT_TRUE(file.Sections().empty());
  EXPECT_EQ(file.currentSection, -1);
  EXPECT_EQ(file.GetValue(u"any", u"key"), u"");
}

TEST(CProFile, ParsingAndLookup) {
  CProFile file;
  // Keys and values are trimmed of spaces and tabs but not of U+3000, and a value runs from the
  // first '='. Section lines are trimmed, take full-width brackets on either side, and have their
  // names trimmed, so "[ A ]" is A. Lines before the first section go to section 0, and duplicate
  // keys stay separate fields.
  file.Parse(Utf16Le(
      u"top=zero\r\n"
      u"[A]\r\n"
      u"k=1\r\n"
      u"  spaced  =  value with = inside \t\r\n"
      u"=starts with separator\r\n"
      u"K=upper\r\n"
      u"k=second\r\n"
      u"; a comment line\r\n"
      u"\t [B] \r\n"
      u"k=2\r\n"
      u"\uFF3BWide\uFF3D\n"
      u"w=\u3000kept\u3000\n"
      u"[Mixed\uFF3D\n"
      u"m=mixed\n"
      u"[ A ]\r\n"
      u"k=later A\n"
      u"last=no line end"));
  EXPECT_FALSE(file.writeAnsi);
  // "spaced" lives only in the first A, and only the last A is searched, so it reads "".
  ExpectValues(file, {
                         {u"A", u"k", u"later A"},  // the last section named A
                         {u"B", u"k", u"2"},
                         {u"Nowhere", u"top", u"zero"},  // section 0 when none is so named
                         {u"Nowhere", u"k", u""},
                         {u"A", u"spaced", u""},  // that field is in the first A
                         {u"Wide", u"w", u"\u3000kept\u3000"},
                         {u"Mixed", u"m", u"mixed"},
                         {u"A", u"last", u"no line end"},
                     });
  // The first section named A, read directly.
  const CSection& firstA = *file.Sections()[1];
  ASSERT_EQ(firstA.name, u"A");
  // The five fields are k, spaced, the empty key, K and the second k; the comment line adds none.
  ASSERT_EQ(firstA.fields.size(), 5u);
  EXPECT_EQ(firstA.fields[1]->key, u"spaced");
  EXPECT_EQ(firstA.fields[1]->value, u"value with = inside");
  EXPECT_EQ(firstA.fields[2]->key, u"");
  EXPECT_EQ(firstA.fields[2]->value, u"starts with separator");
  EXPECT_EQ(firstA.fields[3]->key, u"K");  // case counts: a different key
  EXPECT_EQ(firstA.fields[4]->value, u"second");
}

TEST(CProFile, WrittenForm) {
  CProFile file;
  file.Parse(Utf16Le(u"zero=0\n[S]\n  key = value \n;dropped\n\n[T]\n"));
  // Serializing writes UTF-16LE with CRLF and trimmed fields, and drops comments and blank lines.
  // Section 0 is written without a header line, so "zero=0" comes first.
  EXPECT_EQ(file.Serialize(), Utf16Le(u"zero=0\r\n[S]\r\nkey=value\r\n[T]\r\n"));
}

TEST(CProFile, FormsOnDisk) {
  struct Case {
    std::string name;
    std::string bytes;
    bool ansi;
    std::u16string value;
  };
  // Bytes without the FF FE mark are read as ANSI, except the two-byte input here. An ANSI value
  // ends at a zero byte, so k reads "ab".
  const std::vector<Case> cases = {
      {"utf16", Utf16Le(u"[S]\r\nk=\u65E5\u672C\r\n"), false, u"\u65E5\u672C"},
      {"ansi", "[S]\r\nk=\x93\xFA\x96\x7B\r\n", true, u"\u65E5\u672C"},
      {"ansi stops at a zero byte", std::string("[S]\nk=ab\0c\nz=1\n", 15), true, u"ab"},
      {"two bytes", "k=", false, u""},
      {"just a mark", "\xFF\xFE", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProFile file;
    file.Parse(c.bytes);
    EXPECT_EQ(file.writeAnsi, c.ansi);
    EXPECT_EQ(file.GetValue(u"S", u"k"), c.value);
  }
}

TEST(CProFile, ReleaseRewritesTheFileInTheFormItWasReadIn) {
  TempDir dir;
  const auto ansi = dir / "ansi.txt";
  WriteBytes(ansi, "; comment\n[S]\n k = \x93\xFA\x96\x7B \n");
  {
    CProFile file;
    EXPECT_TRUE(file.Load(ansi));
    EXPECT_TRUE(file.fileRead);
  }
  // Destruction rewrote the file in ANSI with the normalized layout: no comment, trimmed key and
  // value, CRLF.
  EXPECT_EQ(ReadBytes(ansi), "[S]\r\nk=\x93\xFA\x96\x7B\r\n");

  const auto utf16 = dir / "utf16.txt";
  WriteBytes(utf16, Utf16Le(u"[S]\nk=v\n"));
  { CProFile file; file.Load(utf16); }
  EXPECT_EQ(ReadBytes(utf16), Utf16Le(u"[S]\r\nk=v\r\n"));

  // A file that is not there is created, as UTF-16 with mark.
  const auto fresh = dir / "fresh.txt";
  {
    CProFile file;
    // A missing file loads without error, with fileRead false; destruction then creates it as
    // UTF-16 with mark.
    EXPECT_TRUE(file.Load(fresh));
    EXPECT_FALSE(file.fileRead);
    file.AddSection(u"S").AddField(u"k", u"v");
  }
  EXPECT_EQ(ReadBytes(fresh), Utf16Le(u"[S]\r\nk=v\r\n"));
}

// The ANSI form would turn characters it lacks into "?"; such content is written as UTF-16.
TEST(CProFile, AnsiFileWithCharactersItCannotHoldBecomesUtf16) {
  TempDir dir;
  const auto path = dir / "list.txt";
  WriteBytes(path, "[S]\r\nk=v\r\n");
  {
    CProFile file;
    file.Load(path);
    ASSERT_TRUE(file.writeAnsi);
    // These characters do not fit the ANSI form, so destruction writes UTF-16 instead and keeps
    // both sections.
    file.AddSection(u"T").AddField(u"path", u"/home/\u00E9t\u00E9/\U0001F600.txt");
  }
  CProFile back;
  back.Parse(ReadBytes(path));
  EXPECT_FALSE(back.writeAnsi);
  EXPECT_EQ(back.GetValue(u"T", u"path"), u"/home/\u00E9t\u00E9/\U0001F600.txt");
  EXPECT_EQ(back.GetValue(u"S", u"k"), u"v");
}

TEST(CProFile, FlushReportsAFailureAndKeepsTheOldFile) {
  TempDir dir;
  CProFile file;
  file.Load(dir / "no-such-folder" / "x.txt");
  std::string error;
  // Flush into a missing folder fails with a message and does not create that folder.
  EXPECT_FALSE(file.Flush(&error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));

  // Unbind: released without writing.
  const auto kept = dir / "kept.txt";
  WriteBytes(kept, "; keep me\n[S]\nk=v\n");
  {
    CProFile readOnly;
    readOnly.Load(kept);
    // Once unbound, destruction writes nothing, so the comment and the LF line ends survive.
    readOnly.Unbind();
  }
  EXPECT_EQ(ReadBytes(kept), "; keep me\n[S]\nk=v\n");
}

// Reading appends to what the object holds: fields before the file's first section line go to
// the current section, and nowhere once Clear left none current.
TEST(CProFile, ReadingAppendsToTheCurrentContent) {
  CProFile file;
  file.AddSection(u"Mine").AddField(u"a", u"1");
  // The new section Mine is current, so "b=2" joins it, and "[Theirs]" becomes section 2 and the
  // new current one.
  file.Parse(Utf16Le(u"b=2\n[Theirs]\nc=3\n"));
  ASSERT_EQ(file.Sections().size(), 3u);
  EXPECT_EQ(file.Sections()[1]->fields.size(), 2u);
  EXPECT_EQ(file.GetValue(u"Mine", u"b"), u"2");
  EXPECT_EQ(file.GetValue(u"Theirs", u"c"), u"3");
  EXPECT_EQ(file.currentSection, 2);

  CProFile cleared;
  cleared.Clear();
  // After Clear no section is current, so "lost=1" is dropped before "[S]" starts a section.
  cleared.Parse(Utf16Le(u"lost=1\n[S]\nkept=2\n"));
  ASSERT_EQ(cleared.Sections().size(), 1u);
  EXPECT_EQ(cleared.GetValue(u"S", u"kept"), u"2");
  EXPECT_EQ(cleared.GetValue(u"S", u"lost"), u"");
}
