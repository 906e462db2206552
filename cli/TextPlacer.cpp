#include "cli/TextPlacer.h"

#include <algorithm>
#include <string_view>

bool TextPlacer::PairTailAt(std::size_t i) const {
  return i > 0 && i < text_.size() && text_[i] >= 0xDC00 && text_[i] <= 0xDFFF &&
         text_[i - 1] >= 0xD800 && text_[i - 1] <= 0xDBFF;
}

void TextPlacer::MoveTo(std::size_t offset) {
  const std::size_t end = std::min(offset, text_.size());
  if (at_ < end) {
    // The line ends on the way are counted in one pass; the column then counts the characters
    // from the last of them (or from where the previous offset was) only.
    const std::u16string_view way(text_.data() + at_, end - at_);
    const std::size_t lineEnds = static_cast<std::size_t>(std::count(way.begin(), way.end(), u'\n'));
    std::size_t from = at_;
    if (lineEnds > 0) {
      line_ += lineEnds;
      column_ = 1;
      from = at_ + way.rfind(u'\n') + 1;
    }
    for (std::size_t i = from; i < end; ++i)
      if (!PairTailAt(i)) ++column_;
    at_ = end;
  }
  insidePair_ = PairTailAt(offset);
}
