// qmorph lists: the defined plain and regular-expression lists of the settings file.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "core/Utf.h"
#include "settings/QuillmorphSettings.h"
#include "settings/SettingsLocation.h"

namespace {

// Prints the title, then one line per list that is defined and numbered no higher than
// kAppliedLists: the number right-aligned in two places, the display name and the path, both
// converted from UTF-16 to UTF-8. When no list passes that filter, including an empty vector, it
// prints "(none)" so that the heading is never left bare.
void PrintFamily(const char* title, const std::vector<ListDescriptor>& lists) {
  std::printf("%s\n", title);
  bool any = false;
  for (const ListDescriptor& d : lists) {
    if (!d.defined || d.number > kAppliedLists) continue;
    any = true;
    std::printf("  %2d  %s\t%s\n", d.number, Utf16ToUtf8(ListDisplayName(d)).c_str(),
                Utf16ToUtf8(d.path).c_str());
  }
  if (!any) std::printf("  (none)\n");
}

}  // namespace

// Returns 0 after printing the lists or the help, and 1 when an explicitly named file is missing
// or the settings cannot be loaded. Parse errors and stray operands go through UsageError.
int RunListsCommand(const std::vector<std::string>& args) {
  enum Id { kIni, kHelp };
  static constexpr CliOption kOptions[] = {
      {"ini", 0, CliOption::Required, kIni},
      {"help", 'h', CliOption::None, kHelp},
  };
  std::string error;
  std::optional<CliCommandLine> line = ParseCommandLine(args, kOptions, error);
  if (!line) return UsageError("lists", error);
  if (!line->operands.empty()) return UsageError("lists", "unexpected argument '" + line->operands[0] + "'");
  std::filesystem::path ini;
  // Only two option ids exist, so any option other than help is --ini, and its first value is the
  // file. A repeated --ini keeps the last one. --help returns as soon as it is met, whatever came
  // before it.
  for (const CliGivenOption& given : line->options) {
    if (given.id == kHelp) {
      std::fputs("Usage: qmorph lists [--ini=FILE]\n"
                 "Print the defined plain lists (for -l N) and regular-expression lists (for\n"
                 "-r N) of the settings file with their numbers, names and paths.\n\n"
                 "      --ini=FILE  the settings file to read (default: the editor's)\n"
                 "  -h, --help      display this help and exit\n",
                 stdout);
      return 0;
    }
    ini = given.values[0];
  }
  // An empty path counts as not given, so --ini= with no value falls back to the editor's file.
  // Only an explicit file is checked for existence; a missing default is left for LoadSettings to
  // report. The error_code keeps exists from throwing, and a failed check counts as not found.
  const bool given = !ini.empty();
  if (!given) ini = SettingsFilePath();
  std::error_code ec;
  if (given && !std::filesystem::exists(ini, ec)) {
    std::fprintf(stderr, "qmorph: settings file not found: %s\n", ini.c_str());
    return 1;
  }
  QuillmorphSettings settings;
  if (!LoadSettings(ini, settings, &error)) {
    std::fprintf(stderr, "qmorph: cannot read the settings file: %s\n", error.c_str());
    return 1;
  }
  std::printf("Settings file: %s\n", ini.c_str());
  PrintFamily("Plain lists (-l N):", settings.plainLists);
  PrintFamily("Regular-expression lists (-r N):", settings.regexLists);
  return 0;
}
