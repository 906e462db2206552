/*
 * Turns the find command's arguments into FindOptions: ParseCommandLine splits them by kOptions,
 * each given option is applied in command-line order, and the choices that depend on one another
 * (output mode, patterns, paths) are settled after the loop. Parsing fails with a message in error
 * at the first bad value or clashing pair. PrintFindHelp writes the usage text with the encoding
 * list filled in.
 */
#include "cli/FindOptions.h"

#include <cstdio>

#include "cli/CommandLine.h"
#include "cli/EncodingNames.h"

namespace {

// The ids the option table hands to the loop; several spellings share one id, as quiet and silent
// do.
enum Id {
  kRegexp, kPlain, kRecursive, kMask, kEncoding, kJobs, kTimeout, kCount, kFilesWithMatches,
  kQuiet, kColor, kJson, kNoMessages, kLines, kOnlyMatching, kHelp
};

// Each entry gives the long name, the short letter (0 for none), whether a value is required,
// optional or absent, and the id the loop switches on.
constexpr CliOption kOptions[] = {
    {"regexp", 'e', CliOption::Required, kRegexp},
    {"plain", 0, CliOption::Required, kPlain},
    {"recursive", 'R', CliOption::None, kRecursive},
    {"mask", 0, CliOption::Required, kMask},
    {"encoding", 0, CliOption::Required, kEncoding},
    {"jobs", 'j', CliOption::Required, kJobs},
    // apply calls the same limit --timeout; both spellings work in both commands.
    {"timeout", 0, CliOption::Required, kTimeout},
    {"time-limit", 0, CliOption::Required, kTimeout},
    {"count", 'c', CliOption::None, kCount},
    {"files-with-matches", 'l', CliOption::None, kFilesWithMatches},
    {"quiet", 'q', CliOption::None, kQuiet},
    {"silent", 0, CliOption::None, kQuiet},
    {"color", 0, CliOption::Optional, kColor},
    {"colour", 0, CliOption::Optional, kColor},
    {"json", 0, CliOption::None, kJson},
    {"lines", 0, CliOption::None, kLines},
    {"only-matching", 'o', CliOption::None, kOnlyMatching},
    {"no-messages", 0, CliOption::None, kNoMessages},
    {"help", 'h', CliOption::None, kHelp},
};

}  // namespace

// Returns nullopt with error set on a bad command line; otherwise, unless --help was given, the
// options hold at least one query and at least one path.
std::optional<FindOptions> ParseFindOptions(const std::vector<std::string>& args, std::string& error) {
  std::optional<CliCommandLine> line = ParseCommandLine(args, kOptions, error);
  if (!line) return std::nullopt;
  FindOptions o;
  // Output flags are only gathered here, because the mode is picked from all of them after the
  // loop, whatever their order.
  bool json = false, count = false, files = false, quiet = false;
  for (const CliGivenOption& given : line->options) {
    // An option given without a value reads as an empty string; only the first value of an option
    // is used.
    const std::string value = given.values.empty() ? std::string() : given.values[0];
    switch (given.id) {
      case kHelp:
        // Returns before later options are read, so 'find --help --jobs=0' prints the help instead
        // of failing.
        o.help = true;
        return o;
      case kRegexp:
        // The second field is false for a pattern and true for --plain text; queries keep the
        // order they are given in.
        o.queries.push_back({value, false});
        break;
      case kPlain:
        // An empty text would match at every position; apply refuses it too.
        if (value.empty()) {
          error = "the text of '--plain' is empty";
          return std::nullopt;
        }
        o.queries.push_back({value, true});
        break;
      case kRecursive: o.recurse = true; break;
      // A later --mask replaces an earlier one; several masks go in one value, separated by ';'.
      case kMask: o.mask = value; break;
      case kCount: count = true; break;
      case kFilesWithMatches: files = true; break;
      case kQuiet: quiet = true; break;
      case kJson: json = true; break;
      // The later of the two wins, so an alias with one of them can be overridden.
      case kLines: o.lines = true; break;
      // -o only turns --lines off again; matches one per line are already the default output.
      case kOnlyMatching: o.lines = false; break;
      case kNoMessages: o.noMessages = true; break;
      case kEncoding: {
        // Names match regardless of case, so --encoding=UTF8 is accepted.
        std::optional<TextEncoding> e = ParseEncodingName(value);
        if (!e) {
          error = "unknown encoding '" + value + "' (use one of: " + EncodingNameList() + ")";
          return std::nullopt;
        }
        o.encoding = *e;
        break;
      }
      case kJobs: {
        // The value must lie in 1..256, so '-j 0' and '-j 300' are both refused.
        std::optional<int> n = ParseWholeNumber(value, 1, 256);
        if (!n) {
          error = "jobs must be 1 to 256, not '" + value + "'";
          return std::nullopt;
        }
        o.jobs = *n;
        break;
      }
      case kTimeout: {
        // ParseSeconds decides what counts as a time limit; a later --timeout or --time-limit
        // replaces an earlier one.
        std::optional<double> seconds = ParseSeconds(value);
        if (!seconds) {
          error = "invalid time limit '" + value + "'";
          return std::nullopt;
        }
        o.timeoutSeconds = *seconds;
        break;
      }
      case kColor:
        // A bare --color reads as an empty value and means auto, like the default.
        if (value.empty() || value == "auto" || value == "tty" || value == "if-tty") o.color = FindOptions::ColorAuto;
        else if (value == "always" || value == "yes" || value == "force") o.color = FindOptions::ColorAlways;
        else if (value == "never" || value == "no" || value == "none") o.color = FindOptions::ColorNever;
        else {
          error = "invalid argument '" + value + "' for '" + given.spelling +
                  "' (use auto, always or never)";
          return std::nullopt;
        }
        break;
    }
  }
  // Checked after the loop so the clash is found whichever of the two options comes first.
  if (json && (count || files)) {
    error = "--json prints matches; it cannot be combined with --count or --files-with-matches";
    return std::nullopt;
  }
  if (json && o.lines) {
    error = "--json prints matches; it cannot be combined with --lines";
    return std::nullopt;
  }
  // Precedence when several are given: -q beats -l, -l beats -c, -c beats --json, and matches are
  // the default; e.g. '-c -l' prints names only.
  o.output = quiet   ? FindOptions::Quiet
             : files ? FindOptions::FilesWithMatches
             : count ? FindOptions::Count
             : json  ? FindOptions::Json
                     : FindOptions::Matches;
  std::vector<std::string>& operands = line->operands;
  size_t first = 0;
  // Without -e or --plain the first operand is the pattern and the rest are paths; with them,
  // every operand is a path.
  if (o.queries.empty()) {
    if (operands.empty()) {
      error = "no pattern given";
      return std::nullopt;
    }
    // A pattern taken from the operands is always a regular expression, never plain text.
    o.queries.push_back({operands[0], false});
    first = 1;
  }
  // Paths keep their command-line order, which is the order the files are collected and printed
  // in.
  o.paths.assign(operands.begin() + static_cast<std::ptrdiff_t>(first), operands.end());
  // As grep -r does, a search of trees without a path searches the working folder.
  if (o.paths.empty()) {
    // Without a path: standard input, or with -R the working folder '.', and workingFolder then
    // lets the output drop the './' in front of file names.
    o.paths.push_back(o.recurse ? "." : "-");
    o.workingFolder = o.recurse;
  }
  return o;
}

