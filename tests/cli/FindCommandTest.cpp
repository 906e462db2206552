// Whole-process tests of `qmorph find`: places, merging, JSON groups, encodings, errors and
// exit statuses. Encoded fixtures are made with glibc iconv, independently of our codecs.

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST_F(FindCommand, HelpFollowsTheUsualForm) {
  Outcome r = Find({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Usage: qmorph find", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("--json"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

}  // namespace
