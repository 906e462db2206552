// Whole-process tests of qmorph apply, undo-last and lists: each case runs the built binary.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/RunProcess.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class QmorphTest : public ::testing::Test {
protected:
  ProcessResult Qmorph(std::vector<std::string> args, const std::string& input = {}) {
    return RunProcess(QMORPH_PATH, args, input,
                      {{"XDG_STATE_HOME", (dir.path() / "state").string()},
                       {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
                       {"HOME", dir.path().string()}},
                      dir.path());
  }
  static std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  TempDir dir;
};

TEST_F(QmorphTest, FiltersStandardInputWithStepsInCommandLineOrder) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string input, output;
  };
  const Case cases[] = {
      {__LINE__, {"-p", "ab", "X"}, "abcab\n", "XcX\n"},
      {__LINE__, {"-e", "(\\d+)", "<\\1>"}, "a12b3", "a<12>b<3>"},
      {__LINE__, {"-p", "a", "b", "-p", "b", "c"}, "a", "c"},
      {__LINE__, {"-p", "b", "c", "-p", "a", "b"}, "a", "b"},
      {__LINE__, {"-e", "[a-z]+", "\\u{&}", "-p", "B", "b"}, "Abc de", "AbC DE"},
      {__LINE__, {"-p", "a", "x"}, std::string("\xff\xfe" "a\0b\0", 6), std::string("\xff\xfe" "x\0b\0", 6)},
      {__LINE__, {"-p", "a", "x"}, "a \x93\xfa\x96\x7b", "x \x93\xfa\x96\x7b"},
      {__LINE__, {"-p", "a", "x"}, "", ""},
      {__LINE__, {"-p", "a", "x", "-"}, "a", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = {"apply"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProcessResult r = Qmorph(args, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.output);
  }
}

// Former bugs of the engine, seen through apply: matches missed after a loop led by a run,
// and a loop through an empty back-reference that ran the matcher out of its budget (apply
// then stopped before any file with "the rules could not be checked").
TEST_F(QmorphTest, EngineFaultsFoundByTheDifferentialTestStayMended) {
  struct Case {
    int line;
    std::string pattern, input, output;
  };
  const Case cases[] = {
      {__LINE__, "(a*bb)+d", "bbbd", "bX"},
      {__LINE__, "(a*bb)+$", "bbb", "bX"},
      {__LINE__, "(a{0,}bb)+d", "bbbd", "bX"},
      {__LINE__, "(b)?(a|\\1)*c", "aac", "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProcessResult r = Qmorph({"apply", "-e", c.pattern, "X"}, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.output);
  }
}

TEST_F(QmorphTest, RefusesBadCommandLinesAndInput) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {__LINE__, {"apply"}, "", 2, "no list or rule given"},
      {__LINE__, {"apply", "-l", "11"}, "", 2, "list number must be 1 to 10"},
      {__LINE__, {"apply", "-e", "a"}, "", 2, "needs 2 arguments"},
      {__LINE__, {"apply", "--bogus"}, "", 2, "unknown option"},
      {__LINE__, {"apply", "-p", "a", "b", "--encoding", "latin9"}, "", 2, "unknown encoding"},
      {__LINE__, {"apply", "-p", "a", "b", "--timeout", "-1"}, "", 2, "timeout must be"},
      {__LINE__, {"apply", "-p", "a", "b"}, std::string("a\0b", 3), 1, "NUL"},
      {__LINE__, {"apply", "-e", "*a", "b"}, "a", 1, "a pattern was rejected"},
      {__LINE__, {"apply", "-l", "1"}, "a", 1, "plain list 1 is not defined"},
      {__LINE__, {"apply", "--list-file", "nope.txt"}, "a", 1, "cannot read the list file"},
      {__LINE__, {"apply", "--ini", "nope.ini", "-p", "a", "b"}, "a", 1, "settings file not found"},
      {__LINE__, {"apply", "-p", "a", "b", "no-such-file"}, "", 1, "no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProcessResult r = Qmorph(c.args, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST_F(QmorphTest, RewritesATreeReportsInOrderAndUndoes) {
  fs::path x = dir.Write("t/a/b/x.txt", "cat cat\n");
  fs::path y = dir.Write("t/a/y.txt", "a cat\n");
  fs::path z = dir.Write("t/a/z.htm", "cat\n");
  fs::path bin = dir.Write("t/a/bin.txt", std::string("cat\0", 4));
  fs::path same = dir.Write("t/a/same.txt", "dog\n");

  ProcessResult dry = Qmorph({"apply", "--dry-run", "-R", "--mask", "*.txt", "-p", "cat", "dog", "t"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, "would change: t/a/b/x.txt (2 replacements)\nwould change: t/a/y.txt (1 replacement)\n");
  EXPECT_EQ(TempDir::Read(x), "cat cat\n");

  ProcessResult diff = Qmorph({"apply", "--dry-run", "--diff", "-p", "cat", "dog", "t/a/y.txt"});
  EXPECT_EQ(diff.out, "--- t/a/y.txt\n+++ t/a/y.txt\n@@ -1 +1 @@\n-a cat\n+a dog\n");

  ProcessResult run = Qmorph({"apply", "-R", "--mask", "*.txt; *.htm", "-p", "cat", "dog", "t"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "changed: t/a/b/x.txt (2 replacements)\nchanged: t/a/y.txt (1 replacement)\n"
                     "changed: t/a/z.htm (1 replacement)\n");
  EXPECT_NE(run.err.find("skipped t/a/bin.txt"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("3 changed, 4 replacements, 1 unchanged, 1 skipped"), std::string::npos) << run.err;
  EXPECT_EQ(TempDir::Read(x), "dog dog\n");
  EXPECT_EQ(TempDir::Read(bin), std::string("cat\0", 4));
  EXPECT_EQ(TempDir::Read(same), "dog\n");

  dir.Write("t/a/y.txt", "edited by hand\n");
  ProcessResult undo = Qmorph({"undo-last"});
  EXPECT_EQ(undo.status, 1);  // y.txt was changed since the run
  EXPECT_NE(undo.err.find("left alone"), std::string::npos);
  EXPECT_EQ(TempDir::Read(x), "cat cat\n");
  EXPECT_EQ(TempDir::Read(z), "cat\n");
  EXPECT_EQ(TempDir::Read(y), "edited by hand\n");
  EXPECT_EQ(Qmorph({"undo-last"}).status, 1);  // nothing left to undo
}

TEST_F(QmorphTest, ParallelJobsKeepInputOrder) {
  for (int i = 0; i < 60; ++i)
    dir.Write("p/" + std::to_string(1000 + i) + ".txt", std::string(static_cast<std::size_t>(i % 7) * 500 + 2, 'a'));
  ProcessResult one = Qmorph({"apply", "--dry-run", "-e", "a+", "b", "p"});
  ProcessResult two = Qmorph({"apply", "--dry-run", "-j", "2", "-e", "a+", "b", "p"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(Occurrences(one.out, "would change"), 60u);
  EXPECT_EQ(one.out, two.out);
}

TEST_F(QmorphTest, ARejectedPatternChangesNoFileAndIsReportedOnce) {
  std::vector<fs::path> files;
  for (int i = 0; i < 5; ++i) files.push_back(dir.Write("r/" + std::to_string(i) + ".txt", "aa"));
  ProcessResult r = Qmorph({"apply", "-j", "2", "-p", "a", "b", "-e", "a**", "c", "r"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Occurrences(r.err, "Regexpression have err"), 1u) << r.err;
  for (const fs::path& f : files) EXPECT_EQ(TempDir::Read(f), "aa");
}

TEST_F(QmorphTest, TimeLimitInterruptsARunawayPattern) {
  fs::path slow = dir.Write("slow.txt", std::string(60, 'a'));
  fs::path fast = dir.Write("fast.txt", "ac");
  ProcessResult r = Qmorph({"apply", "--timeout", "0.3", "-e", "(a|aa)*(b|c)", "x", "slow.txt", "fast.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("skipped slow.txt: time limit reached"), std::string::npos) << r.err;
  EXPECT_EQ(TempDir::Read(slow), std::string(60, 'a'));
  EXPECT_EQ(TempDir::Read(fast), "x");
}

TEST_F(QmorphTest, UsesTheListsOfTheSettingsFile) {
  fs::path plain = dir.Write("lists/plain.txt", "cat chat\ndog chien\n");
  fs::path regex = dir.Write("lists/rules.txt", "'([a-z]+) ([a-z]+)' '\\2 \\1'\n");
  dir.Write("q.ini", "[Replace Item]\nreplace0=" + plain.string() + "\nreplaceName0=French\n"
                     "quillmorph2=" + regex.string() + "\n[Setting Item]\nTatob=1\n"
                     "[BatchReplace]\nGRID_SEARCH0=chat\nGRID_REPLACE0=cat\n");
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string input, output;
  };
  const Case cases[] = {
      {__LINE__, {"-l", "1"}, "chat chien", "cat dog"},  // direction A<-B from the file
      {__LINE__, {"-l", "1", "--direction", "a2b"}, "cat dog", "chat chien"},
      {__LINE__, {"-r", "3", "-l", "1"}, "chien chat", "cat dog"},
      {__LINE__, {"-s"}, "chat", "cat"},
      {__LINE__, {"--list-file", "lists/plain.txt", "--direction", "a2b"}, "dog", "chien"},
      {__LINE__, {"--regex-list-file", "lists/rules.txt"}, "x y", "y x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = {"apply", "--ini", "q.ini"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProcessResult r = Qmorph(args, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.output);
  }
  ProcessResult undefined = Qmorph({"apply", "--ini", "q.ini", "-r", "1"}, "x");
  EXPECT_EQ(undefined.status, 1);
  EXPECT_NE(undefined.err.find("regular-expression list 1 is not defined"), std::string::npos);

  ProcessResult lists = Qmorph({"lists", "--ini", "q.ini"});
  EXPECT_EQ(lists.status, 0);
  EXPECT_NE(lists.out.find(" 1  French\t" + plain.string()), std::string::npos) << lists.out;
  EXPECT_NE(lists.out.find(" 3  rules.txt\t" + regex.string()), std::string::npos) << lists.out;
}

}  // namespace
