#pragma once
// TextPlacer: the line and column of offsets into a text, for offsets met in ascending
// order. It counts as it goes, so placing every match of a big text stays linear.
// Lines end at LF and count from 1; columns count characters from 1, a surrogate pair being
// one character (an offset on its second unit is in the pair's column).

#include <cstddef>
#include <string>

class TextPlacer {
public:
  explicit TextPlacer(const std::u16string& text) : text_(text) {}

  // Moves to offset, which must not be below the previous one.
  void MoveTo(std::size_t offset);
  std::size_t Line() const { return line_; }
  std::size_t Column() const { return column_ - (insidePair_ ? 1 : 0); }

private:
  bool PairTailAt(std::size_t i) const;

  const std::u16string& text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
  bool insidePair_ = false;
};
