#include "settings/PrivateProfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "core/Utf.h"
#include "tests/settings/TempDir.h"

namespace {

using Form = PrivateProfile::Form;

PrivateProfile Parsed(std::string_view bytes) {
  PrivateProfile p;
  p.Parse(bytes);
  return p;
}

std::string Utf16Le(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::string Narrow(std::u16string_view s) { return Utf16ToUtf8(s); }

}  // namespace

TEST(PrivateProfile, Lookup) {
  const PrivateProfile p = Parsed(
      "top=before any section\r\n"
      "[Setting Item]\r\n"
      "  Tatob = 1  \r\n"
      "tatob=2\r\n"  // a second entry of the same key: the first wins
      "FontName=\"  MS Gothic  \"\r\n"
      "Single='quoted'\r\n"
      "Half=\"open\r\n"
      "Eq=a=b\r\n"
      "; comment=not special\r\n"
      "Empty=\r\n"
      "[SETTING ITEM]\r\n"  // a second section of the same name: never read
      "Tatob=3\r\n"
      "Only=second\r\n"
      "[ Other ]\r\n"
      "Key=other\r\n");
  struct Case {
    std::u16string section, key;
    std::optional<std::u16string> expected;
  };
  const std::vector<Case> cases = {
      {u"Setting Item", u"Tatob", u"1"},
      {u"setting item", u"TATOB", u"1"},
      {u"Setting Item", u"FontName", u"  MS Gothic  "},
      {u"Setting Item", u"Single", u"quoted"},
      {u"Setting Item", u"Half", u"\"open"},
      {u"Setting Item", u"Eq", u"a=b"},
      {u"Setting Item", u"; comment", u"not special"},
      {u"Setting Item", u"Empty", u""},
      {u"Setting Item", u"Only", std::nullopt},
      {u"Setting Item", u"Missing", std::nullopt},
      {u"Other", u"key", u"other"},
      {u"Nowhere", u"Key", std::nullopt},
      {u"", u"top", std::nullopt},  // entries before the first section belong to no section
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.section + u"/" + c.key));
    EXPECT_EQ(p.Find(c.section, c.key), c.expected);
  }
  EXPECT_EQ(p.GetString(u"Nowhere", u"Key", u"fallback"), u"fallback");
  EXPECT_EQ(p.EntryCount(u"Setting Item"), 7u);  // "tatob" counts once
  EXPECT_EQ(p.EntryCount(u"Nowhere"), 0u);
}

TEST(PrivateProfile, LeadingIntegers) {
  struct Case {
    std::u16string text;
    std::optional<int32_t> expected;
  };
  const std::vector<Case> cases = {
      {u"12", 12},
      {u"  -7px", -7},
      {u"+3", 3},
      {u"abc", 0},
      {u"0x10", 0},
      {u"-", 0},
      {u"", std::nullopt},
      {u"   ", std::nullopt},
      {u"2147483647", INT32_MAX},
      {u"99999999999999999999999", INT32_MAX},
      {u"-2147483648", INT32_MIN},
      {u"-99999999999999999999999", INT32_MIN},
      {u"\uFF11\uFF12", 0},  // full-width digits are not decimal digits here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    EXPECT_EQ(PrivateProfile::ParseLeadingInt(c.text), c.expected);
  }
  const PrivateProfile p = Parsed("[S]\nnum=42abc\nempty=\nword=yes\n");
  EXPECT_EQ(p.GetInt(u"S", u"num", -1), 42);
  EXPECT_EQ(p.GetInt(u"S", u"empty", -1), -1);  // an empty value reads as the default
  EXPECT_EQ(p.GetInt(u"S", u"word", -1), 0);    // a value without a number reads as 0
  EXPECT_EQ(p.GetInt(u"S", u"missing", -1), -1);
}

