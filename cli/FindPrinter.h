#pragma once
// FindPrinter: the lines `qmorph find` prints about one file, gathered in a buffer the caller
// hands on: a match as FILE:LINE:COLUMN:TEXT or as a JSON object, a line with matches as
// FILE:LINE:TEXT, a count as FILE:COUNT, or the file's name alone.
//
// With colour, each part gets the SGR sequence grep users know (file name magenta, line and
// column green, separators cyan, match bold red), each followed by an erase to the end of the
// line so that a background never runs on. A match that spans lines is coloured line by line:
// a pager that shows lines on their own keeps the colour right.

#include <cstddef>
#include <string>
#include <vector>

#include "cli/FindCursor.h"

class FindPrinter {
public:
  FindPrinter(std::string name, bool color) : name_(std::move(name)), color_(color) {}

  void Match(const std::u16string& text, const FindHit& hit, std::size_t line, std::size_t column);
  void Json(const std::u16string& text, const FindHit& hit, std::size_t line, std::size_t column);
  // The lines text[start, end) (start at a line's start, end at a line end or the text's end),
  // the first being line `firstLine`, as FILE:LINE:TEXT each; `spans`, in order of their
  // starts, are the matches to highlight.
  void Lines(const std::u16string& text, std::size_t firstLine, std::size_t start, std::size_t end,
             const std::vector<FindSpan>& spans);
  // Where the text given to the calls above begins in the file's whole text, when it is a
  // window of it: JSON offsets count from the whole text's start.
  void SetOffset(std::size_t offset) { offset_ = offset; }
  void Count(std::size_t count);
  void Name();

  std::string& Buffer() { return buffer_; }

private:
  void Colored(const char* sgr, std::string_view text);
  void Separator();

  std::string name_;
  std::string jsonName_;  // the name as a JSON string, made once
  bool color_;
  std::size_t offset_ = 0;
  std::string buffer_;
};
