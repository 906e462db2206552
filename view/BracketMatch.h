#pragma once
// The bracket at the caret and its partner. Pairs are "{}", "()", "[]"; only brackets in plain
// text (foreground colour 0) count, so brackets inside strings, comments and keywords are
// ignored. Only the one pair's brackets are counted while scanning.
//
// The partner is searched for only within a bound, because the match runs on every paint: next
// to a bracket without a partner an unbounded search reads the whole rest of the text each time.
// The view bounds it to the lines it shows plus a margin, so a partner it could paint is found.

#include <cstdint>
#include <limits>

class ITextSource;

struct BracketState {
  int32_t kind = 0;    // 0 none, 1 opening, 2 closing
  int32_t pos = 0;     // the examined offset
  int32_t match = -1;  // the partner's offset, or -1
};

// The offsets [from, to) where the search may look for a partner.
struct BracketBound {
  int32_t from = 0;
  int32_t to = std::numeric_limits<int32_t>::max();
};

// Lines searched above and below the shown ones, and the most code units searched either way
// from the caret, which keeps a single very long line from costing a full scan per paint.
inline constexpr int32_t kBracketMarginLines = 100;
inline constexpr int32_t kBracketMaxDistance = 1 << 20;

// The bound for a view showing the lines firstLine..lastLine with the caret at `caret`.
BracketBound ShownBracketBound(const ITextSource& text, int32_t firstLine, int32_t lastLine, int32_t caret);

BracketState MatchBracket(const ITextSource& text, int32_t caret, BracketBound bound = {});
