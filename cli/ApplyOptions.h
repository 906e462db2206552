#pragma once
// The command line of `qmorph apply`, parsed into steps (in command-line order) and options.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/TextEncoding.h"

struct ApplyStepArg {
  enum Kind { PlainList, RegexList, RuleSet, RegexRule, PlainPair, PlainListFile, RegexListFile };
  Kind kind;
  int number = 0;  // PlainList, RegexList: 1 to 10
  std::string a, b;  // rule texts or the list file path (a)
};

struct ApplyOptions {
  std::vector<ApplyStepArg> steps;
  std::vector<std::string> paths;
  std::optional<int> direction;  // 0 a2b, 1 b2a; from the settings file when not given
  std::optional<std::filesystem::path> ini;
  std::string mask = "*";
  bool recurse = false;
  bool dryRun = false;
  bool diff = false;
  bool quiet = false;
  bool noUndo = false;
  bool wait = false;  // wait for another run or undo on the journal instead of refusing
  std::optional<TextEncoding> encoding;
  int jobs = 1;
  double timeoutSeconds = 0;  // 0: no limit
  bool help = false;
};

// Parses the arguments after "apply". Nothing, with a one-line reason, on a usage error.
std::optional<ApplyOptions> ParseApplyOptions(const std::vector<std::string>& args,
                                              std::string& error);

extern const char kApplyUsage[];
