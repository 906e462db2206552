// The option parser every qmorph command shares, in process (each GNU form against what it
// parses to), then the commands themselves run as whole processes with those forms.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "tests/support/RunProcess.h"
#include "tests/support/TempDir.h"

namespace {

// Render prints each option by this position rather than its name, so kRegexp is 0, kPair 1,
// kQuiet 2, kRecursive 3, kJobs 4, kTimeout 5, kColor 6, kCount 7 and kHelp 8; "-j#4" below means
// kJobs.
enum Id { kRegexp, kPair, kQuiet, kRecursive, kJobs, kTimeout, kColor, kCount, kHelp };

// Several spellings share one id (quiet and silent, timeout and time-limit, color and colour), so
// a prefix matching only one id's spellings, like "--ti", is not ambiguous. A null long name gives
// a short-only option and a 0 letter a long-only one. The p row's extra 1 goes with -p taking two
// words, as the "needs 2 arguments" cases show.
constexpr CliOption kTable[] = {
    {"regexp", 'e', CliOption::Required, kRegexp},
    {nullptr, 'p', CliOption::Required, kPair, 1},
    {"quiet", 'q', CliOption::None, kQuiet},
    {"silent", 0, CliOption::None, kQuiet},
    {"recursive", 'R', CliOption::None, kRecursive},
    {"jobs", 'j', CliOption::Required, kJobs},
    {"timeout", 0, CliOption::Required, kTimeout},
    {"time-limit", 0, CliOption::Required, kTimeout},
    {"color", 0, CliOption::Optional, kColor},
    {"colour", 0, CliOption::Optional, kColor},
    {"count", 'c', CliOption::None, kCount},
    {"help", 'h', CliOption::None, kHelp},
};

// "NAME[VALUES]" for each option as the user spelt it, then "| OPERANDS"; or "error: REASON".
std::string Render(const std::vector<std::string>& args, CliParseMode mode = {}) {
  // ParseCommandLine reports failure by an empty optional and leaves the reason in this string.
  std::string error;
  std::optional<CliCommandLine> line = ParseCommandLine(args, kTable, error, mode);
  if (!line) return "error: " + error;
  std::string out;
  // spelling is the form the user typed ("-e" or "--regexp"), while id comes from the table row it
  // matched.
  for (const CliGivenOption& o : line->options) {
    out += o.spelling + "#" + std::to_string(o.id);
    if (!o.values.empty()) {
      out += "[";
      // Values are joined with commas and no leading one: {"a", "-b"} renders "[a,-b]".
      for (size_t i = 0; i < o.values.size(); ++i) out += (i ? "," : "") + o.values[i];
      out += "]";
    }
    // Each option ends in a space, so "-q" alone renders "-q#2 |" and with an operand "-q#2 | f".
    out += " ";
  }
  out += "|";
  // Each operand is preceded by a space, so no options and one operand give "| -".
  for (const std::string& operand : line->operands) out += " " + operand;
  return out;
}

TEST(CommandLine, ParsesEveryGnuForm) {
  // The line number goes to SCOPED_TRACE so a failure names the row that broke.
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string parsed;
  };
  // The cases run in one process one after the other, errors among them: each parse must start
  // afresh whatever the one before it left in getopt_long's state.
  const Case cases[] = {
      {__LINE__, {"--regexp=x", "f"}, "--regexp#0[x] | f"},
      {__LINE__, {"--regexp", "x", "f"}, "--regexp#0[x] | f"},
      {__LINE__, {"--reg", "x"}, "--regexp#0[x] |"},
      {__LINE__, {"-ex", "f"}, "-e#0[x] | f"},
      {__LINE__, {"-e", "-x", "f"}, "-e#0[-x] | f"},
      {__LINE__, {"--regexp="}, "--regexp#0[] |"},
      {__LINE__, {"-j2"}, "-j#4[2] |"},
      {__LINE__, {"-j", "2"}, "-j#4[2] |"},
      {__LINE__, {"--jobs=2"}, "--jobs#4[2] |"},
      {__LINE__, {"--jo", "2"}, "--jobs#4[2] |"},
      {__LINE__, {"-qRj3", "f"}, "-q#2 -R#3 -j#4[3] | f"},
      {__LINE__, {"-Rqex", "f"}, "-R#3 -q#2 -e#0[x] | f"},
      {__LINE__, {"f", "-q", "g"}, "-q#2 | f g"},
      {__LINE__, {"-q", "--", "-R", "--x"}, "-q#2 | -R --x"},
      {__LINE__, {"-", "-q"}, "-q#2 | -"},
      {__LINE__, {"--silent"}, "--silent#2 |"},
      {__LINE__, {"--time-limit=1", "--timeout", "2"}, "--time-limit#5[1] --timeout#5[2] |"},
      {__LINE__, {"--ti", "1"}, "--timeout#5[1] |"},  // a prefix shared only by two spellings
      {__LINE__, {"--color"}, "--color#6 |"},
      {__LINE__, {"--color=always"}, "--color#6[always] |"},
      {__LINE__, {"--colour", "never"}, "--colour#6 | never"},  // an optional value needs '='
      // Further words after the argument, whatever they look like, also among operands.
      {__LINE__, {"-p", "a", "-b", "f"}, "-p#1[a,-b] | f"},
      {__LINE__, {"f", "-pa", "b", "g"}, "-p#1[a,b] | f g"},
      {__LINE__, {"f", "-p", "a", "b", "g", "-q", "h"}, "-p#1[a,b] -q#2 | f g h"},
      {__LINE__, {"-p", "a", "--"}, "-p#1[a,--] |"},
      // Errors.
      {__LINE__, {"--co"}, "error: option '--co' is ambiguous; possibilities: '--color' '--colour' '--count'"},
      {__LINE__, {"--bogus", "f"}, "error: unknown option '--bogus'"},
      {__LINE__, {"--bogus=1"}, "error: unknown option '--bogus'"},
      {__LINE__, {"-x"}, "error: unknown option '-x'"},
      {__LINE__, {"-qx"}, "error: unknown option '-x'"},
      {__LINE__, {"--quiet", "-Rx"}, "error: unknown option '-x'"},
      {__LINE__, {"--quiet=1"}, "error: option '--quiet' doesn't allow an argument"},
      {__LINE__, {"--qu=1"}, "error: option '--quiet' doesn't allow an argument"},
      {__LINE__, {"--count=1"}, "error: option '--count' doesn't allow an argument"},
      {__LINE__, {"-e"}, "error: option '-e' needs an argument"},
      {__LINE__, {"-qe"}, "error: option '-e' needs an argument"},
      {__LINE__, {"--regexp"}, "error: option '--regexp' needs an argument"},
      {__LINE__, {"--reg"}, "error: option '--regexp' needs an argument"},
      {__LINE__, {"-p", "a"}, "error: option '-p' needs 2 arguments"},
      {__LINE__, {"-p"}, "error: option '-p' needs 2 arguments"},
      {__LINE__, {"-"}, "| -"},
  };
  // Options may follow operands and are still parsed, as "f -q g" shows, unless the mode says
  // otherwise.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Render(c.args), c.parsed);
  }
}

