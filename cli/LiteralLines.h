#pragma once
// LiteralLines: the lines of a file that hold a literal, found in the file's bytes. A search
// whose every match holds the literal and no line feed finds all its matches in those lines;
// the rest of the file is only counted (line feeds, UTF-16 units), never decoded. For text the
// decoder reads unchanged as UTF-8 or ASCII (UnchangedTextCheck.h), the literal's UTF-8
// bytes occur in the file exactly where the literal occurs in the text, UTF-8 being
// self-synchronising and well-formed text having one form for each character.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class LiteralLines {
public:
  // Whether a search for literal can use the lines: it must not be empty and must hold no NUL,
  // no line feed and no surrogate (a lone one has no UTF-8 form to find).
  static bool Usable(std::u16string_view literal);

  // literal must be Usable.
  explicit LiteralLines(std::u16string_view literal);

  // Called with whole lines, in file order and never overlapping: the lines' bytes (ending in
  // a line feed, but for the file's last line), the number of the first (from 1) and the offset
  // of its first unit in the decoded text. Nearby lines come together. False stops the reading.
  using Visit = std::function<bool(std::string_view lines, std::size_t line, std::size_t offset)>;

  struct Outcome {
    bool applies = false;  // false: search the file the usual way, after throwing away what was visited
    bool stopped = false;  // visit said stop
    int error = 0;         // the errno of a failed read
  };
  // Reads the open file from where it stands to its end, a block at a time. Whether the lines
  // are the file's (the whole file is such text) is known only at the end.
  Outcome Scan(int fd, const Visit& visit, std::size_t block = std::size_t{256} << 10) const;

private:
  bool VisitLines(std::string_view chunk, const Visit& visit, std::size_t& line, std::size_t& offset) const;

  std::string needle_;
};
