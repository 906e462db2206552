/*
 * Finds the bracket before or at the caret and scans for its partner with a depth count, skipping
 * coloured code units. ShownBracketBound derives the offset window that scan is held to from the
 * shown lines and the caret.
 */
#include "view/BracketMatch.h"

#include <algorithm>

#include "view/TextSource.h"

namespace {

constexpr char16_t kOpen[] = {u'{', u'(', u'['};
constexpr char16_t kClose[] = {u'}', u')', u']'};

// Kind (1 opening, 2 closing, 0 none) and pair index of a plain bracket at `pos`.
int32_t BracketAt(const ITextSource& text, int32_t pos, int* pair) {
  const char16_t c = text.Text()[static_cast<size_t>(pos)];
  for (int k = 0; k < 3; ++k) {
    if (c != kOpen[k] && c != kClose[k]) continue;
    if (text.ForeColor(pos) != 0) return 0;
    *pair = k;
    return c == kOpen[k] ? 1 : 2;
  }
  return 0;
}

}  // namespace

BracketBound ShownBracketBound(const ITextSource& text, int32_t firstLine, int32_t lastLine, int32_t caret) {
  const int32_t lines = text.LineCount();
  const auto above = static_cast<int32_t>(
      std::clamp<int64_t>(static_cast<int64_t>(firstLine) - kBracketMarginLines, 0, lines - 1));
  const int64_t below = static_cast<int64_t>(lastLine) + kBracketMarginLines + 1;
  int64_t from = text.LineStart(above);
  int64_t to = below < lines ? text.LineStart(static_cast<int32_t>(below)) : text.Length();
  // The bracket is the unit before the caret or at it. A bracket scrolled out of the page still
  // finds a partner on the page, up to the distance limit, since the search starts at it.
  from = std::max(std::min(from, static_cast<int64_t>(caret) - 1), static_cast<int64_t>(caret) - kBracketMaxDistance);
  // Both ends are also capped at kBracketMaxDistance from the caret; for example, caret 5,000,000
  // keeps `from` at no less than 3,951,424.
  to = std::min(std::max(to, static_cast<int64_t>(caret) + 1), static_cast<int64_t>(caret) + kBracketMaxDistance);
  BracketBound bound;
  bound.from = static_cast<int32_t>(std::max<int64_t>(from, 0));
  bound.to = static_cast<int32_t>(std::clamp<int64_t>(to, 0, text.Length()));
  return bound;
}

BracketState MatchBracket(const ITextSource& text, int32_t caret, BracketBound bound) {
  BracketState state;
  const int32_t n = text.Length();
  int pair = 0;
  if (caret <= 0) {
    state.pos = 0;
    if (n > 0) state.kind = BracketAt(text, 0, &pair);
  } else {
    // The unit before the caret is tried first, and the unit at the caret only when that one is no
    // bracket.
    state.pos = caret - 1;
    if (caret - 1 < n) state.kind = BracketAt(text, caret - 1, &pair);
    if (state.kind == 0 && caret < n) {
      state.pos = caret;
      state.kind = BracketAt(text, caret, &pair);
    }
  }
  if (state.kind == 0) return state;

  const std::u16string_view all = text.Text();
  const char16_t same = state.kind == 1 ? kOpen[pair] : kClose[pair];
  const char16_t other = state.kind == 1 ? kClose[pair] : kOpen[pair];
  const int32_t step = state.kind == 1 ? 1 : -1;
  // depth starts at 1 for the examined bracket; another bracket of the same kind raises it, a
  // partner lowers it, and the match is where it reaches 0, so "((x))" from offset 0 matches
  // offset 4.
  int depth = 1;
  // Leaving the bound or the text ends the scan with match still -1.
  const int32_t lo = std::max(bound.from, 0);
  const int32_t hi = std::min(bound.to, n);
  for (int32_t i = state.pos + step; i >= lo && i < hi; i += step) {
    const char16_t c = all[static_cast<size_t>(i)];
    if ((c != same && c != other) || text.ForeColor(i) != 0) continue;
    depth += c == same ? 1 : -1;
    if (depth == 0) {
      state.match = i;
      break;
    }
  }
  return state;
}