TEST(PrivateProfile, DetectsTheForm) {
  struct Case {
    std::string bytes;
    Form form;
    std::u16string value;
  };
  const std::vector<Case> cases = {
      {"[S]\r\nk=abc\r\n", Form::Utf8, u"abc"},
      {"[S]\nk=\xE6\x97\xA5\xE6\x9C\xAC\n", Form::Utf8, u"\u65E5\u672C"},
      {"\xEF\xBB\xBF[S]\nk=\xE6\x97\xA5\n", Form::Utf8Bom, u"\u65E5"},
      {Utf16Le(u"[S]\r\nk=\u65E5\U0001F600\r\n"), Form::Utf16Le, u"\u65E5\U0001F600"},
      {"[S]\r\nk=\x93\xFA\x96\x7B\r\n", Form::Ansi, u"\u65E5\u672C"},  // Shift-JIS
      {"", Form::Utf8, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const PrivateProfile p = Parsed(c.bytes);
    EXPECT_EQ(p.ReadForm(), c.form);
    EXPECT_EQ(p.GetString(u"S", u"k"), c.value);
  }
}

// Reading and writing back without a change gives the same bytes, whatever the file holds.
TEST(PrivateProfile, UnchangedFilesComeBackByteForByte) {
  const std::vector<std::string> files = {
      "[S]\r\nk=v\r\n",
      "; written by hand\n\n[S]\nk = v \n\n\n[Unknown]\nx=1\nno separator here\n[]\n",
      "[S]\r\nlast line without end",
      "\xEF\xBB\xBF[S]\r\nname=\xE6\x97\xA5\xE6\x9C\xAC\r\n",
      Utf16Le(u"[S]\r\nk=\U0001F600\r\n"),
      Utf16Le(u"[S]\r\nlone=\xD800!\r\n") + "\x41",  // lone surrogate and an odd last byte
      "[S]\r\nk=\x93\xFA\x96\x7B\r\n",                  // Shift-JIS
      "[S]\r\nbad=\x81\r\nnul=a\0b\r\n",                // bytes that decode to nothing sensible
      std::string("\0\0\0", 3),
      "\r\r\r\n\n",
      "[unterminated\nk=v\n",
  };
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(Parsed(bytes).Serialize(), bytes);
  }
}

TEST(PrivateProfile, WritesChangeOnlyTheirOwnLine) {
  PrivateProfile p = Parsed(
      "; settings\r\n"
      "[A]\r\n"
      "  Keep = same  \r\n"
      "Change = old\r\n"
      "\r\n"
      "[B]\r\n"
      "x=1");
  p.WriteString(u"a", u"keep", u"same");       // reads as this already: untouched
  p.WriteString(u"A", u"CHANGE", u"new");      // keeps the file's spelling of the key
  p.WriteString(u"A", u"Added", u"a");         // before the blank line that ends section A
  p.WriteInt(u"B", u"y", -2);                  // the last line gets its line end
  p.WriteString(u"New Section", u"k", u"v");  // appended after a blank line
  EXPECT_EQ(p.Serialize(),
            "; settings\r\n"
            "[A]\r\n"
            "  Keep = same  \r\n"
            "Change=new\r\n"
            "Added=a\r\n"
            "\r\n"
            "[B]\r\n"
            "x=1\r\n"
            "y=-2\r\n"
            "\r\n"
            "[New Section]\r\n"
            "k=v\r\n");
  p.DeleteKey(u"a", u"change");
  EXPECT_FALSE(p.Find(u"A", u"Change").has_value());
  EXPECT_EQ(p.GetString(u"A", u"Added"), u"a");
}

TEST(PrivateProfile, NewFileIsUtf8WithLf) {
  PrivateProfile p;
  p.WriteString(u"S", u"k", u"\u65E5\u672C");
  EXPECT_EQ(p.WriteForm(), Form::Utf8);
  EXPECT_EQ(p.Serialize(), "[S]\nk=\xE6\x97\xA5\xE6\x9C\xAC\n");
}

