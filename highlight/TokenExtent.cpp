#include "highlight/TokenExtent.h"

#include "regex/CharClass.h"

#include <algorithm>

using qmregex::WideClassTable;

bool IsSeparator(char16_t c) {
  const uint8_t bits = WideClassTable()[c];
  return c == u'\r' || c == u'\n' || (bits & qmregex::kWideSpace) != 0 || (bits & qmregex::kWideGraph) == 0;
}

bool IsKeywordChar(char16_t c) {
  return c == u'#' || c == u'_' || (WideClassTable()[c] & qmregex::kWideAlnum) != 0;
}

namespace {

constexpr std::u16string_view kLineFeed = u"\n";

enum class EndScan { Found, LineEnded, TextEnded };

// Searches for e from i, a backslash hiding itself and the unit after it (except as the last
// unit), stopping at a line feed when stopAtLineEnd. *at receives where e begins or where the
// search stopped. A fruitless search is remembered in *memo, and one that falls into step with
// the remembered one ends as that did.
EndScan ScanForEnd(std::u16string_view text, std::u16string_view e, size_t i, bool stopAtLineEnd,
                   EndSearchMemo* memo, size_t* at) {
  const size_t n = text.size();
  const size_t start = i;
  while (i < n) {
    if (memo && memo->Knows(text, i)) {
      memo->from = std::min(memo->from, start);
      *at = memo->to;
      return memo->to < n ? EndScan::LineEnded : EndScan::TextEnded;
    }
    if (text[i] == u'\\' && i + 1 < n) {
      i += 2;
      continue;
    }
    if (StartsAt(text, i, e)) {
      *at = i;
      return EndScan::Found;
    }
    if (stopAtLineEnd && text[i] == u'\n') break;
    ++i;
  }
  *at = std::min(i, n);
  if (memo) *memo = EndSearchMemo{start, *at};
  return *at < n ? EndScan::LineEnded : EndScan::TextEnded;
}

size_t SkipSeparators(std::u16string_view text, size_t p) {
  while (p < text.size() && IsSeparator(text[p])) ++p;
  return p;
}

// The start of the logical line that holds pos - 1: back to the previous LF, except an LF
// (or CR LF) that follows a backslash, which continues the line.
size_t LogicalLineStart(std::u16string_view text, size_t pos) {
  size_t k = pos;
  while (k > 0) {
    const size_t lf = k - 1;
    if (text[lf] != u'\n') {
      --k;
      continue;
    }
    const bool continued = (lf >= 1 && text[lf - 1] == u'\\') ||
                           (lf >= 2 && text[lf - 1] == u'\r' && text[lf - 2] == u'\\');
    if (!continued) return lf + 1;
    --k;
  }
  return 0;
}

// The leftmost position in [from, to) where some quote rule's start text begins, or npos.
size_t LeftmostQuoteStart(std::u16string_view text, size_t from, size_t to, const QuoteRules& quotes) {
  for (size_t j = from; j < to; ++j)
    for (const auto& q : quotes)
      if (StartsAt(text, j, q->startText)) return j;
  return std::u16string_view::npos;
}

}  // namespace

TokenExtent FindComment(std::u16string_view text, const CCommentInfo& c, const QuoteRules& quotes,
                        int32_t pos, EndSearchMemo* memo) {
  const std::u16string_view s = c.startText;
  const std::u16string_view e = c.endText;
  const size_t n = text.size();
  if (s.empty() || e.empty() || pos < 0 || static_cast<size_t>(pos) >= n) return {};
  const auto p = static_cast<size_t>(pos);

  if (StartsAt(text, p, s)) {
    size_t at = 0;
    if (ScanForEnd(text, e, p + s.size(), false, memo, &at) == EndScan::Found)
      return {pos, static_cast<int32_t>(at + e.size() - p)};
    if (e == kLineFeed) return {pos, static_cast<int32_t>(n - p)};
    return {};  // an unclosed block comment is not coloured
  }
  if (e == kLineFeed || !StartsAt(text, p, e)) return {};

  // Backward from the end text to its start text; another end text on the way means this one
  // closes nothing.
  if (p < s.size()) return {};
  size_t m = p - s.size();
  while (true) {
    if (StartsAt(text, m, s)) {
      const size_t lineStart = LogicalLineStart(text, m);
      const size_t quote = LeftmostQuoteStart(text, lineStart, m, quotes);
      if (quote == std::u16string_view::npos)
        return {static_cast<int32_t>(m), static_cast<int32_t>(p + e.size() - m)};
      if (quote == 0) return {};
      m = quote - 1;
      continue;
    }
    if (StartsAt(text, m, e)) return {};
    if (m == 0) return {};
    --m;
  }
}

TokenExtent FindQuote(std::u16string_view text, const CQuoteInfo& q, int32_t pos, int32_t* firstNonSeparator,
                      QuoteMemo* memo) {
  const std::u16string_view s = q.startText;
  const std::u16string_view e = q.endText;
  const size_t n = text.size();
  size_t p = SkipSeparators(text, pos < 0 ? 0 : static_cast<size_t>(pos));
  if (firstNonSeparator) *firstNonSeparator = static_cast<int32_t>(p);
  if (s.empty() || e.empty()) return {};
  const size_t chainStart = p;
  auto fail = [&](size_t last) -> TokenExtent {
    if (memo) {
      memo->chainFrom = chainStart;
      memo->chainTo = last;
    }
    return {};
  };
  while (true) {
    if (memo && p >= memo->chainFrom && p <= memo->chainTo) return fail(memo->chainTo);
    if (!StartsAt(text, p, s)) return fail(p);
    size_t at = 0;
    switch (ScanForEnd(text, e, p + s.size(), true, memo ? &memo->end : nullptr, &at)) {
      case EndScan::Found:
        return {static_cast<int32_t>(p), static_cast<int32_t>(at + e.size() - p)};
      case EndScan::TextEnded:
        if (e == kLineFeed) return {static_cast<int32_t>(p), static_cast<int32_t>(n - p)};
        return fail(p);
      case EndScan::LineEnded:
        break;
    }
    // Tried once more one position on, which finds a quote only when its start text repeats.
    p = SkipSeparators(text, p + 1);
  }
}
