/*
 * Colours one window of the store's lines while holding the store's lock. ColorWindow clamps the
 * window, sets the frontier to its first line and runs ColorPass, then marks search hits over the
 * window when a search mode is set. ColorPass picks a start with LookBack, resets the window's
 * colours and scans it: comments are found wherever a comment's start or end text sits, and the
 * text between comments goes to ColorSegment, which finds quotes and hands the gaps to
 * ColorKeywords. Each pass starts with fresh per-rule memos, which all its searches share.
 */
#include "highlight/ColorPass.h"

#include <algorithm>
#include <mutex>
#include <string_view>

#include "core/ColorString.h"
#include "highlight/HighlightDefinition.h"

namespace {

using Guard = std::lock_guard<CThreadLock>;

// Gives -1 for a store with no lines, which ColorPass treats as nothing to colour.
int32_t LastLine(const CColorString& s) { return static_cast<int32_t>(s.Lines().size()) - 1; }

}  // namespace

void CColorPass::ColorWindow(int32_t argument) {
  Guard guard(store_);
  if (store_.Lines().empty()) return;
  store_.colorFromLine = std::clamp(store_.colorFromLine, 0, LastLine(store_));
  store_.colorFrontier = store_.LineStart(store_.colorFromLine);
  ColorPass(argument);
  if (store_.searchMode != 0) {
    // ColorPass moves the frontier to comment ends, so it is set back to the window's start before
    // the hits are marked.
    store_.colorFrontier = store_.LineStart(store_.colorFromLine);
    const int32_t last = LastLine(store_);
    const int32_t to = store_.colorToLine < last ? store_.LineStart(store_.colorToLine) : store_.GetLength();
    hits_.Mark(store_, store_.colorFrontier, to);
  }
}

void CColorPass::SetFore(int32_t from, int32_t count, uint32_t color) {
  // Each coloured token also gets the default background, which replaces any background colour
  // left there earlier.
  store_.foreColors.Set(static_cast<size_t>(from), static_cast<size_t>(count), color);
  store_.backColors.Set(static_cast<size_t>(from), static_cast<size_t>(count), store_.defaultBack);
}

void CColorPass::ResetColors(int32_t from, int32_t to) {
  if (to <= from) return;
  store_.foreColors.Set(static_cast<size_t>(from), static_cast<size_t>(to - from), store_.defaultFore);
  store_.backColors.Set(static_cast<size_t>(from), static_cast<size_t>(to - from), store_.defaultBack);
}

// Positions outside the colour array count as uncoloured.
bool CColorPass::Colored(int32_t pos) const {
  return pos >= 0 && static_cast<size_t>(pos) < store_.foreColors.size() &&
         store_.foreColors.Get(static_cast<size_t>(pos)) != store_.defaultFore;
}

bool CColorPass::BlockCommentEndsAt(int32_t pos) const {
  const std::u16string_view text = store_.Text();
  for (const auto& c : store_.comments)
    if (!IsLineComment(*c) && StartsAt(text, static_cast<size_t>(pos), c->endText)) return true;
  return false;
}

// A safe place to start at or before d: no coloured token and no block comment cut in two.
int32_t CColorPass::LookBack(int32_t d) const {
  // With positions 40..49 coloured, d = 45 walks down to 39, the first uncoloured position. In
  // uncoloured text it walks back to a coloured position or to where a block comment's end text
  // starts.
  if (d <= 0) return d;
  if (Colored(d)) {
    while (d > 0 && Colored(d)) --d;
  } else if (store_.hasComments) {
    while (d > 0 && !Colored(d) && !BlockCommentEndsAt(d)) --d;
  }
  return d;
}

