// Whole-process tests of `qmorph find`: places, merging, JSON groups, encodings, errors and
// exit statuses. Encoded fixtures are made with glibc iconv, independently of our codecs.

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::string Iconv(const std::string& utf8, const char* to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
  std::string out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* o = out.data();
  size_t outLeft = out.size();
  EXPECT_NE(iconv(cd, &in, &inLeft, &o, &outLeft), static_cast<size_t>(-1)) << to;
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class FindCommand : public testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qm_find_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // Runs `qmorph find` with the arguments, each quoted for the shell, and standard input.
  Outcome Find(const std::vector<std::string>& args, const std::string& stdinBytes = "") {
    std::string cmd = Quote(QMORPH_PATH) + " find";
    for (const std::string& a : args) cmd += " " + Quote(a);
    cmd += " <" + Quote(Write("stdin.bin", stdinBytes)) + " >" + Quote((dir_ / "out").string()) +
           " 2>" + Quote((dir_ / "err").string());
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir_ / "out"), Slurp(dir_ / "err")};
  }
  static std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? "'\\''"s : std::string(1, c);
    return q + "'";
  }

  fs::path dir_;
};

TEST_F(FindCommand, PrintsFileLineColumnAndTextOfEveryMatch) {
  const std::string f = Write("a.txt", "one two\r\nthree two two\nlast\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"literal on several lines", {"two", f}, f + ":1:5:two\n" + f + ":2:7:two\n" + f + ":2:11:two\n"},
      {"anchors at CR LF and LF line ends", {"^\\a+", f},
       f + ":1:1:one\n" + f + ":2:1:three\n" + f + ":3:1:last\n"},
      {"end of line", {"\\a+$", f}, f + ":1:5:two\n" + f + ":2:11:two\n" + f + ":3:1:last\n"},
      {"word boundaries", {"<t\\a+>", f}, f + ":1:5:two\n" + f + ":2:1:three\n" + f + ":2:7:two\n" + f + ":2:11:two\n"},
      {"match spanning a line end", {"two\\nlast", f}, f + ":2:11:two\nlast\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = Find(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(FindCommand, JapaneseTextInEachEncodingGivesTheSamePlaces) {
  // Columns count characters, not bytes or code units.
  const std::string text = "吾輩は猫である。\r\n名前はまだ無い。ネコ科の猫。\n";
  const std::string expected = ":1:4:猫\n:2:9:ネコ\n:2:13:猫\n";
  struct Fixture {
    const char* name;
    std::string bytes;
    const char* encoding;  // forced with --encoding, or null to detect
  } fixtures[] = {
      {"utf8", text, nullptr},
      {"utf8 with mark", "\xEF\xBB\xBF" + text, nullptr},
      {"shift-jis", Iconv(text, "CP932"), nullptr},
      {"shift-jis forced", Iconv(text, "CP932"), "sjis"},
      {"euc-jp", Iconv(text, "EUC-JP"), nullptr},
      {"utf-16le", "\xFF\xFE" + Iconv(text, "UTF-16LE"), nullptr},
  };
  for (const Fixture& fx : fixtures) {
    SCOPED_TRACE(fx.name);
    const std::string f = Write("ja.txt", fx.bytes);
    std::vector<std::string> args = {"-e", "猫|\\K+", f};
    if (fx.encoding != nullptr) args.insert(args.begin(), "--encoding="s + fx.encoding);
    Outcome r = Find(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string want;
    for (size_t at = 0, next; at < expected.size(); at = next + 1) {
      next = expected.find('\n', at);
      want += f + expected.substr(at, next - at + 1);
    }
    EXPECT_EQ(r.out, want);
  }
}

TEST_F(FindCommand, ALiteralIsFoundAtTheSamePlacesInEveryEncoding) {
  // A plain word is searched for in the bytes of UTF-8 and ASCII files, and in the decoded text
  // of the others; the places must not tell the two apart.
  const std::string text = "吾輩は猫である。\r\n名前はまだ無い。\U0001F600猫の猫。\n";
  struct Fixture {
    const char* name;
    std::string bytes;
  } fixtures[] = {
      {"utf8", text},
      {"utf8 with mark", "\xEF\xBB\xBF" + text},
      {"shift-jis", Iconv(text.substr(0, text.find("\U0001F600")) + "X猫の猫。\n", "CP932")},
      {"euc-jp", Iconv(text.substr(0, text.find("\U0001F600")) + "X猫の猫。\n", "EUC-JP")},
      {"jis", Iconv(text.substr(0, text.find("\U0001F600")) + "X猫の猫。\n", "ISO-2022-JP")},
      {"utf-16le", "\xFF\xFE" + Iconv(text, "UTF-16LE")},
  };
  for (const Fixture& fx : fixtures) {
    SCOPED_TRACE(fx.name);
    const std::string f = Write("ja.txt", fx.bytes);
    for (const std::string& query : {"-e猫"s, "--plain=猫"s}) {
      Outcome r = Find({query, f});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, f + ":1:4:猫\n" + f + ":2:10:猫\n" + f + ":2:12:猫\n");
    }
    EXPECT_EQ(Find({"-c", "-e", "猫", f}).out, f + ":3\n");
    EXPECT_EQ(Find({"-l", "-e", "猫", f}).out, f + "\n");
    EXPECT_EQ(Find({"-q", "-e", "猫", f}).status, 0);
    EXPECT_EQ(Find({"-e", "犬", f}).status, 1);
  }
  const std::string ascii = Write("a.txt", "one two\r\nthree two two\n");
  EXPECT_EQ(Find({"-e", "two", ascii}).out, ascii + ":1:5:two\n" + ascii + ":2:7:two\n" + ascii + ":2:11:two\n");
}

TEST_F(FindCommand, ASurrogatePairIsOneColumn) {
  const std::string f = Write("emoji.txt", "\xF0\x9F\x98\x80x\xF0\x9F\x98\x80y\n");
  Outcome r = Find({"[xy]", f});
  EXPECT_EQ(r.out, f + ":1:2:x\n" + f + ":1:4:y\n");
  // A match starting on the second unit of a pair is in that character's column; the lone
  // unit is kept exactly in JSON.
  Outcome half = Find({"--json", "-e", ".x", "-e", ".y", f});
  EXPECT_NE(half.out.find("\"column\":1,\"start\":1,\"end\":3,\"pattern\":0,\"text\":\"\\ude00x\""),
            std::string::npos)
      << half.out;
  EXPECT_NE(half.out.find("\"column\":3,\"start\":4,\"end\":6,\"pattern\":1"), std::string::npos)
      << half.out;
}

TEST_F(FindCommand, SeveralPatternsAreMergedInTextOrder) {
  const std::string f = Write("m.txt", "cat dog cat\nbird\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"two patterns interleave", {"-e", "dog|bird", "-e", "cat", f},
       f + ":1:1:cat\n" + f + ":1:5:dog\n" + f + ":1:9:cat\n" + f + ":2:1:bird\n"},
      {"overlapping matches of different patterns", {"-e", "cat d", "-eat", f},
       f + ":1:1:cat d\n" + f + ":1:2:at\n" + f + ":1:10:at\n"},
      {"the same span from two patterns once", {"-e", "c.t", "--regexp=cat", f},
       f + ":1:1:cat\n" + f + ":1:9:cat\n"},
      {"plain text with pattern characters", {"--plain", "t d", "--plain=(", "-e", "d.g", f},
       f + ":1:3:t d\n" + f + ":1:5:dog\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = Find(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  const std::string meta = Write("meta.txt", "a.b(c) axb(c)\n");
  Outcome plain = Find({"--plain", "a.b(c)", meta});
  EXPECT_EQ(plain.out, meta + ":1:1:a.b(c)\n");
}

TEST_F(FindCommand, JsonGivesOffsetsOfTheMatchAndOfTheGroupsThatTookPart) {
  const std::string f = Write("j.txt", "k=1\nkey=\"v\\al\"\n");
  Outcome r = Find({"--json", "(\\a+)=(\\d)?(\\~n*)", f});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string name = "\"file\":\"" + f + "\"";
  EXPECT_EQ(r.out,
            "{" + name + ",\"line\":1,\"column\":1,\"start\":0,\"end\":3,\"pattern\":0,\"text\":\"k=1\","
            "\"groups\":[{\"group\":1,\"start\":0,\"end\":1,\"text\":\"k\"},"
            "{\"group\":2,\"start\":2,\"end\":3,\"text\":\"1\"},"
            "{\"group\":3,\"start\":3,\"end\":3,\"text\":\"\"}]}\n"
            "{" + name + ",\"line\":2,\"column\":1,\"start\":4,\"end\":14,\"pattern\":0,"
            "\"text\":\"key=\\\"v\\\\al\\\"\","
            "\"groups\":[{\"group\":1,\"start\":4,\"end\":7,\"text\":\"key\"},"
            "{\"group\":3,\"start\":8,\"end\":14,\"text\":\"\\\"v\\\\al\\\"\"}]}\n");
}

TEST_F(FindCommand, EmptyMatchesMoveOnByOneUnit) {
  struct Case {
    const char* name;
    std::string text;
    std::string pattern;
    std::string places;  // line:column of each match, space separated
  } cases[] = {
      {"empty everywhere but the very end", "ab", "x*", "1:1 1:2"},
      {"not again where a match ended", "baa", "a*", "1:1 1:2"},
      {"empty text", "", "x*", "1:1"},
      {"line ends", "a\nb\n", "$", "1:2 2:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = Find({"--json", c.pattern}, c.text);
    std::string places;
    for (size_t at = r.out.find("\"line\":"); at != std::string::npos; at = r.out.find("\"line\":", at + 1)) {
      const size_t comma = r.out.find(',', at);
      const size_t col = r.out.find("\"column\":", at) + 9;
      places += (places.empty() ? "" : " ") + r.out.substr(at + 7, comma - at - 7) + ":" +
                r.out.substr(col, r.out.find(',', col) - col);
    }
    EXPECT_EQ(places, c.places) << r.out;
    EXPECT_EQ(r.status, 0);
  }
}

TEST_F(FindCommand, ReadsStandardInputAndSearchesPastNulCharacters) {
  Outcome in = Find({"b"}, "ab\nb");
  EXPECT_EQ(in.out, "(standard input):1:2:b\n(standard input):2:1:b\n");
  const std::string nul = Write("nul.bin", "xab\0ab\n"s);
  Outcome r = Find({"-e", "ab", nul});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, nul + ":1:2:ab\n" + nul + ":1:5:ab\n");
}

TEST_F(FindCommand, ExitStatusTellsFoundNoneOrTrouble) {
  const std::string f = Write("e.txt", "abc\n");
  const std::string missing = (dir_ / "missing.txt").string();
  std::string exponential(60, 'a');
  const std::string slow = Write("slow.txt", exponential + "!c\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;  // a part of standard error
  } cases[] = {
      {"no match", {"xyz", f}, 1, "", ""},
      {"refused by the pre-check", {"(ab", f}, 2, "", "bad pattern '(ab': Regexpression have err"},
      {"two operators in a row", {"-e", "b", "-e", "a**", f}, 2, "", "bad pattern 'a**': Regexpression have err"},
      {"refused by the compiler", {"a{2}{3}", f}, 2, "", "bad pattern 'a{2}{3}': nested *?+"},
      {"missing file after a match", {"b", f, missing}, 2, f + ":1:2:b\n", "missing.txt: No such file"},
      {"missing file only", {"b", missing}, 2, "", "No such file"},
      {"no pattern", {}, 2, "", "no pattern"},
      {"unknown option", {"--frob", "a", f}, 2, "", "unknown option '--frob'"},
      {"unknown encoding", {"--encoding", "latin1", "a", f}, 2, "", "unknown encoding 'latin1'"},
      {"option without its value", {"a", f, "-e"}, 2, "", "option '-e' needs an argument"},
      {"search out of time", {"--time-limit=0.2", "(a|aa)*c", slow}, 2, "", "stopped: the time limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = Find(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

// Former bug: a loop whose pass took nothing through a back-reference never ended, and the
// search stopped on the matcher's budget instead of finding the match.
TEST_F(FindCommand, ALoopThroughAnEmptyBackReferenceEnds) {
  Outcome r = Find({"(b)?(a|\\1)*c"}, "aac");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "(standard input):1:1:aac\n");
}

TEST_F(FindCommand, LongFilesKeepTheirLineNumbers) {
  std::string text;
  const int lines = 100000;
  for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string f = Write("long.txt", text);
  Outcome r = Find({"^line \\d+$", f});
  ASSERT_EQ(r.status, 0);
  std::istringstream out(r.out);
  std::string row;
  int n = 0;
  while (std::getline(out, row)) {
    ++n;
    ASSERT_EQ(row, f + ":" + std::to_string(n) + ":1:line " + std::to_string(n));
  }
  EXPECT_EQ(n, lines);
}

// fileOut, what a search printed for file f, is inputOut, what it printed for the same bytes
// on standard input, with the file's name.
void ExpectSameButForTheName(const std::string& fileOut, const std::string& inputOut, const std::string& f) {
  std::string expected;
  for (std::size_t at = 0, next; at < inputOut.size(); at = next + 16) {
    next = std::min(inputOut.find("(standard input)", at), inputOut.size());
    expected.append(inputOut, at, next - at);
    if (next < inputOut.size()) expected += f;
  }
  ASSERT_TRUE(fileOut == expected) << "first difference at byte "
                                   << std::mismatch(fileOut.begin(), fileOut.end(), expected.begin(), expected.end()).first - fileOut.begin();
}

// A file whose matches cannot hold a line feed is searched a window of lines at a time as it is
// read; standard input is searched whole. Both must print the same. In ASCII text the windows
// are cut at the last line feed before the last byte of each 64 KiB read, so the fixtures put
// line ends of each kind there: an empty line, CR LF, a word running up to the cut and on after
// it, and a file that ends at a cut.
TEST_F(FindCommand, AFileSearchedInWindowsPrintsWhatTheWholeTextGives) {
  constexpr std::size_t kBlock = std::size_t{64} << 10;
  auto lines = [](std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i)
      text += i % 7 == 0 ? "\n" : i % 5 == 0 ? "ab 12 cd and more words\r\n" : "line " + std::to_string(i) + " and more words aa\n";
    text.resize(size);
    return text;
  };
  // What comes just before and just after `at`.
  auto place = [](std::string& text, std::size_t at, const std::string& before, const std::string& after) {
    text.replace(at - before.size(), before.size() + after.size(), before + after);
  };
  std::string uneven = lines(3 * kBlock + 500);
  place(uneven, kBlock - 1, "end a\n", "\n\nx a");
  place(uneven, 2 * kBlock - 1, "word\r\n", "word 12\r\n");
  place(uneven, 3 * kBlock - 1, "aaaa\n", "aa");
  uneven += "last a";  // no line end at the end
  std::string even = lines(2 * kBlock);
  place(even, kBlock - 1, "\r\n", "a");
  place(even, 2 * kBlock, "tail a\n", "");

  const std::vector<std::vector<std::string>> searches = {
      {"$"}, {"^$"}, {"a+$"}, {"^\\a+>"}, {"--json", "(a)(\\d)?"}, {"--lines", "^$"},
      {"-c", "^"}, {"-e", "a$", "-e", "^\\d*"}, {"--plain", "b 1"},
  };
  for (const std::string* bytes : {&uneven, &even}) {
    const std::string f = Write("windows.txt", *bytes);
    for (const std::vector<std::string>& search : searches) {
      std::vector<std::string> onFile = search, onInput = search;
      onFile.push_back(f);
      onInput.push_back("-");
      const Outcome file = Find(onFile);
      const Outcome input = Find(onInput, *bytes);
      SCOPED_TRACE(testing::PrintToString(search));
      ASSERT_EQ(file.status, input.status) << file.err;
      ASSERT_FALSE(file.out.empty());
      ExpectSameButForTheName(file.out, input.out, f);
    }
  }
}

// A search whose every match holds a literal and no line feed reads a UTF-8 file's bytes, and
// decodes only the lines where the literal's bytes are; the rest is counted. Standard input is
// searched whole. The fixture has Japanese text, four-byte characters (two units each, which the
// offsets must count), CR LF, lines with the literal near and far from each other, and a line
// longer than a read; the files after it are what the lines may not be searched in: text that
// turns out not to be UTF-8, or to hold a NUL, only at its end, a byte-order mark, and ASCII
// with an escape (JIS).
TEST_F(FindCommand, AFileSearchedInTheLinesOfItsLiteralPrintsWhatTheWholeTextGives) {
  std::string text;
  for (int i = 0; text.size() < (std::size_t{700} << 10); ++i) {
    text += i % 3 == 0 ? "\xF0\x9F\x98\x80 2026\xE5\xB9\xB4" : "\xE3\x81\x82 ";
    text += std::to_string(i % 13) + (i % 11 == 0 ? "\xE6\x9C\x88 ab 12\xE6\x9C\x88\r\n" : " text of a line ab\n");
    if (i == 5000) text += std::string(300 << 10, 'x') + "12\xE6\x9C\x88\n";
  }
  const std::string late = text + "\xE6\x9C\x88\x80\n";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"ja.txt", text},
      {"late.txt", late},
      {"nul.txt", text + "12\xE6\x9C\x88 " + std::string(1, '\0')},
      {"bom.txt", "\xEF\xBB\xBF" + text},
      {"jis.txt", "\x1B$B 12\xE6\x9C\x88\n"},
  };
  const std::vector<std::vector<std::string>> searches = {
      {"--json", "([0-9]+)\xE5\xB9\xB4"}, {"\\d+\xE6\x9C\x88"}, {"--lines", "ab \\d"},
      {"-c", "\xE6\x9C\x88"}, {"--json", "--plain", "ab 1"}, {"-l", "x12"}, {"--lines", "\\d+\xE6\x9C\x88\\s*$"},
  };
  for (const auto& [name, bytes] : files) {
    const std::string f = Write(name, bytes);
    for (const std::vector<std::string>& search : searches) {
      std::vector<std::string> onFile = search, onInput = search;
      onFile.push_back(f);
      onInput.push_back("-");
      const Outcome file = Find(onFile);
      const Outcome input = Find(onInput, bytes);
      SCOPED_TRACE(name + " " + testing::PrintToString(search));
      ASSERT_EQ(file.status, input.status) << file.err;
      if (name == "ja.txt") {
        ASSERT_FALSE(file.out.empty());
      }
      ExpectSameButForTheName(file.out, input.out, f);
    }
  }
}

// A small tree: files in name order with their subfolders first, a binary file, one whose
// bytes do not come back from their encoding, and Shift-JIS text.
class FindTree : public FindCommand {
protected:
  void SetUp() override {
    FindCommand::SetUp();
    fs::create_directories(dir_ / "t/a/b");
    Write("t/a/b/x.txt", "cat cat\n");
    Write("t/a/y.txt", "a cat\n");
    Write("t/a/z.htm", "cat\n");
    Write("t/a/bin.txt", "cat\0"s);
    Write("t/a/odd.txt", "\x82\xa0" "cat\x81");
    Write("t/a/same.txt", "dog\n");
    Write("t/a/ja.txt", Iconv("猫の cat\n", "CP932"));
    Write("t/top.txt", "cat\n");
  }
  std::string T(const std::string& relative) const { return (dir_ / relative).string(); }
};

TEST_F(FindTree, SearchesFoldersWithTheMasksInTheOrderApplyTakes) {
  const std::string t = T("t"), a = T("t/a");
  const std::string x = T("t/a/b/x.txt"), y = T("t/a/y.txt"), z = T("t/a/z.htm"), ja = T("t/a/ja.txt");
  const std::string skippedBin = "qmorph find: skipped " + T("t/a/bin.txt") + ": holds a NUL character (binary?)\n";
  const std::string skippedOdd = "qmorph find: skipped " + T("t/a/odd.txt") +
                                 ": its bytes do not survive decoding and encoding (ANSIC)\n";
  struct Case {
    int line;
    std::vector<std::string> args;
    int status;
    std::string out, err;  // both exactly
  } cases[] = {
      {__LINE__, {"-R", "cat", t}, 0,
       x + ":1:1:cat\n" + x + ":1:5:cat\n" + ja + ":1:4:cat\n" + y + ":1:3:cat\n" + z + ":1:1:cat\n" +
           T("t/top.txt") + ":1:1:cat\n",
       skippedBin + skippedOdd},
      {__LINE__, {"--mask=*.htm; *.txt", "-R", "-e", "猫|cat", a}, 0,
       z + ":1:1:cat\n" + x + ":1:1:cat\n" + x + ":1:5:cat\n" + ja + ":1:1:猫\n" + ja + ":1:4:cat\n" +
           y + ":1:3:cat\n",
       skippedBin + skippedOdd},
      {__LINE__, {"cat", a}, 0, ja + ":1:4:cat\n" + y + ":1:3:cat\n" + z + ":1:1:cat\n", skippedBin + skippedOdd},
      {__LINE__, {"--no-messages", "-Rc", "cat", a}, 0,
       x + ":2\n" + ja + ":1\n" + T("t/a/same.txt") + ":0\n" + y + ":1\n" + z + ":1\n", ""},
      {__LINE__, {"--no-messages", "-Rl", "--mask", "*.txt", "cat", t}, 0, x + "\n" + ja + "\n" + y + "\n" + T("t/top.txt") + "\n", ""},
      {__LINE__, {"-Rq", "cat", t}, 0, "", ""},
      {__LINE__, {"-Rq", "--no-messages", "mouse", t}, 1, "", ""},
      {__LINE__, {"-Rl", "--no-messages", "mouse", t}, 1, "", ""},
      // A file named on the command line is searched whatever it holds.
      {__LINE__, {"cat", T("t/a/bin.txt")}, 0, T("t/a/bin.txt") + ":1:1:cat\n", ""},
      // A path that is missing is reported in its place; the others are still searched.
      {__LINE__, {"-l", "cat", T("t/missing"), y}, 2, y + "\n",
       "qmorph find: " + T("t/missing") + ": No such file or directory\n"},
      {__LINE__, {"-c", "cat", "-", y}, 0, "(standard input):0\n" + y + ":1\n", ""},
      {__LINE__, {"-c", "--json", "cat", y}, 2, "",
       "qmorph find: --json prints matches; it cannot be combined with --count or --files-with-matches\n"
       "Try 'qmorph find --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Outcome r = Find(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(FindTree, ListsTheFilesApplyWouldChange) {
  const std::string cmd = Quote(QMORPH_PATH) + " apply --dry-run --no-undo -R --mask '*.txt;*.htm' -p cat dog " +
                          Quote(T("t")) + " 2>/dev/null >" + Quote(T("apply.out"));
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string would;
  std::istringstream in(Slurp(T("apply.out")));
  for (std::string row; std::getline(in, row);) would += row.substr(14, row.find(" (") - 14) + "\n";
  Outcome r = Find({"-Rl", "--mask=*.txt;*.htm", "cat", T("t")});
  EXPECT_EQ(r.out, would);
  EXPECT_NE(would, "");
}

// A file in a folder is searched only when its bytes come back from its encoding; UTF-8 is
// told apart at its edges (the expectations are those of decoding and encoding again).
TEST_F(FindCommand, AFileInAFolderIsSearchedOnlyWhenItsBytesComeBack) {
  const std::string text = "猫の cat\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool searched;
  } cases[] = {
      {"valid", text, true},
      {"mark", "\xEF\xBB\xBF" + text, true},
      {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + text, true},
      {"four bytes", text + "\xF0\x9F\x98\x80", true},
      {"highest", text + "\xF4\x8F\xBF\xBF", true},
      {"lone surrogate", text + "\xED\xA0\x80", true},
      {"overlong", text + "\xC0\xAF", false},
      {"overlong three", text + "\xE0\x80\xAF", false},
      {"surrogate pair in six bytes", text + "\xED\xA0\xBD\xED\xB8\x80", false},
      {"past U+10FFFF", text + "\xF4\x90\x80\x80", false},
      {"cut short", text + "\xE7\x8C", false},
      {"mark, then overlong", "\xEF\xBB\xBF" + text + "\xC0\xAF", false},
  };
  fs::create_directories(dir_ / "u");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "u");
    fs::create_directories(dir_ / "u");
    const std::string f = Write("u/f.txt", c.bytes);
    Outcome r = Find({"-l", "cat", (dir_ / "u").string()});
    EXPECT_EQ(r.out, c.searched ? f + "\n" : "");
    EXPECT_EQ(r.err.find("skipped " + f) != std::string::npos, !c.searched) << r.err;
  }
}

TEST_F(FindTree, WithoutAPathATreeSearchIsOfTheWorkingFolder) {
  const std::string cmd = "cd " + Quote(T("t/a")) + " && " + Quote(QMORPH_PATH) +
                          " find -R -l --no-messages cat </dev/null >" + Quote(T("out"));
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Slurp(T("out")), "b/x.txt\nja.txt\ny.txt\nz.htm\n");
}

