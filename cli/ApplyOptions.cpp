#include "cli/ApplyOptions.h"

#include "cli/EncodingNames.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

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
    "      --list-file FILE      a plain list file\n"
    "      --regex-list-file FILE  a regular-expression list file\n"
    "      --direction a2b|b2a   which side of plain lists is searched\n"
    "      --ini FILE            the settings file to read lists from\n\n"
    "Files:\n"
    "      --mask MASKS          file masks for folders, e.g. \"*.txt;*.htm\" (default *)\n"
    "  -R                        also search the subfolders of folders\n"
    "      --encoding ENC        read files in ENC: auto utf16be utf16le utf8bom utf8\n"
    "                            ansi (sjis, cp932) euc jis\n"
    "      --dry-run             change nothing; list what would change\n"
    "      --diff                print a unified diff of each change\n"
    "  -j N                      process N files at once\n"
    "      --timeout SECONDS     give up on a file after SECONDS\n"
    "      --no-undo             keep no journal for 'qmorph undo-last'\n"
    "      --wait                wait for another run or undo to finish instead of\n"
    "                            refusing to start\n"
    "  -q, --quiet               no per-file lines and no summary\n"
    "  -h, --help                display this help and exit\n\n"
    "Each run that rewrites files keeps their original bytes; 'qmorph undo-last' restores them.\n"
    "Only one run or undo works on that journal at a time. A file is rewritten only if it still\n"
    "holds what the run read (an edit made meanwhile is kept and reported), if this user may\n"
    "write it, and if its new text reads back the same in its encoding; it keeps its owner,\n"
    "group, mode, extended attributes and hard links.\n"
    "Exit status: 0 when every file was processed, 1 when something failed, 2 for a usage error.\n";

namespace {

std::optional<int> ParseInt(const std::string& text, int low, int high) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  int value = std::atoi(text.c_str());
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ApplyOptions> ParseApplyOptions(const std::vector<std::string>& args,
                                              std::string& error) {
  ApplyOptions o;
  bool onlyPaths = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto need = [&](std::size_t count) {
      if (i + count < args.size()) return true;
      error = "option '" + arg + "' needs " + std::to_string(count) + " argument" +
              (count > 1 ? "s" : "");
      return false;
    };
    if (onlyPaths || arg.empty() || arg[0] != '-' || arg == "-") {
      o.paths.push_back(arg);
    } else if (arg == "--") {
      onlyPaths = true;
    } else if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "-l" || arg == "-r") {
      if (!need(1)) return std::nullopt;
      std::optional<int> n = ParseInt(args[++i], 1, 10);
      if (!n) {
        error = "list number must be 1 to 10, not '" + args[i] + "'";
        return std::nullopt;
      }
      o.steps.push_back({arg == "-l" ? ApplyStepArg::PlainList : ApplyStepArg::RegexList, *n, {}, {}});
    } else if (arg == "-s") {
      o.steps.push_back({ApplyStepArg::RuleSet, 0, {}, {}});
    } else if (arg == "-e" || arg == "-p") {
      if (!need(2)) return std::nullopt;
      if (arg == "-p" && args[i + 1].empty()) {
        error = "the search text of '-p' is empty";
        return std::nullopt;
      }
      o.steps.push_back({arg == "-e" ? ApplyStepArg::RegexRule : ApplyStepArg::PlainPair, 0,
                         args[i + 1], args[i + 2]});
      i += 2;
    } else if (arg == "--list-file" || arg == "--regex-list-file") {
      if (!need(1)) return std::nullopt;
      o.steps.push_back({arg == "--list-file" ? ApplyStepArg::PlainListFile
                                              : ApplyStepArg::RegexListFile,
                         0, args[++i], {}});
    } else if (arg == "--direction") {
      if (!need(1)) return std::nullopt;
      const std::string& d = args[++i];
      if (d == "a2b") o.direction = 0;
      else if (d == "b2a") o.direction = 1;
      else {
        error = "direction must be a2b or b2a, not '" + d + "'";
        return std::nullopt;
      }
    } else if (arg == "--ini") {
      if (!need(1)) return std::nullopt;
      o.ini = args[++i];
    } else if (arg == "--mask") {
      if (!need(1)) return std::nullopt;
      o.mask = args[++i];
    } else if (arg == "-R" || arg == "--recursive") {
      o.recurse = true;
    } else if (arg == "--dry-run" || arg == "-n") {
      o.dryRun = true;
    } else if (arg == "--diff") {
      o.diff = true;
    } else if (arg == "-q" || arg == "--quiet") {
      o.quiet = true;
    } else if (arg == "--no-undo") {
      o.noUndo = true;
    } else if (arg == "--wait") {
      o.wait = true;
    } else if (arg == "--encoding") {
      if (!need(1)) return std::nullopt;
      o.encoding = ParseEncodingName(args[++i]);
      if (!o.encoding) {
        error = "unknown encoding '" + args[i] + "'";
        return std::nullopt;
      }
    } else if (arg == "-j" || arg == "--jobs") {
      if (!need(1)) return std::nullopt;
      std::optional<int> n = ParseInt(args[++i], 1, 256);
      if (!n) {
        error = "jobs must be 1 to 256, not '" + args[i] + "'";
        return std::nullopt;
      }
      o.jobs = *n;
    } else if (arg == "--timeout") {
      if (!need(1)) return std::nullopt;
      const std::string& t = args[++i];
      char* end = nullptr;
      errno = 0;
      double seconds = std::strtod(t.c_str(), &end);
      if (t.empty() || *end != '\0' || errno != 0 || !(seconds > 0) || seconds > 1e6) {
        error = "timeout must be a positive number of seconds, not '" + t + "'";
        return std::nullopt;
      }
      o.timeoutSeconds = seconds;
    } else {
      error = "unknown option '" + arg + "'";
      return std::nullopt;
    }
  }
  if (!o.help && o.steps.empty()) {
    error = "no list or rule given (use -l, -r, -s, -e, -p, --list-file or --regex-list-file)";
    return std::nullopt;
  }
  return o;
}
