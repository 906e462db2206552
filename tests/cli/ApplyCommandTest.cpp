// Whole-process tests of qmorph apply, undo-last and lists: each case runs the built binary.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>

#include "tests/support/RunProcess.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class QmorphTest : public ::testing::Test {
protected:
  std::map<std::string, std::string> Env() const {
    return {{"XDG_STATE_HOME", (dir.path() / "state").string()},
            {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
            {"HOME", dir.path().string()}};
  }
  ProcessResult Qmorph(std::vector<std::string> args, const std::string& input = {}) {
    return RunProcess(QMORPH_PATH, args, input, Env(), dir.path());
  }
  // Starts qmorph so that it stops before writing its first group, until Release.
  RunningProcess StartHeld(std::vector<std::string> args) {
    std::ofstream(Hold()) << "held";
    std::map<std::string, std::string> env = Env();
    env["QMORPH_HOLD_BEFORE_COMMIT"] = Hold().string();
    RunningProcess p = StartProcess(QMORPH_PATH, args, {}, env, dir.path());
    EXPECT_TRUE(WaitForFile(Hold().string() + ".reached")) << "the run never reached its first write";
    return p;
  }
  void Release() { fs::remove(Hold()); }
  fs::path Hold() const { return dir.path() / "hold"; }
  // Runs qmorph as another user than the tests' (nobody) when the tests run as the superuser,
  // whom permissions do not bind; as anyone else, runs it as is. The folder is opened to them.
  ProcessResult QmorphAsAUser(std::vector<std::string> args) {
    ::chmod(dir.path().c_str(), 0777);
    std::map<std::string, std::string> env = {{"XDG_STATE_HOME", (dir.path() / "user-state").string()},
                                              {"HOME", dir.path().string()}};
    if (::geteuid() != 0) return RunProcess(QMORPH_PATH, args, {}, env, dir.path());
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", QMORPH_PATH});
    return RunProcess("/usr/bin/setpriv", args, {}, env, dir.path());
  }
  std::vector<std::string> Temporaries(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().ends_with(".qmtmp")) names.push_back(e.path().filename().string());
    return names;
  }
  // The entry files of the journal's runs.
  std::vector<fs::path> Entries() const {
    std::vector<fs::path> entries;
    for (const auto& e : fs::recursive_directory_iterator(dir.path() / "state"))
      if (e.path().extension() == ".orig") entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    return entries;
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

// --- former bugs ---

// An edit made while a run went on was overwritten, a deleted file came back, and undo then
// restored the text from before the edit.
TEST_F(QmorphTest, AChangeMadeDuringTheRunIsKept) {
  fs::path a = dir.Write("a.txt", "hello a\n");
  fs::path b = dir.Write("b.txt", "hello b\n");
  fs::path c = dir.Write("c.txt", "hello c\n");
  RunningProcess run = StartHeld({"apply", "-j", "1", "-p", "hello", "bye", "a.txt", "b.txt", "c.txt"});
  std::ofstream(a, std::ios::app) << "user edit\n";
  fs::remove(c);
  Release();
  ProcessResult r = FinishProcess(run);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "changed: b.txt (1 replacement)\n");
  EXPECT_NE(r.err.find("skipped a.txt: changed during the run"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("skipped c.txt: changed during the run"), std::string::npos) << r.err;
  EXPECT_EQ(TempDir::Read(a), "hello a\nuser edit\n");
  EXPECT_FALSE(fs::exists(c));
  EXPECT_EQ(Temporaries(dir.path()), std::vector<std::string>{});

  ProcessResult undo = Qmorph({"undo-last"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(undo.out, "restored: " + b.string() + "\n");
  EXPECT_EQ(TempDir::Read(a), "hello a\nuser edit\n");
  EXPECT_EQ(TempDir::Read(b), "hello b\n");
}

// Two runs over one tree both reported every file changed while one's changes vanished, and an
// undo during a run restored part of it while the run went on rewriting.
TEST_F(QmorphTest, RunsAndUndosTakeTurns) {
  fs::path a = dir.Write("t/a.txt", "cat\n");
  RunningProcess first = StartHeld({"apply", "-p", "cat", "dog", "t"});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"apply", "-p", "cat", "cow", "t"}, {"undo-last"}, {"undo-last", "--give-up"}}) {
    ProcessResult refused = Qmorph(args);
    EXPECT_EQ(refused.status, 1) << args[0];
    EXPECT_NE(refused.err.find("another qmorph run or undo (process " + std::to_string(first.pid) +
                               ") is using the undo journal"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--wait"), std::string::npos) << refused.err;
  }
  RunningProcess waiting = StartProcess(QMORPH_PATH, {"undo-last", "--wait"}, {}, Env(), dir.path());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (TempDir::Read(waiting.err).find("waiting for it to finish") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Release();
  ProcessResult r = FinishProcess(first);
  EXPECT_EQ(r.status, 0) << r.err;
  ProcessResult undo = FinishProcess(waiting);
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_NE(undo.err.find("waiting for it to finish"), std::string::npos) << undo.err;
  EXPECT_EQ(undo.out, "restored: " + fs::absolute(a).string() + "\n");
  EXPECT_EQ(TempDir::Read(a), "cat\n");
}

// An undo that failed for a file used the run up: the next undo moved on to the run before.
TEST_F(QmorphTest, ARunStaysTheOneToUndoUntilEveryFileIsRestored) {
  fs::path older = dir.Write("older.txt", "cat\n");
  ASSERT_EQ(Qmorph({"apply", "-p", "cat", "dog", "older.txt"}).status, 0);
  fs::path a = dir.Write("a.txt", "cat\n");
  fs::path b = dir.Write("b.txt", "cat\n");
  ASSERT_EQ(Qmorph({"apply", "-p", "cat", "cow", "a.txt", "b.txt"}).status, 0);
  ::chmod(b.c_str(), 0444);
  ProcessResult first = Qmorph({"undo-last"});
  EXPECT_EQ(first.status, 1);
  EXPECT_NE(first.err.find("left alone " + b.string() + ": no permission to write it"), std::string::npos)
      << first.err;
  EXPECT_NE(first.err.find("1 restored, 1 left alone"), std::string::npos) << first.err;
  ::chmod(b.c_str(), 0644);
  ProcessResult second = Qmorph({"undo-last"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "restored: " + b.string() + "\n");
  EXPECT_EQ(TempDir::Read(b), "cat\n");
  EXPECT_EQ(TempDir::Read(older), "dog\n");
  EXPECT_EQ(Qmorph({"undo-last"}).status, 0);
  EXPECT_EQ(TempDir::Read(older), "cat\n");
}

// An entry cut short made undo skip a file without a word and report success.
TEST_F(QmorphTest, ADamagedJournalEntryIsNamedAndUndoFails) {
  fs::path a = dir.Write("a.txt", "cat\n");
  fs::path b = dir.Write("b.txt", "cat\n");
  // One worker: the entries are numbered in the order the files are written.
  ASSERT_EQ(Qmorph({"apply", "-j", "1", "-p", "cat", "dog", "a.txt", "b.txt"}).status, 0);
  std::vector<fs::path> entries = Entries();
  ASSERT_EQ(entries.size(), 2u);
  fs::resize_file(entries[1], fs::file_size(entries[1]) - 1);  // b.txt's original
  ProcessResult undo = Qmorph({"undo-last"});
  EXPECT_EQ(undo.status, 1);
  EXPECT_NE(undo.err.find("left alone " + b.string() + ": its original in the undo journal"), std::string::npos)
      << undo.err;
  EXPECT_EQ(TempDir::Read(a), "cat\n");
  EXPECT_EQ(TempDir::Read(b), "dog\n");
  EXPECT_EQ(Qmorph({"undo-last"}).status, 1);  // still the run to undo
  ProcessResult givenUp = Qmorph({"undo-last", "--give-up"});
  EXPECT_EQ(givenUp.status, 0) << givenUp.err;
  EXPECT_NE(givenUp.err.find("1 file(s) not restored"), std::string::npos) << givenUp.err;
  ProcessResult none = Qmorph({"undo-last"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no run to undo"), std::string::npos) << none.err;
}

// Read-only files were rewritten, and a file rewritten by another user became theirs; the
// originals of private files were kept readable by all.
TEST_F(QmorphTest, FilesKeepTheirPermissionsOwnersAndPrivacy) {
  fs::path ro = dir.Write("ro.txt", "cat\n");
  fs::path secret = dir.Write("secret.txt", "cat\n");
  ::chmod(ro.c_str(), 0444);
  ::chmod(secret.c_str(), 0600);
  ProcessResult r = Qmorph({"apply", "-p", "cat", "dog", "ro.txt", "secret.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("skipped ro.txt: no permission to write it"), std::string::npos) << r.err;
  EXPECT_EQ(TempDir::Read(ro), "cat\n");
  EXPECT_EQ(TempDir::Read(secret), "dog\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "state" / "quillmorph").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(Entries().size(), 1u);
  ASSERT_EQ(::stat(Entries()[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  if (::geteuid() != 0) return;  // the rest needs two users
  fs::path theirs = dir.Write("theirs.txt", "cat\n");
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  ASSERT_EQ(Qmorph({"apply", "--no-undo", "-p", "cat", "dog", "theirs.txt"}).status, 0);
  ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  fs::path mine = dir.Write("shared.txt", "cat\n");
  ::chmod(mine.c_str(), 0666);
  ProcessResult other = QmorphAsAUser({"apply", "-p", "cat", "dog", "shared.txt"});
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(TempDir::Read(mine), "dog\n");
  ASSERT_EQ(::stat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
}

// A rewritten EUC file read back as UTF-8; a split emoji was written as invalid UTF-8.
TEST_F(QmorphTest, ANewTextThatWouldReadBackDifferentlyIsNotWritten) {
  const std::string euc = "\xce\xbe\xca\xba \xc6\xfc\xcb\xdc\n";  // 両丙 日本
  const std::string emoji = "a\xf0\x9f\x98\x80" "b\n";
  fs::path e = dir.Write("euc.txt", euc);
  fs::path u = dir.Write("emoji.txt", emoji);
  ProcessResult r = Qmorph({"apply", "-p", " \xe6\x97\xa5\xe6\x9c\xac", "", "euc.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("skipped euc.txt: its new bytes would be read as another text: they would be detected as UTF8"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(TempDir::Read(e), euc);
  ProcessResult forced = Qmorph({"apply", "--encoding", "euc", "-p", " \xe6\x97\xa5\xe6\x9c\xac", "", "euc.txt"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(TempDir::Read(e), "\xce\xbe\xca\xba\n");

  ProcessResult split = Qmorph({"apply", "-e", ".", "\\0-", "emoji.txt"});
  EXPECT_EQ(split.status, 1);
  EXPECT_NE(split.err.find("skipped emoji.txt: the new text cannot be written in its encoding"), std::string::npos)
      << split.err;
  EXPECT_EQ(TempDir::Read(u), emoji);
  ProcessResult piped = Qmorph({"apply", "-e", ".", "\\0-"}, emoji);
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.out, "");
}

// Ctrl+C and SIGTERM left the run's temporaries behind; a killed run's were taken for files by
// the next run and made undo report untouched files as changed.
TEST_F(QmorphTest, AnInterruptedRunLeavesNoTemporaries) {
  fs::path a = dir.Write("t/a.txt", "cat\n");
  fs::path b = dir.Write("t/b.txt", "cat\n");
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    RunningProcess run = StartHeld({"apply", "-p", "cat", "dog", "t"});
    EXPECT_EQ(Temporaries(dir.path() / "t").size(), 2u);
    ::kill(run.pid, signal);
    ProcessResult r = FinishProcess(run);
    Release();
    fs::remove(Hold().string() + ".reached");
    EXPECT_EQ(r.signal, signal) << r.err;
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
    EXPECT_EQ(Temporaries(dir.path() / "t"), std::vector<std::string>{});
    EXPECT_EQ(TempDir::Read(a), "cat\n");
    EXPECT_EQ(TempDir::Read(b), "cat\n");
  }
  EXPECT_EQ(Entries(), std::vector<fs::path>{});

  RunningProcess killed = StartHeld({"apply", "-p", "cat", "dog", "t"});
  ::kill(killed.pid, SIGKILL);
  EXPECT_EQ(FinishProcess(killed).signal, SIGKILL);
  Release();
  ASSERT_EQ(Temporaries(dir.path() / "t").size(), 2u);
  // A dry run does not take them for files (nor touch the journal).
  ProcessResult dry = Qmorph({"apply", "--dry-run", "-p", "cat", "dog", "t"});
  EXPECT_EQ(dry.out, "would change: t/a.txt (1 replacement)\nwould change: t/b.txt (1 replacement)\n");
  ProcessResult undo = Qmorph({"undo-last"});
  EXPECT_NE(undo.err.find("removed 2 temporary files left by an interrupted run"), std::string::npos) << undo.err;
  EXPECT_NE(undo.err.find("no run to undo"), std::string::npos) << undo.err;
  EXPECT_EQ(Temporaries(dir.path() / "t"), std::vector<std::string>{});
  EXPECT_EQ(TempDir::Read(a), "cat\n");
}

TEST_F(QmorphTest, TheFilterWritesTheEncodingAskedForWhateverTheInputsLength) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string input, output;
  };
  const Case cases[] = {
      {__LINE__, {"--encoding", "utf8", "-e", "x*", "\xe6\xbc\xa2"}, "", "\xe6\xbc\xa2"},
      {__LINE__, {"--encoding", "utf16le", "-p", "a", "\xe6\xbc\xa2"}, "a", "\xff\xfe\x22\x6f"},
      {__LINE__, {"--encoding", "euc", "-p", "a", "\xe6\xbc\xa2"}, "a", "\xb4\xc1"},
      {__LINE__, {"-e", "x*", "\xe6\xbc\xa2"}, "", "\x8a\xbf"},  // nothing asked: ANSI (Shift-JIS)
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

// Unreadable folders were skipped without a word, and the run exited 0.
TEST_F(QmorphTest, AFolderThatCannotBeReadIsReported) {
  dir.Write("tree/ok.txt", "cat\n");
  dir.Write("tree/locked/inside.txt", "cat\n");
  ::chmod((dir.path() / "tree").c_str(), 0777);
  ::chmod((dir.path() / "tree/ok.txt").c_str(), 0666);
  ::chmod((dir.path() / "tree/locked").c_str(), 0);
  ProcessResult r = QmorphAsAUser({"apply", "-R", "-p", "cat", "dog", "tree"});
  ::chmod((dir.path() / "tree/locked").c_str(), 0755);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("skipped tree/locked: cannot be read: Permission denied"), std::string::npos) << r.err;
  EXPECT_EQ(TempDir::Read(dir.path() / "tree/ok.txt"), "dog\n");
  EXPECT_EQ(TempDir::Read(dir.path() / "tree/locked/inside.txt"), "cat\n");
}

// A list file holding a NUL was cut there without a word.
TEST_F(QmorphTest, AListFileHoldingANulIsRefused) {
  fs::path list = dir.Write("nul.txt", std::string("cat chat\0dog puppy\n", 19));
  dir.Write("q.ini", "[Replace Item]\nreplace0=" + list.string() + "\n");
  ProcessResult direct = Qmorph({"apply", "--list-file", "nul.txt"}, "cat dog");
  EXPECT_EQ(direct.status, 1);
  EXPECT_NE(direct.err.find("the list file nul.txt holds a NUL character"), std::string::npos) << direct.err;
  ProcessResult numbered = Qmorph({"apply", "--ini", "q.ini", "-l", "1"}, "cat dog");
  EXPECT_EQ(numbered.status, 1);
  EXPECT_NE(numbered.err.find("holds a NUL character"), std::string::npos) << numbered.err;
  EXPECT_NE(numbered.err.find("plain list 1 could not be loaded"), std::string::npos) << numbered.err;
  EXPECT_EQ(numbered.out, "");
}

// Output that could not be written was reported as success.
TEST_F(QmorphTest, OutputThatCannotBeWrittenFails) {
  dir.Write("q.ini", "[Replace Item]\n");
  const std::vector<std::string> commands[] = {
      {"--help"}, {"lists", "--ini", "q.ini"}, {"undo-last", "--help"}, {"apply", "--help"},
      {"find", "--help"}, {"apply", "-p", "a", "b"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    ProcessResult r = RunProcess(QMORPH_PATH, args, "a", Env(), dir.path(), "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  }
}

TEST_F(QmorphTest, HardLinksLongNamesAndOddNames) {
  fs::path linked = dir.Write("linked.txt", "cat\n");
  fs::create_hard_link(linked, dir.path() / "other-name.txt");
  const std::string longName(250, 'n');
  fs::path longFile = dir.Write(longName, "cat\n");
  fs::path newline = dir.Write("a\nb.txt", "cat\n");
  ProcessResult r = Qmorph({"apply", "-p", "cat", "dog", "linked.txt", longName, "a\nb.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(TempDir::Read(dir.path() / "other-name.txt"), "dog\n");
  EXPECT_EQ(fs::hard_link_count(linked), 2u);
  EXPECT_EQ(TempDir::Read(longFile), "dog\n");
  EXPECT_NE(r.out.find("changed: 'a'$'\\n''b.txt' (1 replacement)\n"), std::string::npos) << r.out;
  EXPECT_EQ(TempDir::Read(newline), "dog\n");
  ProcessResult undo = Qmorph({"undo-last"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(TempDir::Read(dir.path() / "other-name.txt"), "cat\n");
  EXPECT_EQ(TempDir::Read(longFile), "cat\n");
}

TEST_F(QmorphTest, RefusesEmptySearchesAndNamesLinkLoops) {
  fs::create_symlink("loop-b", dir.path() / "loop-a");
  fs::create_symlink("loop-a", dir.path() / "loop-b");
  struct Case {
    int line;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {__LINE__, {"apply", "-p", "", "X"}, 2, "the search text of '-p' is empty"},
      {__LINE__, {"find", "--plain", ""}, 2, "the text of '--plain' is empty"},
      {__LINE__, {"find", "--plain="}, 2, "the text of '--plain' is empty"},
      {__LINE__, {"apply", "-p", "a", "b", "loop-a"}, 1, "skipped loop-a: cannot be read: Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProcessResult r = Qmorph(c.args, "abc");
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace

namespace {

// Former bug: a file given by two hard-link names was taken twice, so a rule that is not
// idempotent (a -> aa) was applied to it twice.
TEST_F(QmorphTest, AFileReachedByTwoNamesIsRewrittenOnce) {
  fs::path one = dir.Write("h/one.txt", "a\n");
  fs::create_hard_link(one, dir.path() / "h/two.txt");
  fs::create_symlink("one.txt", dir.path() / "h/three.txt");
  ProcessResult r = Qmorph({"apply", "--no-undo", "-e", "a", "aa", "h/two.txt", "h/one.txt", "h"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "changed: h/two.txt (1 replacement)\n");
  EXPECT_EQ(TempDir::Read(one), "aa\n");
}

}  // namespace

// Standard input that is a regular file of UTF-8 or ASCII text is rewritten a window of lines at
// a time when every rule is for it; a pipe is read whole. Both must give the same bytes, status
// and messages. In ASCII text the windows are cut at the last line feed before the last byte of
// each 256 KiB read, so the fixtures put line ends of each kind there: an empty line, CR LF,
// blanks at a line end, a number running up to the cut, and a file that ends at a cut.
TEST_F(QmorphTest, TheFilterGivesTheSameForAFileAsForAPipe) {
  constexpr std::size_t kBlock = std::size_t{256} << 10;
  auto lines = [](std::size_t size, bool japanese) {
    std::string text;
    for (int i = 0; text.size() < size; ++i)
      text += i % 7 == 0 ? "\n"
              : i % 5 == 0 ? "ab 12 cd \t\r\n"
                           : (japanese && i % 3 == 0 ? "\xE8\xA1\x8C " : "line ") + std::to_string(i) + " ab  \n";
    text.resize(size);
    return text;
  };
  auto place = [](std::string& text, std::size_t at, const std::string& before, const std::string& after) {
    text.replace(at - before.size(), before.size() + after.size(), before + after);
  };
  std::string japanese = lines(3 * kBlock + 500, true);
  place(japanese, kBlock - 1, "end ab \n", "\n\nx ab");
  place(japanese, 2 * kBlock - 1, "12\r\n", "34 word\r\n");
  place(japanese, 3 * kBlock - 1, "ab\t\n", "ab");
  japanese += "last ab ";
  std::string ascii = lines(2 * kBlock, false);
  place(ascii, kBlock - 1, "\r\n", "ab");
  place(ascii, 2 * kBlock, "tail ab\n", "");
  std::string late = japanese;  // not UTF-8 after all, far into the file
  late.replace(late.size() - 100, 2, "\x81\x40");
  std::string nul = japanese;
  nul[nul.size() - 50] = '\0';

  dir.Write("rules.txt", "'(\\d+) ' '<\\1> '\n\"b \" \"B\"\n");
  const std::vector<std::vector<std::string>> choices = {
      {"-e", "[ \t]+$", ""},
      {"-e", "(\\d+)", "[\\1]", "-e", "ab", "\xE8\xA1\x8C", "-p", "12", "twelve"},
      {"-e", "a", "\\n", "-e", "^b", "B"},           // a line feed written, then a rule after it
      {"--regex-list-file", "rules.txt"},
      {"-e", "ab", "\\C{1}"},                          // a counter: whole
      {"-e", "$", "E"},                                 // empty matches: whole
      {"-e", "b.", "_"},                                // "." may take a line feed: whole
  };
  const fs::path input = dir.path() / "input.txt";
  for (const std::string* text : {&japanese, &ascii, &late, &nul}) {
    std::ofstream(input, std::ios::binary) << *text;
    for (const std::vector<std::string>& choice : choices) {
      std::vector<std::string> args = {"apply"};
      args.insert(args.end(), choice.begin(), choice.end());
      auto run = [&](const char* shell) {
        std::vector<std::string> line = {"-c", shell, QMORPH_PATH};
        line.insert(line.end(), args.begin(), args.end());
        return RunProcess("/bin/sh", line, {}, Env(), dir.path());
      };
      const ProcessResult file = run("exec \"$0\" \"$@\" < input.txt");
      const ProcessResult pipe = run("cat input.txt | \"$0\" \"$@\"");
      SCOPED_TRACE(testing::PrintToString(choice) + " on text " + std::to_string(text == &japanese ? 0 : text == &ascii ? 1 : text == &late ? 2 : 3));
      EXPECT_EQ(file.status, pipe.status);
      EXPECT_EQ(file.err, pipe.err);
      EXPECT_TRUE(file.out == pipe.out) << file.out.size() << " bytes against " << pipe.out.size();
    }
  }
}

// A file whose bytes and text do not fit in the memory the process may take is refused whole
// (nothing half-written, nothing crashed), and a run of many files goes on past it. A search
// for a plain word, or for a pattern that cannot match a line feed, reads a file in blocks and
// needs no room for it at all.
TEST_F(QmorphTest, AnInputTooBigForMemoryIsRefusedWithoutHarm) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory does not live within an address-space limit";
#endif
  std::string big;
  for (int i = 0; i < (1 << 20); ++i) big += "line of text with a word in it, number " + std::to_string(i % 10) + "\n";
  ASSERT_GT(big.size(), 40u << 20);
  const fs::path folder = dir.path() / "files";
  fs::create_directories(folder);
  std::ofstream(folder / "big.txt", std::ios::binary) << big;
  std::ofstream(folder / "small.txt", std::ios::binary) << "a word\n";
  // 64 MB of address space: qmorph itself needs a few, the big file's text twice its size.
  auto limited = [&](std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), {"-c", "ulimit -v 64000 && exec \"$0\" \"$@\"", QMORPH_PATH});
    return RunProcess("/bin/sh", args, input, Env(), dir.path());
  };

  ProcessResult run = limited({"apply", "--no-undo", "-p", "word", "WORD", folder.string()});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("big.txt: too big to hold in memory"), std::string::npos) << run.err;
  EXPECT_EQ(TempDir::Read(folder / "small.txt"), "a WORD\n");
  EXPECT_TRUE(TempDir::Read(folder / "big.txt") == big);

  ProcessResult filter = limited({"apply", "-p", "word", "WORD"}, big);
  EXPECT_EQ(filter.status, 1);
  EXPECT_TRUE(filter.out.empty());
  EXPECT_NE(filter.err.find("too big to hold in memory"), std::string::npos) << filter.err;

  ProcessResult convert = limited({"convert", "-t", "utf16le", (folder / "big.txt").string()});
  EXPECT_EQ(convert.status, 1);
  EXPECT_TRUE(convert.out.empty());

  // A pattern that may match a line feed needs the whole text...
  ProcessResult pattern = limited({"find", "-c", "-e", "[wW][oO][rR]+[dD]\\s*", (folder / "big.txt").string(),
                                   (folder / "small.txt").string()});
  EXPECT_EQ(pattern.status, 2);
  EXPECT_EQ(pattern.out, (folder / "small.txt").string() + ":1\n");
  EXPECT_NE(pattern.err.find("big.txt: too big to search in memory"), std::string::npos) << pattern.err;
  // ...one that cannot is searched a window of lines at a time.
  ProcessResult lines = limited({"find", "-c", "-e", "[wW][oO][rR]+[dD]", (folder / "big.txt").string(),
                                 (folder / "small.txt").string()});
  EXPECT_EQ(lines.status, 0) << lines.err;
  EXPECT_EQ(lines.out, (folder / "big.txt").string() + ":1048576\n" + (folder / "small.txt").string() + ":1\n");

  ProcessResult word = limited({"find", "-c", "-e", "word", (folder / "big.txt").string()});
  EXPECT_EQ(word.status, 0) << word.err;
  EXPECT_EQ(word.out, (folder / "big.txt").string() + ":1048576\n");
}
