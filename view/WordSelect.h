#pragma once
// The word a double-click selects. Two definitions alternate from one double-click to the
// next: first a run of anything but separators (white space, CR, LF and characters that are
// not graphic), then a run of alphanumeric characters and underscores. So double-clicking
// twice on "b" in "a.b_c" selects "a.b_c", then "b_c".

#include <cstdint>
#include <optional>
#include <string_view>

struct WordRange {
  int32_t from = 0;
  int32_t to = 0;
};

// The word around offset p, or nothing when p is outside the text or holds a separator. The
// range grows from p to the left over the units before p and to the right from p itself, so
// with `alnumWords` a click on punctuation takes only the word that ends just before it.
std::optional<WordRange> WordAt(std::u16string_view text, int32_t p, bool alnumWords);
