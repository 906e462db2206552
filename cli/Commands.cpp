#include "cli/Commands.h"

int RunConvertCommand(const std::vector<std::string>& args);
int RunDetectCommand(const std::vector<std::string>& args);
int RunFindCommand(const std::vector<std::string>& args);

const std::vector<CliCommand>& CliCommands() {
  static const std::vector<CliCommand> commands = {
      {"convert", "convert text between the editor's encodings", RunConvertCommand},
      {"detect", "print the encoding each file is detected in", RunDetectCommand},
      {"find", "print the matches of regular expressions in files", RunFindCommand},
  };
  return commands;
}
