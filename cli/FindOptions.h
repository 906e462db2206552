#pragma once
// The command line of `qmorph find`.

#include <optional>
#include <string>
#include <vector>

#include "cli/FindQueries.h"
#include "core/TextEncoding.h"

struct FindOptions {
  // What is printed; the first of these given wins, as in grep: quiet, file names, counts.
  enum Output { Matches, Json, Count, FilesWithMatches, Quiet };
  enum Color { ColorAuto, ColorAlways, ColorNever };

  std::vector<FindQuery> queries;
  std::vector<std::string> paths;  // "-" when none was given, "." with -R
  bool workingFolder = false;      // "." was not given but taken: names are shown without "./"
  TextEncoding encoding = Auto;
  Output output = Matches;
  Color color = ColorAuto;
  std::string mask = "*";
  bool recurse = false;
  bool lines = false;  // print the lines with matches, not the matches alone
  int jobs = 1;
  double timeoutSeconds = 0;  // 0: no limit
  bool noMessages = false;
  bool help = false;
};

// Parses the words after "find". Nothing, with a one-line reason, on a usage error.
std::optional<FindOptions> ParseFindOptions(const std::vector<std::string>& args, std::string& error);

void PrintFindHelp();
