// qmorph: the command-line side of Quillmorph. It runs the editor's encodings, engine and
// replace lists on files or on a pipe.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
               "Exit status: 0 on success, 1 when the work failed, 2 for a usage error.\n");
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
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  std::string first = argv[1];
  if (first == "-h" || first == "--help") {
    PrintUsage(stdout);
    return CloseOutput(0);
  }
  if (first == "--version") {
    std::printf("qmorph (Quillmorph) %s\n", QM_VERSION);
    return CloseOutput(0);
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  for (const CliCommand& c : CliCommands())
    if (first == c.name) return CloseOutput(c.run(args));
  std::fprintf(stderr, "qmorph: unknown command '%s'\nTry 'qmorph --help' for more information.\n",
               first.c_str());
  return 2;
}
