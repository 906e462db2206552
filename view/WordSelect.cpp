/*
 * Finds the run of word units around an offset, growing the range outward from it on both sides.
 */
#include "view/WordSelect.h"

#include "regex/CharClass.h"

namespace {

bool IsSeparator(char16_t c) {
  return c == u'\r' || c == u'\n' || qmregex::HasWideClass(c, qmregex::kWideSpace) ||
         !qmregex::HasWideClass(c, qmregex::kWideGraph);
}

}  // namespace

std::optional<WordRange> WordAt(std::u16string_view text, int32_t p, bool alnumWords) {
  if (p < 0 || static_cast<size_t>(p) >= text.size()) return std::nullopt;
  if (IsSeparator(text[static_cast<size_t>(p)])) return std::nullopt;
  // With alnumWords, punctuation after punctuation gives an empty range: in "a.." at offset 2,
  // neither loop moves, so the result is {2, 2}.
  const auto inWord = [alnumWords](char16_t c) { return alnumWords ? qmregex::IsWordChar(c) : !IsSeparator(c); };
  WordRange range{p, p};
  while (range.from > 0 && inWord(text[static_cast<size_t>(range.from) - 1])) --range.from;
  while (static_cast<size_t>(range.to) < text.size() && inWord(text[static_cast<size_t>(range.to)])) ++range.to;
  return range;
}
