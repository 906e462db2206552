// Whole-process tests of `qmorph detect` and `qmorph convert`. The fixtures are made with glibc
// iconv, independently of our own codecs, from one sample text.

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Kanji, kana, punctuation and ASCII that every one of the encodings holds with the same
// mapping in iconv and in the editor; CR LF and LF both present.
const std::string kSampleUtf8 =
    "第一章　吾輩は猫である。\r\n名前はまだ無い。どこで生れたか頓と見当がつかぬ。\n"
    "ASCII text, 123 (括弧) 「引用」\n";
// Half-width kana and NEC special characters: not in ISO-2022-JP.
const std::string kKanaUtf8 = "ﾊﾝｶｸ ｶﾀｶﾅ ①②③\n";

std::string Iconv(const std::string& bytes, const char* to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
  std::string out(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* o = out.data();
  size_t outLeft = out.size();
  size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  EXPECT_NE(r, static_cast<size_t>(-1)) << to;
  iconv(cd, nullptr, nullptr, &o, &outLeft);  // any closing escape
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

class CodecCommands : public testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qm_cli_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // Runs qmorph with the arguments (already quoted for the shell) and optional standard input.
  Outcome Qmorph(const std::string& args, const std::string& stdinBytes = "") {
    fs::path in = Write("stdin.bin", stdinBytes);
    std::string cmd = std::string("'") + QMORPH_PATH + "' " + args + " <'" + in.string() + "' >'" +
                      (dir_ / "stdout.bin").string() + "' 2>'" + (dir_ / "stderr.txt").string() + "'";
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir_ / "stdout.bin"), Slurp(dir_ / "stderr.txt")};
  }
  std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

  fs::path dir_;
};

struct Fixture {
  const char* name;    // --to / --from name
  const char* status;  // what detect prints
  std::string bytes;   // the sample in that encoding, as iconv writes it (marks included)
};

std::vector<Fixture> Fixtures() {
  const std::string withKana = kSampleUtf8 + kKanaUtf8;
  return {
      {"utf16be", "UNICODE BIG", "\xFE\xFF"s + Iconv(withKana, "UTF-16BE")},
      {"utf16le", "UNICODE", "\xFF\xFE"s + Iconv(withKana, "UTF-16LE")},
      {"utf8bom", "UTF8_BOM", "\xEF\xBB\xBF"s + withKana},
      {"utf8", "UTF8", withKana},
      {"sjis", "ANSIC", Iconv(withKana, "CP932")},
      {"euc", "EUC", Iconv(withKana, "EUC-JP-MS")},
      {"jis", "JIS", Iconv(kSampleUtf8, "ISO-2022-JP")},
  };
}

std::string SampleFor(const Fixture& f) {
  return std::string(f.name) == "jis" ? kSampleUtf8 : kSampleUtf8 + kKanaUtf8;
}

TEST_F(CodecCommands, DetectNamesTheEncodingOfEachFile) {
  std::string args = "detect";
  std::string expected;
  for (const Fixture& f : Fixtures()) {
    fs::path p = Write(std::string("sample.") + f.name, f.bytes);
    args += " " + Q(p);
    expected += p.string() + ": " + f.status + "\n";
  }
  fs::path tiny = Write("tiny.txt", "a");
  args += " " + Q(tiny);
  expected += tiny.string() + ": ????\n";
  Outcome r = Qmorph(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
}

TEST_F(CodecCommands, ConvertsEveryEncodingToUtf8AndBack) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    fs::path in = Write("in.txt", f.bytes);
    // Detected, to UTF-8 on standard output.
    Outcome toUtf8 = Qmorph("convert --to utf8 " + Q(in));
    ASSERT_EQ(toUtf8.status, 0) << toUtf8.err;
    EXPECT_EQ(toUtf8.out, SampleFor(f));
    // From UTF-8 on standard input to the encoding, into a file: iconv's bytes exactly.
    fs::path out = dir_ / "out.txt";
    Outcome back = Qmorph("convert --from=utf8 -t " + std::string(f.name) + " - " + Q(out), SampleFor(f));
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(Slurp(out), f.bytes);
    // Round trip through UTF-16 with the source encoding forced.
    fs::path wide = dir_ / "wide.txt";
    ASSERT_EQ(Qmorph("convert --from " + std::string(f.name) + " --to utf16le " + Q(in) + " " + Q(wide)).status, 0);
    Outcome again = Qmorph("convert --to " + std::string(f.name) + " " + Q(wide));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, f.bytes);
  }
}

