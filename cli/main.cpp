// qmorph: the command-line side of Quillmorph. It runs the editor's encodings, engine and
// replace lists on files or on a pipe.

#include <malloc.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "Usage: qmorph COMMAND [OPTION]... [ARGUMENT]...\n"
               "Rewrite, convert and search text with Quillmorph's encodings, regular\n"
               "expressions and replace lists.\n\n"
               "Commands:\n");
  for (const CliCommand& c : CliCommands()) std::fprintf(out, "  %-12s %s\n", c.name, c.summary);
  std::fprintf(out,
               "\n"
               "  -h, --help     display this help and exit\n"
               "      --version  output version information and exit\n\n"
               "Run 'qmorph COMMAND --help' for the options of one command.\n"
               "Exit status: 0 on success, 1 when the work failed, 2 for a usage error.\n\n"
               "Environment: QM_SIMD=portable keeps the text scans and the UTF-8 codec on their\n"
               "portable code where the processor has AVX2 (to compare the two, or to rule one out).\n");
}

// Output that could not be written (a full disk, a closed pipe) makes the command fail, as
// GNU tools do, whatever it printed.
int CloseOutput(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "qmorph: write error: %s\n", std::strerror(errno ? errno : EIO));
    return status == 0 ? 1 : status;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Texts worked on a window at a time take and give back buffers of the same few sizes, window
  // after window. Kept by the allocator instead of handed back to the system, they are used
  // again while still in the cache; fresh pages cost more than the work done in them. Whole
  // texts, far bigger, still come from and go back to the system.
  ::mallopt(M_MMAP_THRESHOLD, 8 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  enum Id { kHelp, kVersion };
  static constexpr CliOption kOptions[] = {
      {"help", 'h', CliOption::None, kHelp},
      {"version", 0, CliOption::None, kVersion},
  };
  std::string error;
  // The program's own options come before the command; what follows it is the command's.
  std::optional<CliCommandLine> line =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), kOptions, error, {true});
  if (!line) return UsageError("", error);
  for (const CliGivenOption& given : line->options) {
    if (given.id == kHelp) {
      PrintUsage(stdout);
    } else {
      std::printf("qmorph (Quillmorph) %s\n", QM_VERSION);
    }
    return CloseOutput(0);
  }
  if (line->operands.empty()) {
    PrintUsage(stderr);
    return 2;
  }
  const std::string& name = line->operands[0];
  const std::vector<std::string> args(line->operands.begin() + 1, line->operands.end());
  for (const CliCommand& c : CliCommands())
    if (name == c.name) {
      try {
        return CloseOutput(c.run(args));
      } catch (const std::bad_alloc&) {
        // A text too big for memory. Files are replaced whole or not at all, so whatever was
        // being written is as it was; find reports trouble as 2, as grep does.
        std::fprintf(stderr, "qmorph %s: out of memory: the input is too big to hold in memory\n",
                     name.c_str());
        return name == "find" ? 2 : 1;
      }
    }
  return UsageError("", "unknown command '" + name + "'");
}