// The single %s takes EncodingNameList, the same list the --encoding error message shows.
void PrintFindHelp() {
  std::printf(
      "Usage: qmorph find [OPTION]... PATTERN [PATH]...\n"
      "  or:  qmorph find [OPTION]... -e PATTERN... [--plain=TEXT]... [PATH]...\n"
      "Search each PATH for the editor's regular expression PATTERN and print every match as\n"
      "FILE:LINE:COLUMN:TEXT. Lines and columns count from 1; a column counts characters, so a\n"
      "surrogate pair is one. A folder stands for its files whose names match the masks (with\n"
      "-R, those of its subfolders too), in the order 'qmorph apply' takes them. Without PATH,\n"
      "or with PATH -, read standard input; with -R and without PATH, search the working\n"
      "folder. Files are decoded in the encoding the editor detects (or the one given with\n"
      "--encoding).\n\n"
      "Patterns:\n"
      "  -e, --regexp=PATTERN  search for PATTERN; may be given more than once\n"
      "      --plain=TEXT      search for TEXT as it stands; may be given more than once\n\n"
      "Files:\n"
      "  -R, --recursive       also search the subfolders of folders\n"
      "      --mask=MASKS      file masks for folders, e.g. \"*.txt;*.htm\" (default *)\n"
      "      --encoding=ENC    the encoding of the files (default: auto, detect it)\n"
      "  -j, --jobs=N          search N files at once (1-256); the output keeps the order\n"
      "                        of the files\n"
      "      --timeout=SECONDS  give up on a file after SECONDS (also --time-limit)\n\n"
      "Output:\n"
      "  -o, --only-matching   print each match as FILE:LINE:COLUMN:TEXT (the default)\n"
      "      --lines           print each line with a match once, as FILE:LINE:TEXT, the\n"
      "                        matches highlighted with --color; a match over a line end\n"
      "                        prints all its lines\n"
      "  -c, --count           print only the number of matches of each file, as FILE:COUNT\n"
      "  -l, --files-with-matches  print only the name of each file with a match\n"
      "  -q, --quiet, --silent  print nothing, and stop at the first match\n"
      "      --color=auto|always|never  highlight the matches, file names and places:\n"
      "                        auto (also --color alone, and the default) does so on a\n"
      "                        terminal only, unless NO_COLOR is set (also --colour)\n"
      "      --json            print one JSON object per match, with the offsets (in UTF-16\n"
      "                        code units from the start of the text) of the match and of\n"
      "                        every group that took part\n"
      "      --no-messages     say nothing about files that cannot be read or are skipped\n"
      "  -h, --help            display this help and exit\n\n"
      "Options take their value as '--mask=*.txt' or '--mask *.txt', '-j2' or '-j 2'; short\n"
      "options may be bundled ('-Rc'), a long option may be shortened to a prefix that names\n"
      "only it, and '--' ends the options (for a PATTERN that starts with '-').\n\n"
      "The matches of one pattern are those a replace with it would change: left to right,\n"
      "without overlap; an empty match is not taken again where the previous match ended.\n"
      "With several patterns, each one's matches are reported, merged in text order; a span\n"
      "found by two patterns is reported once. A NUL character in a file cannot be matched;\n"
      "the text on each side of it is searched on its own. A match may span lines: its TEXT\n"
      "is printed as it stands (use --json to keep such output one line per match).\n"
      "A file found in a folder is skipped, with a note, when it holds a NUL character\n"
      "(binary) or when its bytes do not come back from its encoding: what 'qmorph apply'\n"
      "would leave alone. A file named on the command line is always searched.\n\n"
      "ENC is one of: %s.\n\n"
      "Exit status: 0 when a match was found (with -q, even if an error occurred), 1 when none\n"
      "was, 2 for a bad pattern, an unreadable file, a search that had to stop, or a usage\n"
      "error.\n",
      EncodingNameList());
}
