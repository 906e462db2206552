/*
 * Turns the words after "apply" into an ApplyOptions. ParseApplyOptions first checks the spellings
 * against kOptions with ParseCommandLine. It then passes each given option, in command-line order,
 * to TakeOption. TakeOption appends one step for each list or rule option and sets a field for
 * every other option. The operands become the paths. The run is refused when it has no step,
 * unless help was asked for.
 */
#include "cli/ApplyOptions.h"

#include "cli/CommandLine.h"
#include "cli/EncodingNames.h"

// The help text of apply. It describes the spellings of kOptions and the ranges that TakeOption
// enforces (lists 1-10, jobs 1-256), so a change to either should be made here too.
const char kApplyUsage[] =
    "Usage: qmorph apply [OPTION]... [PATH]...\n"
    "Rewrite files in place with replace lists and rules, applied in the order given.\n"
    "Without PATH, read standard input and write the result to standard output.\n\n"
    "Rules and lists (at least one; each may be repeated):\n"
    "  -l N                      plain list N (1-10) of the settings file\n"
    "  -r N                      regular-expression list N (1-10) of the settings file\n"
    "  -s                        the search/replace rule set of the settings file\n"
    "  -e PATTERN TEMPLATE       one regular-expression rule\n"
    "  -p SEARCH REPLACEMENT     one plain search and replacement\n"
    "      --list-file=FILE      a plain list file\n"
    "      --regex-list-file=FILE  a regular-expression list file\n"
    "      --direction=a2b|b2a   which side of plain lists is searched\n"
    "      --ini=FILE            the settings file to read lists from\n\n"
    "Files:\n"
    "      --mask=MASKS          file masks for folders, e.g. \"*.txt;*.htm\" (default *)\n"
    "  -R, --recursive           also take the files of the subfolders of folders\n"
    "      --encoding=ENC        read files in ENC: auto utf16be utf16le utf8bom utf8\n"
    "                            ansi (sjis, cp932) euc jis\n"
    "  -n, --dry-run             change nothing; list what would change\n"
    "      --diff                print a unified diff of each change\n"
    "  -j, --jobs=N              process N files at once (1-256)\n"
    "      --timeout=SECONDS     give up on a file after SECONDS (also --time-limit)\n"
    "      --no-undo             keep no journal for 'qmorph undo-last'\n"
    "      --wait                wait for another run or undo to finish instead of\n"
    "                            refusing to start\n"
    "  -q, --quiet, --silent     no per-file lines and no summary\n"
    "  -h, --help                display this help and exit\n\n"
    "Options take their value as '--mask=*.txt' or '--mask *.txt', '-j2' or '-j 2'; short\n"
    "options may be bundled ('-Rn'), a long option may be shortened to a prefix that names\n"
    "only it, and '--' ends the options.\n\n"
    "A folder gives its files whose names match the masks, in name order, the files of its\n"
    "subfolders (with -R) before its own; a symbolic link to a folder is never followed.\n"
    "Each run that rewrites files keeps their original bytes; 'qmorph undo-last' restores them.\n"
    "Only one run or undo works on that journal at a time. A file is rewritten only if it still\n"
    "holds what the run read (an edit made meanwhile is kept and reported), if this user may\n"
    "write it, and if its new text reads back the same in its encoding; it keeps its owner,\n"
    "group, mode, extended attributes and hard links.\n"
    "Exit status: 0 when every file was processed, 1 when something failed, 2 for a usage error.\n";