TEST_F(CodecCommands, ErrorsExitNonZeroAndWriteNothing) {
  fs::path nul = Write("nul.bin", "abc\0def"s);
  fs::path lossy = Write("lossy.txt", "caf\xC3\xA9\n");
  fs::path out = dir_ / "never.txt";
  struct Case {
    const char* name;
    std::string args;
    int status;
    const char* message;
  } cases[] = {
      {"unknown target", "convert --to latin1 " + Q(lossy) + " " + Q(out), 2, "unknown encoding 'latin1'"},
      {"unknown source", "convert --from x --to utf8 " + Q(lossy) + " " + Q(out), 2, "unknown encoding 'x'"},
      {"no target", "convert " + Q(lossy) + " " + Q(out), 2, "--to"},
      {"unknown option", "convert --frobnicate --to utf8", 2, "unknown option"},
      {"missing input", "convert --to utf8 " + Q(dir_ / "missing.txt") + " " + Q(out), 1,
       "No such file or directory"},
      {"folder as input", "convert --to utf8 " + Q(dir_) + " " + Q(out), 1, "Is a directory"},
      {"nul in the text", "convert --to utf16le " + Q(nul) + " " + Q(out), 1, "NUL"},
      {"characters lost", "convert --to sjis " + Q(lossy) + " " + Q(out), 1, "--allow-loss"},
      {"detect without files", "detect", 2, "no file"},
      {"detect missing file", "detect " + Q(dir_ / "missing.txt"), 1, "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = Qmorph(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
  Outcome allowed = Qmorph("convert --allow-loss --to sjis " + Q(lossy));
  EXPECT_EQ(allowed.status, 0);
  EXPECT_EQ(allowed.out, "caf?\n");
  EXPECT_NE(allowed.err.find("warning"), std::string::npos);
}

// Bytes of Shift-JIS or EUC-JP that are no character of it (a JIS X 0212 character in EUC-JP,
// a stray byte) would be dropped or read as "?" or U+FFFD: the conversion is refused, whether
// the encoding is detected or given, the input a file read whole or standard input read in
// blocks, and nothing is written; --allow-loss converts what can be read, with a warning.
TEST_F(CodecCommands, InputBytesWithoutACharacterAreRefusedUnlessLossIsAllowed) {
  const std::string euc = "\xC6\xFC\xCB\xDC \x8F\xB0\xA1 \xC6\xFC\xCB\xDC\n";  // 日本 (JIS X 0212) 日本
  const std::string sjis = "\x93\xFA\x96\x7B \xFF \x93\xFA\x96\x7B\n";          // 日本 (no character) 日本
  fs::path eucFile = Write("x0212.euc", euc), sjisFile = Write("stray.sjis", sjis);
  fs::path out = dir_ / "never.txt";
  struct Case {
    const char* name;
    std::string args, input;
  } cases[] = {
      {"EUC-JP given, file", "convert -f euc -t utf8 " + Q(eucFile) + " " + Q(out), ""},
      {"EUC-JP given, standard input", "convert -f euc -t utf8 - " + Q(out), euc},
      {"EUC-JP detected", "convert -t utf8 " + Q(eucFile) + " " + Q(out), ""},
      {"Shift-JIS given, standard input", "convert -f sjis -t utf8 - " + Q(out), sjis},
      {"Shift-JIS detected", "convert -t utf16le " + Q(sjisFile) + " " + Q(out), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = Qmorph(c.args, c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no character of that encoding; nothing written"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
  const Outcome allowed = Qmorph("convert --allow-loss -f euc -t utf8", euc);
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  // The JIS X 0212 form's first byte is dropped and the two after it read as another character.
  EXPECT_EQ(allowed.out, "日本 亜 日本\n");
  EXPECT_NE(allowed.err.find("warning"), std::string::npos);
  // Text that is whole converts as before, "?" and all.
  const Outcome whole = Qmorph("convert -f sjis -t utf8", "\x93\xFA\x96\x7B?\n");
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(whole.out, "日本?\n");
}

// A forced source encoding skips its byte-order mark only where the input has one.
TEST_F(CodecCommands, ForcedSourceEncodingKeepsTheTextOfInputWithoutAMark) {
  struct Case {
    int line;
    const char* from;
    std::string in;
    const char* to;
    std::string out;
  } cases[] = {
      {__LINE__, "utf16le", "\xFF\xFE" "abcdef"s, "utf16le", "\xFF\xFE" "abcdef"s},
      {__LINE__, "utf16be", "\xFE\xFF\0a\0b"s, "utf8", "ab"s},
      {__LINE__, "utf8bom", "\xEF\xBB\xBF" "abc"s, "utf16be", "\xFE\xFF\0a\0b\0c"s},
      // Former bugs: the first two (three) bytes were dropped as if they were the mark.
      {__LINE__, "utf16le", "abcdef"s, "utf16le", "\xFF\xFE" "abcdef"s},
      {__LINE__, "utf16be", "\0a\0b"s, "utf8", "ab"s},
      {__LINE__, "utf8bom", "abc"s, "utf16be", "\xFE\xFF\0a\0b\0c"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    Outcome r = Qmorph("convert -f " + std::string(c.from) + " -t " + c.to, c.in);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

// Former bug: JIS output carried the code page's 8-bit form of IBM extension characters.
// They go through their NEC-selected rows and read back unchanged; a character no JIS row
// holds is refused, or written as "?" with --allow-loss.
TEST_F(CodecCommands, JisWritesIbmExtensionsInSevenBits) {
  const std::string ibm = "釮ⅰ纊\n";
  Outcome jis = Qmorph("convert --from utf8 --to jis", ibm);
  ASSERT_EQ(jis.status, 0) << jis.err;
  EXPECT_EQ(jis.out, "\x1B$B|$|qy!\x1B(B\n");
  Outcome back = Qmorph("convert --to utf8", jis.out);
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, ibm);

  const std::string userArea = "a\xEE\x80\x80\n";  // U+E000
  Outcome refused = Qmorph("convert --from utf8 --to jis", userArea);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("--allow-loss"), std::string::npos) << refused.err;
  Outcome allowed = Qmorph("convert --allow-loss --from utf8 --to jis", userArea);
  EXPECT_EQ(allowed.status, 0);
  EXPECT_EQ(allowed.out, "a?\n");
}

TEST_F(CodecCommands, AFailedWriteKeepsTheOldOutput) {
  fs::path in = Write("in.txt", "abc\n");
  fs::path out = Write("out.txt", "old");
  fs::path blocker = dir_ / "sub";
  Outcome ok = Qmorph("convert --to utf16be " + Q(in) + " " + Q(out));
  ASSERT_EQ(ok.status, 0);
  EXPECT_EQ(Slurp(out), "\xFE\xFF\0a\0b\0c\0\n"s);
  Outcome bad = Qmorph("convert --to utf8 " + Q(in) + " " + Q(blocker / "x.txt"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("x.txt"), std::string::npos) << bad.err;
}

TEST_F(CodecCommands, HelpFollowsTheUsualForm) {
  for (const char* command : {"convert", "detect"}) {
    SCOPED_TRACE(command);
    Outcome r = Qmorph(std::string(command) + " --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(std::string("Usage: qmorph ") + command, 0), 0u) << r.out;
    EXPECT_TRUE(r.err.empty());
  }
  Outcome top = Qmorph("--help");
  EXPECT_NE(top.out.find("convert"), std::string::npos);
  EXPECT_NE(top.out.find("detect"), std::string::npos);
}

}  // namespace
