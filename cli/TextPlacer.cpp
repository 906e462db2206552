#include "cli/TextPlacer.h"

bool TextPlacer::PairTailAt(std::size_t i) const {
  return i > 0 && i < text_.size() && text_[i] >= 0xDC00 && text_[i] <= 0xDFFF &&
         text_[i - 1] >= 0xD800 && text_[i - 1] <= 0xDBFF;
}

void TextPlacer::MoveTo(std::size_t offset) {
  for (; at_ < offset && at_ < text_.size(); ++at_) {
    if (text_[at_] == u'\n') {
      ++line_;
      column_ = 1;
    } else if (!PairTailAt(at_)) {
      ++column_;
    }
  }
  insidePair_ = PairTailAt(offset);
}