TEST_F(FindCommand, ColourIsAskedForOrTakenFromTheTerminal) {
  const std::string f = Write("c.txt", "one\ntwo three\n");
  const std::string name = "\33[35m\33[K" + f + "\33[m\33[K";
  const std::string sep = "\33[36m\33[K:\33[m\33[K";
  auto num = [](const char* n) { return "\33[32m\33[K"s + n + "\33[m\33[K"; };
  auto hit = [](const char* text) { return "\33[01;31m\33[K"s + text + "\33[m\33[K"; };
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {__LINE__, {"--color=always", "t\\a+", f},
       name + sep + num("2") + sep + num("1") + sep + hit("two") + "\n" + name + sep + num("2") + sep +
           num("5") + sep + hit("three") + "\n"},
      // A match over a line end is coloured on each line.
      {__LINE__, {"--colour=always", "e\\nt", f},
       name + sep + num("1") + sep + num("3") + sep + hit("e") + "\n" + hit("t") + "\n"},
      {__LINE__, {"--color=always", "-c", "two", f}, name + sep + "1\n"},
      {__LINE__, {"--color=always", "-l", "two", f}, name + "\n"},
      {__LINE__, {"--color=always", "--json", "-e", "two", f},
       "{\"file\":\"" + f + "\",\"line\":2,\"column\":1,\"start\":4,\"end\":7,\"pattern\":0,\"text\":\"two\",\"groups\":[]}\n"},
      {__LINE__, {"--color=never", "two", f}, f + ":2:1:two\n"},
      {__LINE__, {"--color", "two", f}, f + ":2:1:two\n"},  // auto: not a terminal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Outcome r = Find(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  Outcome bad = Find({"--color=sometimes", "two", f});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("invalid argument 'sometimes' for '--color'"), std::string::npos) << bad.err;
}

