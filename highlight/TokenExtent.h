#pragma once
// Where comments and quoted strings begin and end in a text, for the colouring pass.
// Pure functions of the whole text and one rule; a backslash escapes the code unit after it
// (except as the text's last unit), which is also how a line comment continues over a
// backslash before its line feed.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/HighlightEntries.h"

struct TokenExtent {
  int32_t start = -1;  // -1: none found
  int32_t length = 0;
  bool found() const { return start >= 0; }
  int32_t end() const { return start + length; }
};

// White space, CR, LF or a unit that is not a graphic character: what passes between tokens.
bool IsSeparator(char16_t c);
// An alphanumeric unit, "#" or "_": what keywords are made of.
bool IsKeywordChar(char16_t c);

inline bool StartsAt(std::u16string_view text, size_t pos, std::u16string_view what) {
  return !what.empty() && pos <= text.size() && text.size() - pos >= what.size() &&
         text.compare(pos, what.size(), what) == 0;
}

using QuoteRules = std::vector<std::unique_ptr<CQuoteInfo>>;

// What one pass over an unchanged text has learnt about a rule, so that searches which would
// repeat an earlier fruitless one stop at once: without it, a long line full of unclosed
// starts costs its length squared. The answers are exactly those of searching again.
struct EndSearchMemo {
  // A search for the end text visited every position of [from, to] except the unit after a
  // backslash, found no end text, and stopped at `to` (a line feed or the text's end).
  size_t from = static_cast<size_t>(-1);
  size_t to = 0;
  // Whether a search now at i is in step with that one: it would end the same way.
  bool Knows(std::u16string_view text, size_t i) const {
    return i >= from && i <= to && (i == from || text[i - 1] != u'\\');
  }
};
struct QuoteMemo {
  EndSearchMemo end;
  // Every non-separator in [chainFrom, chainTo] starts no quote of the rule.
  size_t chainFrom = static_cast<size_t>(-1);
  size_t chainTo = 0;
};

// The comment of rule c that begins at pos (its start text there) or ends at pos (its end
// text there, for a block comment): searched forward to the end text, or backward to the
// start text. An unclosed block comment is none; a line comment runs to its line feed or the
// end of the text. Searching backward, a start text whose logical line holds the start of any
// quote before it is passed over, as it may stand inside a string.
TokenExtent FindComment(std::u16string_view text, const CCommentInfo& c, const QuoteRules& quotes,
                        int32_t pos, EndSearchMemo* memo = nullptr);

// The quote of rule q that begins at the first non-separator at or after pos, closed on the
// same line. *firstNonSeparator receives where that search looked, so a caller stepping
// through a run of separators can skip it: every position up to it gives the same answer.
TokenExtent FindQuote(std::u16string_view text, const CQuoteInfo& q, int32_t pos,
                      int32_t* firstNonSeparator = nullptr, QuoteMemo* memo = nullptr);
