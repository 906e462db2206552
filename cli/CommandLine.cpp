#include "cli/CommandLine.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr int kPastEveryLetter = 256;

// The value getopt_long reports for an option: the short letter of its idea when it has one,
// else a number past every letter. All spellings of one idea report the same value, so a prefix
// shared only by aliases ("--ti" for --timeout and --time-limit) is no ambiguity to getopt_long.
int ValueOf(std::span<const CliOption> table, int id) {
  for (const CliOption& o : table)
    if (o.id == id && o.shortName != 0) return static_cast<unsigned char>(o.shortName);
  return kPastEveryLetter + id;
}

const CliOption* ByValue(std::span<const CliOption> table, int value) {
  for (const CliOption& o : table)
    if (ValueOf(table, o.id) == value) return &o;
  return nullptr;
}

bool IsShortOption(std::span<const CliOption> table, int letter) {
  return std::any_of(table.begin(), table.end(), [letter](const CliOption& o) {
    return o.shortName != 0 && static_cast<unsigned char>(o.shortName) == letter;
  });
}

// Why getopt_long refused `word`, a long option written "--name" or "--name=value": no option
// starts with the name, several ideas do, or the one it names takes no argument.
std::string LongOptionError(std::span<const CliOption> table, std::string_view word) {
  const std::string_view name = word.substr(2, word.find('=') == std::string_view::npos
                                                   ? std::string_view::npos
                                                   : word.find('=') - 2);
  std::vector<int> ids;
  std::string possibilities;
  const CliOption* exact = nullptr;
  for (const CliOption& o : table) {
    if (o.longName == nullptr || name.empty()) continue;
    const std::string_view longName(o.longName);
    if (longName == name) exact = &o;
    if (!longName.starts_with(name)) continue;
    possibilities += " '--" + std::string(longName) + "'";
    if (std::find(ids.begin(), ids.end(), o.id) == ids.end()) ids.push_back(o.id);
  }
  if (exact != nullptr || ids.size() == 1) {
    const CliOption* named = exact;
    for (const CliOption& o : table)
      if (named == nullptr && o.longName != nullptr && o.id == ids[0] &&
          std::string_view(o.longName).starts_with(name))
        named = &o;
    return "option '--" + std::string(named->longName) + "' doesn't allow an argument";
  }
  if (ids.size() > 1)
    return "option '--" + std::string(name) + "' is ambiguous; possibilities:" + possibilities;
  return "unknown option '--" + std::string(name) + "'";
}

// The long name of idea `id` that `typed` (a name or a prefix of one) stands for.
std::string FullLongName(std::span<const CliOption> table, int id, std::string_view typed) {
  for (const CliOption& o : table)
    if (o.id == id && o.longName != nullptr && typed == o.longName) return o.longName;
  for (const CliOption& o : table)
    if (o.id == id && o.longName != nullptr && std::string_view(o.longName).starts_with(typed))
      return o.longName;
  return std::string(typed);
}

std::string Needs(const std::string& spelling, int count) {
  return "option '" + spelling + "' needs " +
         (count == 1 ? std::string("an argument") : std::to_string(count) + " arguments");
}

}  // namespace

std::optional<CliCommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                               std::span<const CliOption> table,
                                               std::string& error, CliParseMode mode) {
  // A leading ':' has getopt_long tell a missing argument from an unknown option; '+' stops at
  // the first operand.
  std::string shortOptions = mode.stopAtOperand ? "+:" : ":";
  std::vector<option> longOptions;
  for (const CliOption& o : table) {
    const int hasArg = o.argument == CliOption::Required   ? required_argument
                       : o.argument == CliOption::Optional ? optional_argument
                                                           : no_argument;
    if (o.shortName != 0) {
      shortOptions += o.shortName;
      if (hasArg != no_argument) shortOptions += hasArg == required_argument ? ":" : "::";
    }
    if (o.longName != nullptr) longOptions.push_back({o.longName, hasArg, nullptr, ValueOf(table, o.id)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // getopt_long reorders its argv; it works on copies of the words.
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.push_back("qmorph");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  CliCommandLine line;
  optind = 0;  // 0, not 1: glibc then forgets the state of an earlier parse
  opterr = 0;  // the messages are ours
  for (;;) {
    int longIndex = -1;
    const int c = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), &longIndex);
    if (c == -1) break;
    if (c == '?') {
      // optopt is 0 for an unknown or ambiguous long option, the option's value for a long one
      // given an argument it does not take, and the letter for an unknown short option.
      if (optopt == 0 || optopt >= kPastEveryLetter || IsShortOption(table, optopt))
        error = LongOptionError(table, argv[optind - 1]);
      else
        error = "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'";
      return std::nullopt;
    }
    const CliOption* o = ByValue(table, c == ':' ? optopt : c);
    if (o == nullptr) {  // cannot happen: getopt_long reports only the values it was given
      error = "unknown option";
      return std::nullopt;
    }
    // The word just taken: a long option is the whole word; a short one is its letter.
    const std::string_view word = argv[optind - 1];
    const bool isLong = longIndex >= 0 || (c == ':' && word.starts_with("--"));
    std::string spelling;
    if (longIndex >= 0) spelling = std::string("--") + longOptions[static_cast<size_t>(longIndex)].name;
    else if (isLong) spelling = "--" + FullLongName(table, o->id, word.substr(2, word.find('=') - 2));
    else spelling = std::string("-") + static_cast<char>(c == ':' ? optopt : c);
    if (c == ':') {
      error = Needs(spelling, 1 + o->moreArguments);
      return std::nullopt;
    }
    CliGivenOption given{o->id, spelling, {}};
    if (optarg != nullptr) given.values.push_back(optarg);
    if (o->moreArguments > 0) {
      if (optind + o->moreArguments > argc) {
        error = Needs(spelling, 1 + o->moreArguments);
        return std::nullopt;
      }
      // Taken as they stand: getopt_long counts them with the option when it reorders.
      for (int i = 0; i < o->moreArguments; ++i) given.values.push_back(argv[optind++]);
    }
    line.options.push_back(std::move(given));
  }
  for (int i = optind; i < argc; ++i) line.operands.push_back(argv[i]);
  return line;
}

int UsageError(const std::string& command, const std::string& message) {
  const std::string who = command.empty() ? "qmorph" : "qmorph " + command;
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", who.c_str(),
               message.c_str(), who.c_str());
  return 2;
}

std::optional<int> ParseWholeNumber(const std::string& text, int low, int high) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  const int value = std::atoi(text.c_str());
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<double> ParseSeconds(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const double seconds = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno != 0 || !(seconds > 0) || seconds > 1e6)
    return std::nullopt;
  return seconds;
}
