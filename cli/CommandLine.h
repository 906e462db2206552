#pragma once
// The command line of one qmorph command, parsed by glibc's getopt_long so that every command
// takes what GNU fingers type: "--name=value" and "--name value", "-j2" and "-j 2", bundled
// short flags ("-Rq"), "--" ending the options, options after operands, and a long name
// shortened to any prefix that names one option. Errors share one wording, printed by
// UsageError.
//
// An option may take further words after its argument (apply's "-e PATTERN TEMPLATE"): they are
// the words that follow, whatever they look like, so a template may start with '-'.

#include <optional>
#include <span>
#include <string>
#include <vector>

struct CliOption {
  enum Argument { None, Required, Optional };
  const char* longName;  // null: a short option only
  char shortName;        // 0: a long option only
  Argument argument;
  int id;                 // what the parse reports; the spellings of one idea share an id
  int moreArguments = 0;  // words taken after the argument
};

struct CliGivenOption {
  int id;
  std::string spelling;             // as the user wrote its name ("-e", "--regexp"), for messages
  std::vector<std::string> values;  // its argument and further words; empty when none was given
};

struct CliCommandLine {
  std::vector<CliGivenOption> options;  // in command-line order
  std::vector<std::string> operands;    // in command-line order
};

struct CliParseMode {
  // Options end at the first operand (the main program's options come before the command).
  bool stopAtOperand = false;
};

// Parses the words after the command name against `table`. Nothing, with a one-line reason in
// `error`, on a usage error.
std::optional<CliCommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                               std::span<const CliOption> table,
                                               std::string& error, CliParseMode mode = {});

// Prints "qmorph COMMAND: MESSAGE" and the pointer to the command's help to standard error and
// returns the usage-error status, 2. An empty command stands for qmorph itself.
int UsageError(const std::string& command, const std::string& message);

// A whole number from low to high, in decimal digits only; nothing otherwise.
std::optional<int> ParseWholeNumber(const std::string& text, int low, int high);
// A positive number of seconds, fractions allowed, at most a million; nothing otherwise.
std::optional<double> ParseSeconds(const std::string& text);