TEST_F(FindCommand, LinesPrintsEachLineWithAMatchOnce) {
  const std::string f = Write("l.txt", "one cat dog cat\nno\ntwo cat\nthree\nfour\n");
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string out;  // with "F" for the file name
  } cases[] = {
      {__LINE__, {"--lines", "cat"}, "F:1:one cat dog cat\nF:3:two cat\n"},
      {__LINE__, {"--lines", "-e", "cat\\nno", "-e", "four"}, "F:1:one cat dog cat\nF:2:no\nF:5:four\n"},
      // Matches of two patterns that overlap, and lines a match runs into, stay one block.
      {__LINE__, {"--lines", "-e", "cat\\nno", "-e", "o\\ntwo"}, "F:1:one cat dog cat\nF:2:no\nF:3:two cat\n"},
      {__LINE__, {"--lines", "$"}, "F:1:one cat dog cat\nF:2:no\nF:3:two cat\nF:4:three\nF:5:four\n"},
      // The later of --lines and -o wins.
      {__LINE__, {"--lines", "-o", "two"}, "F:3:1:two\n"},
      {__LINE__, {"-o", "--lines", "two"}, "F:3:two cat\n"},
      {__LINE__, {"--lines", "-c", "cat"}, "F:3\n"},
      // Highlights: overlapping matches as one, a match over a line end on each line.
      {__LINE__, {"--lines", "--color=always", "-e", "cat d", "-e", "at\\nno", "-e", "t d"},
       "\33[35m\33[KF\33[m\33[K\33[36m\33[K:\33[m\33[K\33[32m\33[K1\33[m\33[K\33[36m\33[K:\33[m\33[K"
       "one \33[01;31m\33[Kcat d\33[m\33[Kog c\33[01;31m\33[Kat\33[m\33[K\n"
       "\33[35m\33[KF\33[m\33[K\33[36m\33[K:\33[m\33[K\33[32m\33[K2\33[m\33[K\33[36m\33[K:\33[m\33[K"
       "\33[01;31m\33[Kno\33[m\33[K\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = c.args;
    args.push_back(f);
    Outcome r = Find(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string want;
    for (char ch : c.out) want += ch == 'F' ? f : std::string(1, ch);
    EXPECT_EQ(r.out, want);
  }
  Outcome json = Find({"--lines", "--json", "cat", f});
  EXPECT_EQ(json.status, 2);
  EXPECT_NE(json.err.find("cannot be combined with --lines"), std::string::npos) << json.err;
}

TEST_F(FindCommand, ParallelFilesPrintInFileOrder) {
  // Files of very different sizes, so that the workers finish out of order; a missing file
  // and a binary one among them, whose messages keep their places too.
  fs::create_directories(dir_ / "p");
  for (int i = 0; i < 40; ++i) {
    std::string text;
    const int lines = (i % 5 == 0) ? 20000 : 1 + i % 3;
    for (int l = 0; l < lines; ++l) text += "row " + std::to_string(l) + (l % 7 == 0 ? " hit\n" : "\n");
    Write("p/f" + std::to_string(100 + i) + ".txt", text);
  }
  Write("p/f120.txt", "hit\0"s);
  const std::string p = (dir_ / "p").string();
  for (const char* mode : {"", "-c", "-l", "--json"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> args = {"hit", p, (dir_ / "gone").string()};
    if (*mode) args.insert(args.begin(), mode);
    Outcome one = Find(args);
    args.insert(args.begin(), "-j3");
    Outcome three = Find(args);
    EXPECT_EQ(one.status, 2);
    EXPECT_EQ(three.status, 2);
    EXPECT_EQ(three.out, one.out);
    EXPECT_EQ(three.err, one.err);
    EXPECT_NE(one.err.find("skipped " + p + "/f120.txt"), std::string::npos) << one.err;
    EXPECT_GT(one.out.size(), 0u);
  }
  Outcome quiet = Find({"-j2", "-q", "hit", p});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
}

TEST_F(FindCommand, TheTimeLimitIsPerFileAndOutputThatCannotBeWrittenFails) {
  const std::string slow = Write("slow.txt", std::string(60, 'a') + "!c\n");
  const std::string fast = Write("fast.txt", "aac\n");
  for (const char* jobs : {"-j1", "-j2"}) {
    SCOPED_TRACE(jobs);
    Outcome r = Find({jobs, "--timeout=0.2", "(a|aa)*c", slow, fast});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, fast + ":1:1:aac\n");
    EXPECT_EQ(r.err, "qmorph find: " + slow + ": the search for '(a|aa)*c' stopped: the time limit was reached\n");
  }
  for (const char* jobs : {"-j1", "-j2"}) {
    SCOPED_TRACE(jobs);
    const std::string cmd = Quote(QMORPH_PATH) + " find " + jobs + " a " + Quote(fast) + " " + Quote(fast) +
                            " >/dev/full 2>" + Quote((dir_ / "err").string());
    const int raw = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_NE(Slurp(dir_ / "err").find("No space left on device"), std::string::npos);
  }
}

TEST_F(FindCommand, HelpFollowsTheUsualForm) {
  Outcome r = Find({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Usage: qmorph find", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("--json"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

}  // namespace
