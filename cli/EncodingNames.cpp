/*
 * Turns a command-line encoding name into a TextEncoding by a case-blind look-up in a fixed table,
 * gives the list of those names for messages, and reads one whole input, standard input for "-".
 */
#include "cli/EncodingNames.h"

#include <unistd.h>

#include <cerrno>
#include <cctype>

#include "core/TextFileReader.h"

std::optional<TextEncoding> ParseEncodingName(std::string_view name) {
  std::string lower;
  // Each byte goes through unsigned char so that tolower never sees a negative value; "SJIS" then
  // finds the "sjis" entry.
  for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  struct Entry {
    const char* name;
    TextEncoding encoding;
  };
  static const Entry kNames[] = {
      {"auto", Auto},    {"utf16be", Utf16Be}, {"utf16le", Utf16Le}, {"utf8bom", Utf8Bom},
      {"utf8", Utf8},    {"ansi", Ansi},       {"sjis", Ansi},       {"cp932", Ansi},
      {"euc", Euc},      {"jis", Jis},
  };
  for (const Entry& e : kNames)
    if (lower == e.name) return e.encoding;
  return std::nullopt;
}

const char* EncodingNameList() {
  return "auto, utf16be, utf16le, utf8bom, utf8, ansi (or sjis, cp932), euc, jis";
}

int ReadInput(const std::string& path, std::string& bytes) {
  return path == "-" ? ReadDescriptorBytes(STDIN_FILENO, bytes) : ReadFileBytes(path, bytes);
}