void CColorPass::ColorPass(int32_t argument) {
  Guard guard(store_);
  CColorString& s = store_;
  const std::u16string_view text = s.Text();
  const auto n = static_cast<int32_t>(text.size());
  const int32_t last = LastLine(s);
  if (last < 0) return;
  s.colorFromLine = std::clamp(s.colorFromLine, 0, last);
  s.colorToLine = std::clamp(s.colorToLine, 0, last);
  // The window ends where colorToLine starts, so that line is left out unless it is the last one.
  const int32_t E = s.colorToLine < last ? s.LineStart(s.colorToLine) : n;

  if (argument == 0) {
    ResetColors(s.LineStart(s.colorFromLine), E);
    return;
  }
  if (argument == 1) {
    // Starting over resets the covered range and clears every colour from the frontier to the
    // text's end.
    s.coloredFrom = s.coloredTo = s.colorFromLine;
    ResetColors(std::clamp(s.colorFrontier, 0, n), n);
  }

  int32_t d = s.LineStart(s.colorFromLine);
  // An empty window (d == E) steps back one unit, so the look-back begins inside the text.
  if (d >= E && d > 0) d = E - 1;
  d = LookBack(d);
  s.colorFromLine = s.LineFromPos(d);
  const int32_t startLine = s.colorFromLine;
  int32_t h = s.LineStart(startLine);
  ResetColors(h, E);

  commentMemos_.assign(s.comments.size(), EndSearchMemo{});
  quoteMemos_.assign(s.quotes.size(), QuoteMemo{});
  int32_t S = h;
  while (h < E) {
    while (h < E && IsSeparator(text[static_cast<size_t>(h)])) ++h;
    // A string is passed over first, so comment delimiters inside it do not count.
    for (const auto& q : s.quotes) {
      if (!StartsAt(text, static_cast<size_t>(h), q->startText)) continue;
      h += static_cast<int32_t>(q->startText.size());
      while (h < E && text[static_cast<size_t>(h)] != u'\n' && !StartsAt(text, static_cast<size_t>(h), q->endText))
        h += text[static_cast<size_t>(h)] == u'\\' && h + 1 < E ? 2 : 1;
    }
    // A backslash escapes the unit after it, so both are passed over.
    if (h < E - 1 && text[static_cast<size_t>(h)] == u'\\') h += 2;

    int32_t M = -1;
    bool found = false;
    if (h < n) {
      for (size_t k = 0; k < s.comments.size(); ++k) {
        const CCommentInfo& c = *s.comments[k];
        if (!StartsAt(text, static_cast<size_t>(h), c.startText) && !StartsAt(text, static_cast<size_t>(h), c.endText))
          continue;
        const TokenExtent x = FindComment(text, c, s.quotes, h, &commentMemos_[k]);
        if (!x.found()) continue;
        SetFore(x.start, x.length, c.color);
        // h lands on the comment's last unit; the ++h below steps past it.
        s.colorFrontier = h = x.end() - 1;
        M = x.start;
        found = true;
        break;
      }
    }
    ++h;
    // With no comment found before the window's end, the pending segment runs to E.
    if (h >= E && M == -1) M = E;
    // The text between the last comment and this one gets quotes and keywords.
    if (S < M) ColorSegment(S, M);
    if (found) {
      if (h >= E) break;
      S = h;
    }
  }

  s.colorFromLine = startLine;
  s.colorToLine = s.LineFromPos(E);
  // Kind 3 moves only the start of the covered range, kinds 1 and 6 move only its end, and any
  // other kind moves both.
  switch (s.colorScrollKind) {
    case 3:
      s.coloredFrom = s.colorFromLine;
      break;
    case 1:
    case 6:
      s.coloredTo = s.colorToLine;
      break;
    default:
      s.coloredFrom = s.colorFromLine;
      s.coloredTo = s.colorToLine;
      break;
  }
  if (s.coloredTo < 0) s.coloredTo = 0;
}

// Quotes first, then keywords in the text between them.
void CColorPass::ColorSegment(int32_t from, int32_t to) {
  const std::u16string_view text = store_.Text();
  int32_t t = from;
  int32_t o = from;
  while (t < to) {
    bool found = false;
    int32_t next = t;
    for (size_t k = 0; k < store_.quotes.size(); ++k) {
      const CQuoteInfo& q = *store_.quotes[k];
      int32_t looked = t;
      const TokenExtent x = FindQuote(text, q, t, &looked, &quoteMemos_[k]);
      // Records the furthest position any quote rule looked at, so a miss can skip past all of
      // them.
      next = std::max(next, looked);
      if (!x.found()) continue;
      // Keywords are coloured only in the text before the quote; the scan resumes after the quote.
      ColorKeywords(o, x.start);
      SetFore(x.start, x.length, q.color);
      t = o = x.end();
      found = true;
      break;
    }
    // Every position up to the first non-separator looked at gives the same answer.
    if (!found) t = next + 1;
  }
  ColorKeywords(o, to);
}

void CColorPass::ColorKeywords(int32_t from, int32_t to) {
  const std::u16string_view text = store_.Text();
  to = std::min(to, static_cast<int32_t>(text.size()));
  int32_t i = std::max(from, 0);
  while (i < to) {
    while (i < to && !IsKeywordChar(text[static_cast<size_t>(i)])) ++i;
    const int32_t start = i;
    while (i < to && IsKeywordChar(text[static_cast<size_t>(i)])) ++i;
    // No keyword characters remain before to.
    if (i == start) break;
    const std::u16string_view run = text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start));
    // Only the run's bucket is searched. For "cat" the units sum to 99 + 97 + 116 = 312, and 312 %
    // 113 gives bucket 86.
    for (const auto& k : store_.keywordBuckets[static_cast<size_t>(KeywordBucket(run))]) {
      if (k->word == run) {
        SetFore(start, i - start, k->color);
        break;
      }
    }
  }
}
