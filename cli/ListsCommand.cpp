// qmorph lists: the defined plain and regular-expression lists of the settings file.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Utf.h"
#include "settings/QuillmorphSettings.h"
#include "settings/SettingsLocation.h"

namespace {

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

int RunListsCommand(const std::vector<std::string>& args) {
  std::filesystem::path ini;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-h" || args[i] == "--help") {
      std::fputs("Usage: qmorph lists [--ini FILE]\n"
                 "Print the defined plain lists (for -l N) and regular-expression lists (for\n"
                 "-r N) of the settings file with their numbers, names and paths.\n",
                 stdout);
      return 0;
    }
    if (args[i] == "--ini" && i + 1 < args.size()) {
      ini = args[++i];
      continue;
    }
    std::fprintf(stderr, "qmorph lists: unknown argument '%s'\n", args[i].c_str());
    return 2;
  }
  const bool given = !ini.empty();
  if (!given) ini = SettingsFilePath();
  std::error_code ec;
  if (given && !std::filesystem::exists(ini, ec)) {
    std::fprintf(stderr, "qmorph: settings file not found: %s\n", ini.c_str());
    return 1;
  }
  QuillmorphSettings settings;
  std::string error;
  if (!LoadSettings(ini, settings, &error)) {
    std::fprintf(stderr, "qmorph: cannot read the settings file: %s\n", error.c_str());
    return 1;
  }
  std::printf("Settings file: %s\n", ini.c_str());
  PrintFamily("Plain lists (-l N):", settings.plainLists);
  PrintFamily("Regular-expression lists (-r N):", settings.regexLists);
  return 0;
}