TEST(CommandLine, CanStopAtTheFirstOperand) {
  // With the mode's flag set, parsing stops at the first operand: "apply" ends the options and
  // every later word, "-q" or "--help", is an operand. Without it, "--help" after "apply" is still
  // taken as an option.
  EXPECT_EQ(Render({"--help", "apply", "-q"}, {true}), "--help#8 | apply -q");
  EXPECT_EQ(Render({"apply", "--help"}, {true}), "| apply --help");
  EXPECT_EQ(Render({"apply", "--help"}), "--help#8 | apply");
}

TEST(CommandLine, ReadsNumbersAndSeconds) {
  // ParseWholeNumber takes inclusive bounds; ParseSeconds accepts fractions and a leading '+' but
  // refuses zero, negatives, nan, inf and "9999999999".
  struct Case {
    const char* text;
    std::optional<int> number;  // from 1 to 256
    std::optional<double> seconds;
  } cases[] = {
      {"1", 1, 1.0},         {"256", 256, 256.0},    {"0", std::nullopt, std::nullopt},
      {"257", std::nullopt, 257.0}, {"0.5", std::nullopt, 0.5}, {"-1", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt}, {"2x", std::nullopt, std::nullopt},
      {"+2", std::nullopt, 2.0}, {"9999999999", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt}, {"inf", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // One text goes through both readers: "257" is outside the 1 to 256 range yet gives 257.0
    // seconds, and "0.5" is no whole number but is half a second.
    EXPECT_EQ(ParseWholeNumber(c.text, 1, 256), c.number);
    EXPECT_EQ(ParseSeconds(c.text), c.seconds);
  }
}

// Every command takes the same forms and words its usage errors alike.
TEST(CommandLine, EveryCommandTakesTheGnuForms) {
  TempDir dir;
  dir.Write("a.txt", "abc\n");
  // The "find -eb -- -q" case reads this file, showing that "--" makes "-q" an operand, reported
  // as "-q:1:1:b".
  dir.Write("-q", "b\n");  // a file whose name looks like an option
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;  // exactly
    std::string err;  // a part of standard error
  };
  // Usage errors end with this hint; for a command it names that command's --help, for the bare
  // program "qmorph --help".
  const std::string tryApply = "Try 'qmorph apply --help' for more information.\n";
  // Status 2 marks usage errors such as bad options, ranges or extra words; status 1 marks runtime
  // failures such as a missing settings file or a search with no match.
  const Case cases[] = {
      {__LINE__, {"apply", "--timeout=1", "-p", "b", "X"}, "abc", 0, "aXc", ""},
      {__LINE__, {"apply", "--time-limit", "1", "-j2", "-pb", "X"}, "abc", 0, "aXc", ""},
      {__LINE__, {"apply", "--jobs=2", "--ti", "1", "-e", "b", "-Y"}, "abc", 0, "a-Yc", ""},
      {__LINE__, {"apply", "-qn", "-p", "b", "X", "a.txt"}, "", 0, "", ""},
      {__LINE__, {"apply", "a.txt", "--dry", "-p", "b", "X"}, "", 0, "would change: a.txt (1 replacement)\n",
       "qmorph: 1 would change, 1 replacement, 0 unchanged, 0 skipped\n"},
      {__LINE__, {"apply", "--d", "-p", "b", "X"}, "", 2, "",
       "qmorph apply: option '--d' is ambiguous; possibilities: '--direction' '--dry-run' '--diff'\n" + tryApply},
      {__LINE__, {"apply", "-j0", "-p", "b", "X"}, "", 2, "", "jobs must be 1 to 256, not '0'"},
      {__LINE__, {"apply", "--timeout=-1", "-p", "b", "X"}, "", 2, "", "timeout must be"},
      {__LINE__, {"apply", "-p", "b"}, "", 2, "", "qmorph apply: option '-p' needs 2 arguments\n" + tryApply},
      {__LINE__, {"find", "--time-limit=5", "b", "a.txt"}, "", 0, "a.txt:1:2:b\n", ""},
      {__LINE__, {"find", "b", "a.txt", "--timeout", "5"}, "", 0, "a.txt:1:2:b\n", ""},
      {__LINE__, {"find", "-eb", "--", "-q"}, "", 0, "-q:1:1:b\n", ""},
      {__LINE__, {"find", "--js", "y"}, "x", 1, "", ""},
      {__LINE__, {"find", "--json=1", "x"}, "", 2, "",
       "qmorph find: option '--json' doesn't allow an argument\nTry 'qmorph find --help'"},
      {__LINE__, {"convert", "-tutf16le"}, "ab", 0, std::string("\xFF\xFE" "a\0b\0", 6), ""},
      {__LINE__, {"convert", "--t", "utf8", "--from=sjis", "-"}, "ab", 0, "ab", ""},
      {__LINE__, {"convert", "--to"}, "", 2, "", "qmorph convert: option '--to' needs an argument\n"},
      {__LINE__, {"detect", "--frob"}, "", 2, "", "qmorph detect: unknown option '--frob'\n"},
      {__LINE__, {"lists", "--in", "nope.ini"}, "", 1, "", "settings file not found"},
      {__LINE__, {"lists", "extra"}, "", 2, "", "qmorph lists: unexpected argument 'extra'\n"},
      {__LINE__, {"undo-last", "extra"}, "", 2, "", "Try 'qmorph undo-last --help'"},
      {__LINE__, {"--vers"}, "", 0, "qmorph (Quillmorph) " QM_VERSION_TEXT "\n", ""},
      {__LINE__, {"-x"}, "", 2, "", "qmorph: unknown option '-x'\nTry 'qmorph --help'"},
      {__LINE__, {"frob"}, "", 2, "", "qmorph: unknown command 'frob'\n"},
  };
  // XDG_STATE_HOME and XDG_CONFIG_HOME point into the temporary directory, so commands that keep
  // state or read settings stay inside it.
  const std::map<std::string, std::string> env = {{"XDG_STATE_HOME", (dir.path() / "state").string()},
                                                  {"XDG_CONFIG_HOME", (dir.path() / "config").string()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The process runs in the temporary directory, so relative names such as "a.txt" and "-q"
    // resolve to the files written above.
    ProcessResult r = RunProcess(QMORPH_PATH, c.args, c.input, env, dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // An empty expected part always matches with find, so in that case standard error is checked
    // to be wholly empty.
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    }
  }
  // Both apply runs that name a.txt use -n or --dry, and the file must still hold its first text
  // afterwards.
  EXPECT_EQ(TempDir::Read(dir.path() / "a.txt"), "abc\n");
}

}  // namespace
