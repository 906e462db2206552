/*
 * Turns a box selection's pixel columns into an offset range per line and joins those ranges into
 * text. Widths are summed on the cell grid from each line start; the left edge is snapped back to
 * a character start, and the right edge is widened over a straddling character.
 */
#include "view/BoxSelection.h"

#include <algorithm>

#include "view/CaretGeometry.h"
#include "view/CellWidth.h"
#include "view/LayoutModel.h"
#include "view/Selection.h"
#include "view/TextSource.h"

namespace {

// The running width after one code unit: a tab jumps to the next stop, and anything else adds its
// cells times the cell width.
int64_t Advance(const CLayoutModel& m, int64_t w, char16_t c) {
  return c == u'\t' ? AfterTab(w, m.tabWidth) : w + static_cast<int64_t>(CellsOf(c, m.crlfMode)) * m.charWidth;
}

// The last offset from `start` up to `end` at which the line is at most `x` pixels wide: a
// character that reaches past x is not passed.
int32_t OffsetWithinWidth(const CLayoutModel& m, std::u16string_view text, int32_t start, int32_t end, int64_t x) {
  int64_t w = 0;
  int32_t i = start;
  for (; i < end; ++i) {
    const int64_t next = Advance(m, w, text[static_cast<size_t>(i)]);
    if (next > x) break;
    w = next;
  }
  return i;
}

bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

int32_t OffsetReachingWidth(const CLayoutModel& m, std::u16string_view text, int32_t start, int32_t end, int64_t x) {
  int64_t w = 0;
  int32_t i = start;
  // Stops at the first offset where w is at least x, so a character straddling x is included: with
  // 8-pixel cells and x = 12, "ab" gives w 8 then 16 and returns start + 2.
  for (; i < end && w < x; ++i) w = Advance(m, w, text[static_cast<size_t>(i)]);
  return i;
}

std::vector<BoxLineRange> BoxRanges(const CLayoutModel& m, const ITextSource& text, const CSelection& sel) {
  std::vector<BoxLineRange> ranges;
  const std::u16string_view all = text.Text();
  const int64_t left = static_cast<int64_t>(sel.boxLeft) * m.charWidth;
  const int64_t right = static_cast<int64_t>(sel.boxRight) * m.charWidth;
  const int32_t last = std::min(sel.boxBottom, text.LineCount() - 1);
  for (int32_t line = std::max(sel.boxTop, 0); line <= last; ++line) {
    const int32_t s = text.LineStart(line);
    const int32_t e = line + 1 < text.LineCount() ? text.LineStart(line + 1) - 1 : text.Length();
    int32_t from = SnapCaret(all, OffsetWithinWidth(m, all, s, e, left), false);
    int32_t to = std::max(OffsetReachingWidth(m, all, s, e, right), from);
    // If the right edge falls between a surrogate pair's halves, it moves past the low half so the
    // character is taken whole.
    if (to < e && to > 0 && IsHigh(all[static_cast<size_t>(to) - 1]) && IsLow(all[static_cast<size_t>(to)])) ++to;
    if (m.crlfMode && to == e && to > from && all[static_cast<size_t>(to) - 1] == u'\r') --to;
    ranges.push_back({line, from, to});
  }
  return ranges;
}

std::u16string BoxText(const ITextSource& text, const std::vector<BoxLineRange>& ranges, bool crlfMode) {
  const std::u16string_view all = text.Text();
  const std::u16string_view lineEnd = crlfMode ? u"\r\n" : u"\n";
  std::u16string out;
  for (const BoxLineRange& r : ranges) {
    out.append(all.substr(static_cast<size_t>(r.from), static_cast<size_t>(r.to - r.from)));
    out.append(lineEnd);
  }
  return out;
}
