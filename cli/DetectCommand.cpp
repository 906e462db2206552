// qmorph detect: the encoding each file would be opened in, by the editor's own detection.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
  std::vector<std::string> files;
  bool endOfOptions = false;
  for (const std::string& a : args) {
    if (!endOfOptions && (a == "-h" || a == "--help")) {
      PrintHelp();
      return 0;
    }
    if (!endOfOptions && a == "--") {
      endOfOptions = true;
    } else if (!endOfOptions && a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "qmorph detect: unknown option '%s'\nTry 'qmorph detect --help' for more information.\n",
                   a.c_str());
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "qmorph detect: no file given\nTry 'qmorph detect --help' for more information.\n");
    return 2;
  }
  int status = 0;
  for (const std::string& file : files) {
    std::string bytes;
    if (int err = ReadInput(file, bytes); err != 0) {
      std::fprintf(stderr, "qmorph detect: %s: %s\n", file.c_str(), std::strerror(err));
      status = 1;
      continue;
    }
    // Detection only: what the editor would choose with "Specified Encoding" on Auto.
    CTextDecoder decoder;
    TextEncoding forced = GetForcedOpenEncoding();
    SetForcedOpenEncoding(Auto);
    decoder.DetectEncoding(bytes);
    SetForcedOpenEncoding(forced);
    std::printf("%s: %s\n", file.c_str(), Utf16ToUtf8(EncodingStatusText(decoder.encoding())).c_str());
  }
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "qmorph detect: writing the output: %s\n", std::strerror(errno));
    return 1;
  }
  return status;
}
