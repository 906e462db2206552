#pragma once
// The subcommands of qmorph. Each lives in its own file and is listed once in Commands.cpp.

#include <string>
#include <vector>

struct CliCommand {
  const char* name;
  const char* summary;  // one line for the overview in --help
  int (*run)(const std::vector<std::string>& args);  // args exclude the command name
};

const std::vector<CliCommand>& CliCommands();
