// qmorph convert: decode a file as the editor opens it and encode it as the editor saves it.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/EncodedOutput.h"
#include "cli/EncodingNames.h"
#include "cli/InputText.h"
#include "core/AtomicFile.h"
#include "core/TextEncoder.h"
#include "core/Utf.h"

namespace {

// Prints the help of convert to standard output, with EncodingNameList() in place of the %s.
void PrintHelp() {
  std::printf(
      "Usage: qmorph convert [--from=ENC] --to=ENC [INPUT [OUTPUT]]\n"
      "Convert text between encodings the way the editor opens and saves it: INPUT is decoded\n"
      "in the encoding detected (or the one given with --from), then written in the encoding\n"
      "given with --to, with its byte-order mark where it has one. Without INPUT, or with -,\n"
      "read standard input; without OUTPUT, or with -, write standard output. An OUTPUT file\n"
      "is replaced whole or not at all.\n\n"
      "  -f, --from=ENC    the encoding of INPUT (default: auto, detect it)\n"
      "  -t, --to=ENC      the encoding to write (auto writes UTF-8 with mark)\n"
      "      --allow-loss  write even when characters cannot be expressed in the target\n"
      "                    encoding (they become ? or are left out), or when bytes of a\n"
      "                    Shift-JIS or EUC-JP INPUT are no character of it (they are read\n"
      "                    as ? or U+FFFD, or left out); refused otherwise\n"
      "  -h, --help        display this help and exit\n\n"
      "ENC is one of: %s.\n\n"
      "Exit status: 0 on success, 1 when the input cannot be read, decodes to a NUL\n"
      "character, loses characters or cannot be written, 2 for a usage error.\n",
      EncodingNameList());
}

// from is empty when the encoding should be detected; to is required; files holds at most INPUT
// and OUTPUT.
struct Options {
  std::optional<TextEncoding> from;
  std::optional<TextEncoding> to;
  bool allowLoss = false;
  std::vector<std::string> files;
};

enum Id { kFrom, kTo, kAllowLoss, kHelp };

constexpr CliOption kOptions[] = {
    {"from", 'f', CliOption::Required, kFrom},
    {"to", 't', CliOption::Required, kTo},
    {"allow-loss", 0, CliOption::None, kAllowLoss},
    {"help", 'h', CliOption::None, kHelp},
};

// Parses the arguments; returns -1 to go on, or the exit status.
int Parse(const std::vector<std::string>& args, Options& o) {
  std::string error;
  std::optional<CliCommandLine> line = ParseCommandLine(args, kOptions, error);
  if (!line) return UsageError("convert", error);
  for (const CliGivenOption& given : line->options) {
    switch (given.id) {
      // Help wins over later options only once the whole line has parsed. A misspelled option
      // anywhere is a usage error first, while a bad encoding given after --help is never checked.
      case kHelp:
        PrintHelp();
        return 0;
      case kAllowLoss:
        o.allowLoss = true;
        break;
      // Handles kFrom and kTo. Both are Required, so values[0] always exists here, and a repeat
      // keeps the last encoding.
      default: {
        std::optional<TextEncoding> e = ParseEncodingName(given.values[0]);
        if (!e)
          return UsageError("convert", "unknown encoding '" + given.values[0] + "' (use one of: " +
                                           EncodingNameList() + ")");
        (given.id == kFrom ? o.from : o.to) = e;
      }
    }
  }
  o.files = std::move(line->operands);
  // Checked after all options, so --to may come anywhere on the line.
  if (!o.to) return UsageError("convert", "no target encoding: give --to ENC");
  // A third operand is refused, for example "qmorph convert --to utf8 a b c".
  if (o.files.size() > 2) return UsageError("convert", "too many files");
  return -1;
}

// Writes until every byte is out, because write may take only part. An interrupted call (EINTR) is
// retried, and any other failure returns false with errno left for the message.
bool WriteStdout(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

int RunConvertCommand(const std::vector<std::string>& args) {
  Options o;
  // Parse returns -1 to go on, and otherwise the exit status (0 for help, 2 for a usage error).
  if (int status = Parse(args, o); status >= 0) return status;
  const std::string input = o.files.empty() ? "-" : o.files[0];
  const std::string output = o.files.size() < 2 ? "-" : o.files[1];
  const std::string inputName = input == "-" ? "standard input" : input;

  // Set before the input is read: the --from encoding, or Auto when none was given.
  SetForcedOpenEncoding(o.from.value_or(Auto));
  InputText in;
  if (int err = ReadInputText(input, in, false); err != 0) {
    std::fprintf(stderr, "qmorph convert: %s: %s\n", inputName.c_str(), std::strerror(err));
    return 1;
  }
  // A NUL in the decoded text is refused even with --allow-loss.
  if (in.nulPosition != std::u16string::npos) {
    std::fprintf(stderr,
                 "qmorph convert: %s: read as %s, the text contains a NUL character (at %zu); "
                 "nothing written. If it is in another encoding, give it with --from.\n",
                 inputName.c_str(), Utf16ToUtf8(EncodingStatusText(in.encoding)).c_str(), in.nulPosition);
    return 1;
  }
  // lost counts the bytes or byte pairs the decoder could not read. Without --allow-loss nothing
  // is written.
  if (in.lost != 0) {
    // Bytes the decoder could not read would be gone from the output without a word.
    const std::string how = "read as " + Utf16ToUtf8(EncodingStatusText(in.encoding)) + ", " +
                            std::to_string(in.lost) + " of its bytes or byte pairs are no character of that encoding";
    if (!o.allowLoss) {
      std::fprintf(stderr,
                   "qmorph convert: %s: %s; nothing written. If it is in another encoding, give it "
                   "with --from (or use --allow-loss to convert what can be read).\n",
                   inputName.c_str(), how.c_str());
      return 1;
    }
    std::fprintf(stderr, "qmorph convert: %s: warning: %s and are lost\n", inputName.c_str(), how.c_str());
  }
  // Swapping with an empty string releases the buffer; clear() would keep its capacity.
  std::string().swap(in.bytes);  // the text is all that is needed from here on
  // Streams only to standard output and only for targets that cannot lose characters. A file
  // output, and any lossy target, is encoded whole first.
  if (output == "-" && !CanLoseCharacters(*o.to)) {
    // Nothing can be lost: the bytes go out as they are encoded, a slice at a time.
    if (!WriteEncodedInSlices(stdout, in.text, *o.to, true) || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "qmorph convert: writing standard output: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }
  bool lossy = false;
  // The whole text is encoded before anything is written, so a refusal for lost characters leaves
  // no partial output.
  std::string encoded = EncodeText(in.text, *o.to, true, &lossy);
  if (lossy) {
    if (!o.allowLoss) {
      std::fprintf(stderr,
                   "qmorph convert: %s: some characters cannot be written as %s; nothing "
                   "written (use --allow-loss to write them as ? or leave them out)\n",
                   inputName.c_str(), Utf16ToUtf8(EncodingStatusText(*o.to)).c_str());
      return 1;
    }
    std::fprintf(stderr, "qmorph convert: %s: warning: some characters could not be written as %s\n",
                 inputName.c_str(), Utf16ToUtf8(EncodingStatusText(*o.to)).c_str());
  }
  if (output == "-") {
    if (!WriteStdout(encoded)) {
      std::fprintf(stderr, "qmorph convert: writing standard output: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }
  std::string error;
  // The output file is replaced whole or not at all; error carries the full message.
  if (!WriteFileAtomically(output, encoded, &error)) {
    std::fprintf(stderr, "qmorph convert: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
