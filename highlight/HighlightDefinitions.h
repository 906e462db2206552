#pragma once
// HighlightDefinitions: the eight highlight modes' definitions, read once from the definition
// file "keyword.ini" and kept for the whole run.
//
// The file, as lines (a line ends at CR or LF; runs of line breaks are one break):
//   --C                      a section header, compared exactly: --X --C --AUTO --SH --CUS1..4
//   ; text                   a comment line inside a section
//   %C, /*, */, 0, 128, 0    a comment rule: start, end ("\n" for a line comment), colour
//   %Q, ", "                 a quote rule: start, end, colour
//   %K, text, r, g, b        a keyword that may hold characters a plain keyword line cannot
//   while, 0, 0, 255         a keyword and its colour (red, green, blue, each 0..255 modulo 256)
//   --                       any line starting with "--" closes the section; the next header
//                            must come on a later line
// At most seven sections are read. Lines that add nothing are skipped and listed in problems()
// with their line number, so a user can find a typing error; nothing is ever written back.
//
// Lines are parsed with the program's own regular-expression engine, with a step budget per
// line so that a huge or pathological line is skipped rather than parsed for ever.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/HighlightDefinition.h"

class HighlightDefinitions {
public:
  struct Problem {
    int line = 0;  // counted from 1, in the file's lines as split above
    std::string reason;
  };

  // A file larger than this is not read at all: a definition file is a page of text.
  static constexpr size_t kMaxFileBytes = size_t{64} << 20;

  HighlightDefinitions();

  // Reads and parses the file. False when it is missing, unreadable or too large: every
  // definition is then empty and every mode colours nothing.
  bool LoadHighlightDefinitions(const std::filesystem::path& path);
  // Parses text already decoded (replacing what was loaded before).
  void LoadFromText(std::u16string_view text);

  // The definition of a mode, 0..7; an empty one for any other number.
  const HighlightDefinition& Definition(int mode) const;
  const std::vector<Problem>& problems() const { return problems_; }
  // Why the last LoadHighlightDefinitions failed; empty after a success.
  const std::string& loadError() const { return loadError_; }

private:
  void Clear();
  void ParseBodyLine(HighlightDefinition& d, std::u16string_view line, int lineNumber);

  std::array<HighlightDefinition, kHighlightModeCount> definitions_;
  HighlightDefinition none_;
  std::vector<Problem> problems_;
  std::string loadError_;
};

// The bytes of a definition file as text: UTF-16 little-endian after FF FE; UTF-8 after
// EF BB BF or when the bytes read as UTF-8; otherwise the ANSI code page. The text ends at its
// first NUL.
std::u16string DecodeDefinitionFile(std::string_view bytes);
