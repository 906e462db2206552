#include "view/CaretGeometry.h"

#include <algorithm>

#include "view/CellWidth.h"
#include "view/LayoutModel.h"
#include "view/TextSource.h"

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The offset of the LF that ends `line`, or the text's length for the last line.
int32_t LineEnd(const ITextSource& text, int32_t line) {
  return line + 1 < text.LineCount() ? text.LineStart(line + 1) - 1 : text.Length();
}

}  // namespace

int32_t SnapCaret(std::u16string_view text, int32_t pos, bool crlfMode) {
  const auto n = static_cast<int32_t>(text.size());
  pos = std::clamp(pos, 0, n);
  if (pos == 0 || pos == n) return pos;
  const char16_t before = text[static_cast<size_t>(pos) - 1];
  const char16_t at = text[static_cast<size_t>(pos)];
  if (IsHigh(before) && IsLow(at)) return pos - 1;
  if (crlfMode && before == u'\r' && at == u'\n') return pos - 1;
  return pos;
}

int32_t HitTest(const CLayoutModel& m, const ITextSource& text, int64_t x, int64_t y) {
  const std::u16string_view all = text.Text();
  const int64_t cw = m.charWidth;
  // Integer division truncates toward zero, so a point up to one cell left of the text (or
  // above the first row) still counts as cell (row) 0 of the scroll position.
  int64_t col = (x - m.leftMargin) / cw + m.hScroll;
  int64_t row = (y - m.topMargin) / m.lineHeight + m.topRow;
  const int32_t rows = std::max(m.rowCount, 1);
  row = std::clamp<int64_t>(row, 0, rows - 1);
  int32_t line = static_cast<int32_t>(row);
  if (m.wrapLines && !m.wrapRows.empty()) {
    const auto [wrapped, subRow] = m.RowToLine(static_cast<int32_t>(row));
    line = wrapped;
    col += static_cast<int64_t>(subRow) * m.WrapColumns();
  }
  line = std::clamp(line, 0, text.LineCount() - 1);
  const int32_t s = text.LineStart(line);
  const int32_t e = line + 1 < text.LineCount() ? text.LineStart(line + 1) : text.Length();

  // One running width over the line: linear in the distance scanned, however long the line.
  int64_t w = 0;
  for (int32_t i = s; i < e; ++i) {
    const char16_t c = all[static_cast<size_t>(i)];
    w = c == u'\t' ? AfterTab(w, m.tabWidth) : w + static_cast<int64_t>(CellsOf(c, m.crlfMode)) * cw;
    if (w / cw > col) return SnapCaret(all, i, m.crlfMode);
  }
  // Right of the line's end: before its line end, never back onto the line above.
  int32_t result = e;
  if (result > s && all[static_cast<size_t>(result) - 1] == u'\n') {
    --result;
    if (result > s && all[static_cast<size_t>(result) - 1] == u'\r') --result;
  }
  return SnapCaret(all, result, m.crlfMode);
}

int32_t CaretKeyTarget(const CLayoutModel& m, const ITextSource& text, CaretKey key, int32_t caret) {
  const std::u16string_view all = text.Text();
  const int32_t n = text.Length();
  caret = std::clamp(caret, 0, n);
  const auto at = [&all](int32_t i) { return all[static_cast<size_t>(i)]; };
  const auto crlfPairAt = [&](int32_t i) {
    return m.crlfMode && i >= 0 && i + 1 < n && at(i) == u'\r' && at(i + 1) == u'\n';
  };
  const int32_t line = text.LineFromPos(caret);
  const int32_t s = text.LineStart(line);
  switch (key) {
    case CaretKey::Home:
      return s;
    case CaretKey::End: {
      const int32_t end = LineEnd(text, line);
      return crlfPairAt(end - 1) ? end - 1 : end;
    }
    case CaretKey::Left:
      if (caret < 1) return caret;
      if (caret > 1 && (crlfPairAt(caret - 2) || (IsHigh(at(caret - 2)) && IsLow(at(caret - 1)))))
        return caret - 2;
      return caret - 1;
    case CaretKey::Right:
      if (caret >= n) return caret;
      if (crlfPairAt(caret) || (caret + 1 < n && IsHigh(at(caret)) && IsLow(at(caret + 1)))) return caret + 2;
      return caret + 1;
    case CaretKey::Up:
    case CaretKey::Down: {
      const int32_t target = key == CaretKey::Up ? line - 1 : line + 1;
      if (target < 0 || target >= text.LineCount()) return caret;
      const int32_t start = text.LineStart(target);
      const int32_t length = LineEnd(text, target) - start;
      return SnapCaret(all, start + std::min(caret - s, length), m.crlfMode);
    }
  }
  return caret;
}
