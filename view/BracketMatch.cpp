#include "view/BracketMatch.h"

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

BracketState MatchBracket(const ITextSource& text, int32_t caret) {
  BracketState state;
  const int32_t n = text.Length();
  int pair = 0;
  if (caret <= 0) {
    state.pos = 0;
    if (n > 0) state.kind = BracketAt(text, 0, &pair);
  } else {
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
  int depth = 1;
  for (int32_t i = state.pos + step; i >= 0 && i < n; i += step) {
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