namespace {

// The id each option reports. ParseCommandLine turns a long-only id into a value past every
// letter, so these only need to be distinct. Aliases share one id: --quiet and --silent use
// kQuiet, and --timeout and --time-limit use kTimeout.
enum Id {
  kPlainList, kRegexList, kRuleSet, kRegexRule, kPlainPair, kListFile, kRegexListFile,
  kDirection, kIni, kMask, kRecursive, kDryRun, kDiff, kQuiet, kNoUndo, kWait, kEncoding, kJobs,
  kTimeout, kHelp
};

// -e and -p take one more word after their argument (moreArguments 1), so their values hold two
// words, for example "-e 'a+' b" gives {"a+", "b"}.
constexpr CliOption kOptions[] = {
    {nullptr, 'l', CliOption::Required, kPlainList},
    {nullptr, 'r', CliOption::Required, kRegexList},
    {nullptr, 's', CliOption::None, kRuleSet},
    {nullptr, 'e', CliOption::Required, kRegexRule, 1},
    {nullptr, 'p', CliOption::Required, kPlainPair, 1},
    {"list-file", 0, CliOption::Required, kListFile},
    {"regex-list-file", 0, CliOption::Required, kRegexListFile},
    {"direction", 0, CliOption::Required, kDirection},
    {"ini", 0, CliOption::Required, kIni},
    {"mask", 0, CliOption::Required, kMask},
    {"recursive", 'R', CliOption::None, kRecursive},
    {"dry-run", 'n', CliOption::None, kDryRun},
    {"diff", 0, CliOption::None, kDiff},
    {"quiet", 'q', CliOption::None, kQuiet},
    {"silent", 0, CliOption::None, kQuiet},
    {"no-undo", 0, CliOption::None, kNoUndo},
    {"wait", 0, CliOption::None, kWait},
    {"encoding", 0, CliOption::Required, kEncoding},
    {"jobs", 'j', CliOption::Required, kJobs},
    // find called the same limit --time-limit; both spellings work in both commands.
    {"timeout", 0, CliOption::Required, kTimeout},
    {"time-limit", 0, CliOption::Required, kTimeout},
    {"help", 'h', CliOption::None, kHelp},
};

// Takes one option into `o`; false, with the reason, when its value is refused.
bool TakeOption(const CliGivenOption& given, ApplyOptions& o, std::string& error) {
  // The first word, or an empty string for an option that takes no argument, such as -s or -R.
  const std::string& value = given.values.empty() ? std::string() : given.values[0];
  switch (given.id) {
    case kPlainList:
    case kRegexList: {
      // ParseWholeNumber accepts digits only, so "0", "11", "+3" and " 3" are refused for -l and
      // -r.
      std::optional<int> n = ParseWholeNumber(value, 1, 10);
      if (!n) {
        error = "list number must be 1 to 10, not '" + value + "'";
        return false;
      }
      // Steps are appended in the order the options were given, so "-l 2 -e x y -l 1" yields
      // PlainList 2, RegexRule, PlainList 1. The help text promises that this order is the order
      // of application.
      o.steps.push_back({given.id == kPlainList ? ApplyStepArg::PlainList : ApplyStepArg::RegexList,
                         *n, {}, {}});
      return true;
    }
    case kRuleSet:
      o.steps.push_back({ApplyStepArg::RuleSet, 0, {}, {}});
      return true;
    case kRegexRule:
    case kPlainPair:
      // Only -p refuses an empty search text here; an empty -e pattern passes.
      if (given.id == kPlainPair && value.empty()) {
        error = "the search text of '-p' is empty";
        return false;
      }
      // values[1] exists because ParseCommandLine fails with "needs 2 arguments" when no word is
      // left after the first.
      o.steps.push_back({given.id == kRegexRule ? ApplyStepArg::RegexRule : ApplyStepArg::PlainPair,
                         0, value, given.values[1]});
      return true;
    case kListFile:
    case kRegexListFile:
      // The path is stored as given; whether the file exists is not checked here.
      o.steps.push_back({given.id == kListFile ? ApplyStepArg::PlainListFile
                                               : ApplyStepArg::RegexListFile,
                         0, value, {}});
      return true;
    case kDirection:
      if (value != "a2b" && value != "b2a") {
        error = "direction must be a2b or b2a, not '" + value + "'";
        return false;
      }
      // 0 stands for a2b and 1 for b2a. When --direction is not given, direction stays empty.
      o.direction = value == "a2b" ? 0 : 1;
      return true;
    // The single-value options --ini and --mask keep the last value given when repeated.
    case kIni: o.ini = value; return true;
    case kMask: o.mask = value; return true;
    case kRecursive: o.recurse = true; return true;
    case kDryRun: o.dryRun = true; return true;
    case kDiff: o.diff = true; return true;
    case kQuiet: o.quiet = true; return true;
    case kNoUndo: o.noUndo = true; return true;
    case kWait: o.wait = true; return true;
    case kHelp: o.help = true; return true;
    case kEncoding:
      // The result is stored before it is checked; a failed lookup leaves encoding empty and
      // returns false with the list of names.
      o.encoding = ParseEncodingName(value);
      if (!o.encoding) error = "unknown encoding '" + value + "' (use one of: " + EncodingNameList() + ")";
      return o.encoding.has_value();
    case kJobs:
      // For example, "-j0" and "-j257" are refused, and "-j 4" sets four jobs.
      if (std::optional<int> n = ParseWholeNumber(value, 1, 256)) {
        o.jobs = *n;
        return true;
      }
      error = "jobs must be 1 to 256, not '" + value + "'";
      return false;
    case kTimeout:
      // ParseSeconds refuses 0, negatives and values above a million. The "no limit" value 0
      // therefore comes only from the default, never from --timeout.
      if (std::optional<double> seconds = ParseSeconds(value)) {
        o.timeoutSeconds = *seconds;
        return true;
      }
      error = "timeout must be a positive number of seconds, not '" + value + "'";
      return false;
  }
  // Reached only for an id that no case above handles.
  error = "unknown option '" + given.spelling + "'";
  return false;
}

}  // namespace

std::optional<ApplyOptions> ParseApplyOptions(const std::vector<std::string>& args,
                                              std::string& error) {
  // Default mode: options may follow operands, so "qmorph apply f.txt -l 1" still sees -l.
  std::optional<CliCommandLine> line = ParseCommandLine(args, kOptions, error);
  if (!line) return std::nullopt;
  ApplyOptions o;
  for (const CliGivenOption& given : line->options)
    if (!TakeOption(given, o, error)) return std::nullopt;
  o.paths = std::move(line->operands);
  // Checked after every option is taken, so the steps may come anywhere on the line. --help is
  // exempt, so "qmorph apply --help" parses with no steps.
  if (!o.help && o.steps.empty()) {
    error = "no list or rule given (use -l, -r, -s, -e, -p, --list-file or --regex-list-file)";
    return std::nullopt;
  }
  return o;
}
