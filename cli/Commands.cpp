/*
 * Lists each subcommand with its name, the one-line summary shown in --help, and the function that
 * runs it. The table is built once, on the first call, and every caller shares it.
 */
#include "cli/Commands.h"

// Each is defined in its command's own file and receives the words after the command name.
int RunApplyCommand(const std::vector<std::string>& args);
int RunConvertCommand(const std::vector<std::string>& args);
int RunDetectCommand(const std::vector<std::string>& args);
int RunFindCommand(const std::vector<std::string>& args);
int RunListsCommand(const std::vector<std::string>& args);
int RunUndoLastCommand(const std::vector<std::string>& args);

const std::vector<CliCommand>& CliCommands() {
  static const std::vector<CliCommand> commands = {
      {"apply", "rewrite files or a pipe with replace lists and rules", RunApplyCommand},
      {"convert", "convert text between the editor's encodings", RunConvertCommand},
      {"detect", "print the encoding each file is detected in", RunDetectCommand},
      {"find", "print the matches of regular expressions in files", RunFindCommand},
      {"lists", "print the defined lists of the settings file", RunListsCommand},
      {"undo-last", "undo the last apply run", RunUndoLastCommand},
  };
  return commands;
}