// Every value reads back as written: blanks at the ends, quotes, separators, line breaks
// (which cannot stand in one line and become blanks).
TEST(PrivateProfile, ValuesReadBackAsWritten) {
  struct Case {
    std::u16string written, read;
  };
  const std::vector<Case> cases = {
      {u"plain", u"plain"},
      {u"", u""},
      {u"  leading", u"  leading"},
      {u"trailing\t", u"trailing\t"},
      {u" ", u" "},
      {u"\"quoted\"", u"\"quoted\""},
      {u"'single'", u"'single'"},
      {u"\"", u"\""},
      {u"\"\"", u"\"\""},
      {u"a=b=c", u"a=b=c"},
      {u"[not a section]", u"[not a section]"},
      {u"; not a comment", u"; not a comment"},
      {u"\u3000full-width blank\u3000", u"\u3000full-width blank\u3000"},
      {u"two\r\nlines", u"two  lines"},
      {u"cut\0here", u"cut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.written));
    PrivateProfile p;
    p.WriteString(u"S", u"k", c.written);
    const PrivateProfile back = Parsed(p.Serialize());
    EXPECT_EQ(back.GetString(u"S", u"k"), c.read);
    // One entry, one line: nothing leaked into a line of its own.
    EXPECT_EQ(back.EntryCount(u"S"), 1u);
  }
}

// A character the file's form cannot hold moves the whole file to a form that can.
TEST(PrivateProfile, NeverWritesACharacterTheFormCannotHold) {
  {
    PrivateProfile p = Parsed("[S]\r\nja=\x93\xFA\x96\x7B\r\n");  // Shift-JIS
    p.WriteString(u"S", u"ascii", u"abc");
    EXPECT_EQ(p.WriteForm(), Form::Ansi);
    EXPECT_EQ(p.Serialize(), "[S]\r\nja=\x93\xFA\x96\x7B\r\nascii=abc\r\n");
    p.WriteString(u"S", u"accent", u"caf\u00E9 \U0001F600");
    EXPECT_EQ(p.WriteForm(), Form::Utf8);
    const PrivateProfile back = Parsed(p.Serialize());
    EXPECT_EQ(back.ReadForm(), Form::Utf8);
    EXPECT_EQ(back.GetString(u"S", u"ja"), u"\u65E5\u672C");
    EXPECT_EQ(back.GetString(u"S", u"accent"), u"caf\u00E9 \U0001F600");
  }
  {
    PrivateProfile p = Parsed("[S]\nk=v\n");
    const std::u16string lone = u"a\xDC00z";
    p.WriteString(u"S", u"lone", lone);
    EXPECT_EQ(p.WriteForm(), Form::Utf16Le);
    const PrivateProfile back = Parsed(p.Serialize());
    EXPECT_EQ(back.GetString(u"S", u"lone"), lone);
    EXPECT_EQ(back.GetString(u"S", u"k"), u"v");
  }
}

// Whatever the bytes, reading does not crash, and writing one key keeps everything else.
TEST(PrivateProfile, RandomBytesSurvive) {
  std::mt19937 rng(12345);
  static const char kAlphabet[] = "[]=;\"' \t\r\n\0\xFF\xFE\x81\xE6" "abcAB";
  const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const size_t n = rng() % 200;
    for (size_t i = 0; i < n; ++i) bytes.push_back(alphabet[rng() % alphabet.size()]);
    if (round % 3 == 0) bytes = "\xFF\xFE" + bytes;
    SCOPED_TRACE(round);
    PrivateProfile p = Parsed(bytes);
    ASSERT_EQ(p.Serialize(), bytes);
    p.WriteString(u"Added", u"k", u"v");
    const PrivateProfile back = Parsed(p.Serialize());
    EXPECT_EQ(back.GetString(u"Added", u"k"), u"v");
  }
}

TEST(PrivateProfile, LoadAndSave) {
  TempDir dir;
  PrivateProfile p;
  std::string error;
  EXPECT_TRUE(p.Load(dir / "missing.ini", &error));
  EXPECT_EQ(p.Serialize(), "");

  EXPECT_FALSE(p.Load(dir.path(), &error));  // a folder cannot be read as a file
  EXPECT_FALSE(error.empty());

  const std::string bytes = "[S]\r\nk=v\r\n";
  WriteBytes(dir / "a.ini", bytes);
  ASSERT_TRUE(p.Load(dir / "a.ini"));
  p.WriteString(u"S", u"k", u"w");
  ASSERT_TRUE(p.Save(dir / "a.ini", &error)) << error;
  EXPECT_EQ(ReadBytes(dir / "a.ini"), "[S]\r\nk=w\r\n");
}

// A write that fails half-way (here: the file-size limit) leaves the old file whole.
TEST(PrivateProfile, FailedSaveLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string old = "[S]\r\nk=old\r\n";
  WriteBytes(dir / "a.ini", old);
  PrivateProfile p;
  ASSERT_TRUE(p.Load(dir / "a.ini"));
  p.WriteString(u"S", u"k", std::u16string(100000, u'x'));

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* previous = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool saved_ok = p.Save(dir / "a.ini", &error);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);

  EXPECT_FALSE(saved_ok);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadBytes(dir / "a.ini"), old);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u) << "a temporary file was left behind";
}
