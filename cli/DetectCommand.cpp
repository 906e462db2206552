// qmorph detect: the encoding each file would be opened in, by the editor's own detection.

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/EncodingNames.h"
#include "core/TextDecoder.h"
#include "core/Utf.h"

namespace {

void PrintHelp() {
  std::printf(
      "Usage: qmorph detect FILE...\n"
      "Print the encoding each FILE is detected in, as the editor's status bar shows it:\n"
      "UNICODE BIG, UNICODE, UTF8_BOM, UTF8, ANSIC (Shift-JIS), EUC, JIS, or ???? for a file\n"
      "too short to tell. With FILE -, read standard input.\n\n"
      "  -h, --help  display this help and exit\n\n"
      "Exit status: 0 when every file was read, 1 when a file could not be read, 2 for a usage\n"
      "error.\n");
}

}  // namespace

int RunDetectCommand(const std::vector<std::string>& args) {
  // The only option is help, with id 0, so any given option means --help.
  static constexpr CliOption kOptions[] = {{"help", 'h', CliOption::None, 0}};
  std::string error;
  std::optional<CliCommandLine> line = ParseCommandLine(args, kOptions, error);
  if (!line) return UsageError("detect", error);
  // Help is printed and 0 returned even when files were also named.
  if (!line->options.empty()) {
    PrintHelp();
    return 0;
  }
  const std::vector<std::string>& files = line->operands;
  if (files.empty()) return UsageError("detect", "no file given");
  int status = 0;
  for (const std::string& file : files) {
    std::string bytes;
    if (int err = ReadInput(file, bytes); err != 0) {
      std::fprintf(stderr, "qmorph detect: %s: %s\n", file.c_str(), std::strerror(err));
      // A file that cannot be read is reported and sets status 1, and the remaining files are
      // still detected.
      status = 1;
      continue;
    }
    // Detection only: what the editor would choose with "Specified Encoding" on Auto.
    CTextDecoder decoder;
    // The shared forced-open setting is set to Auto only for this detection and then restored, so
    // the setting is the same after the loop as before it.
    TextEncoding forced = GetForcedOpenEncoding();
    SetForcedOpenEncoding(Auto);
    decoder.DetectEncoding(bytes);
    SetForcedOpenEncoding(forced);
    std::printf("%s: %s\n", file.c_str(), Utf16ToUtf8(EncodingStatusText(decoder.encoding())).c_str());
  }
  // printf buffers its output, so a write error may show only at the flush; this turns it into
  // exit status 1.
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "qmorph detect: writing the output: %s\n", std::strerror(errno));
    return 1;
  }
  return status;
}
