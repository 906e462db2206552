/*
 * Keeps the cached layout of the text in step with its edits: per-line widths in cells, the
 * cumulative wrap-row table, the widest line and the derived margins, page size and scroll limits.
 * A full measure (UpdateLineCount, MeasureAllLines, BuildWrapRows, RefreshRowCount) sets these up.
 * OnInsert and OnErase then patch only the lines an edit touches. Both fall back to a full
 * re-measure when the cache no longer matches the source's line count. Cell counts are pixel
 * widths divided by charWidth, so SetCellSize and SetTabSize must run before widths are measured.
 */
#include "view/LayoutModel.h"

#include <algorithm>
#include <string>

#include "view/CellWidth.h"
#include "view/TextSource.h"

namespace {

// Returns 0 for zero or negative n, so callers must handle an empty text themselves.
int16_t DigitsOf(int32_t n) {
  int16_t digits = 0;
  for (; n > 0; n /= 10) ++digits;
  return digits;
}

int32_t ToInt32(int64_t v) {
  // Clamps rather than truncates, so a very wide line keeps the largest int32 width instead of
  // wrapping to a negative one.
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void CLayoutModel::SetTabSize(int32_t size) {
  tabSize = size < 1 ? 8 : size;
  // tabWidth is derived from both the tab size and the cell width, so SetTabSize and SetCellSize
  // both refresh it.
  tabWidth = tabSize * charWidth;
}

void CLayoutModel::SetCellSize(int32_t width, int32_t height) {
  // Both are kept at least 1 because MeasureClient and LineCells divide by them.
  charWidth = std::max(width, 1);
  lineHeight = std::max(height, 1);
  tabWidth = tabSize * charWidth;
}

void CLayoutModel::MeasureClient(int32_t width, int32_t height) {
  const int32_t lines = std::max((height - topMargin) / lineHeight, 0);
  // One cell is held back at the right, e.g. width 800, leftMargin 12 and charWidth 8 give (800 -
  // 12 - 8) / 8 = 97 columns.
  const int32_t columns = std::max((width - leftMargin - charWidth) / charWidth, 0);
  // Only a page that grew sets the flag; a shrinking window leaves layoutChanged as it was.
  if (static_cast<uint32_t>(lines) > static_cast<uint32_t>(pageLines) ||
      static_cast<uint32_t>(columns) > static_cast<uint32_t>(pageColumns))
    layoutChanged = true;
  pageLines = lines;
  pageColumns = columns;
  clientWidth = width;
  clientHeight = height;
}

void CLayoutModel::UpdateLineCount(const ITextSource& text) {
  lineCount = text.LineCount();
  lineDigits = lineCount > 0 ? DigitsOf(lineCount) : 0;
}

void CLayoutModel::RefreshRowCount() {
  rowCount = wrapLines && !wrapRows.empty() ? wrapRows.back() : lineCount;
}

void CLayoutModel::ComputeMargins() {
  RefreshRowCount();
  if (showLineNumbers) {
    // With charWidth 8 and 3 digits, numberWidth is 24 and leftMargin is 12 + 24 = 36; with
    // lineHeight 16, topMargin is 20 here or 4 below.
    numberWidth = lineDigits * charWidth;
    topMargin = static_cast<int32_t>(lineHeight * 1.25);
  } else {
    numberWidth = 0;
    topMargin = static_cast<int32_t>(lineHeight * 0.25);
  }
  leftMargin = static_cast<int32_t>(charWidth * 1.5) + numberWidth;
}

int64_t CLayoutModel::TextWidth(std::u16string_view text) const {
  return ::TextWidth(text, charWidth, tabWidth, crlfMode);
}

int32_t CLayoutModel::LineCells(std::u16string_view line) const {
  return ToInt32(TextWidth(line) / charWidth);
}

PixelPoint CLayoutModel::OffsetToPoint(std::u16string_view text, int64_t x0, int32_t line) const {
  const int64_t w = TextWidth(text);
  if (!wrapLines || wrapRows.empty())
    return {x0 + w, static_cast<int64_t>(line - topRow) * lineHeight + topMargin};
  // Wrapped lines are placed on rows of WrapColumns cells: with 80 columns, charWidth 8 and w
  // 1000, the point lands one row below the line's first row, at x0 + 360.
  const int64_t rowWidth = static_cast<int64_t>(WrapColumns()) * charWidth;
  const auto last = static_cast<int32_t>(wrapRows.size()) - 1;
  // A line index past the table or negative maps to wrapRows.back(), the total row count, i.e.
  // just below the last row.
  const int64_t first = line >= last || line < 0 ? wrapRows.back() : wrapRows[static_cast<size_t>(line)];
  const int64_t row = first + w / rowWidth;
  return {x0 + w % rowWidth, (row - topRow) * lineHeight + topMargin};
}

PixelPoint CLayoutModel::CaretPoint(const ITextSource& text) const {
  // The caret is clamped first, so a stale caret beyond a shortened text still maps to a valid
  // line.
  const int32_t pos = std::clamp(caret, 0, text.Length());
  const int32_t line = text.LineFromPos(pos);
  const int32_t start = text.LineStart(line);
  return OffsetToPoint(text.Text().substr(static_cast<size_t>(start), static_cast<size_t>(pos - start)),
                       XOrigin(), line);
}

void CLayoutModel::MeasureAllLines(const ITextSource& text) {
  const int32_t count = text.LineCount();
  lineWidths.assign(static_cast<size_t>(count), 0);
  widestLine = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t cells = LineCells(text.Line(i));
    lineWidths[static_cast<size_t>(i)] = cells;
    // A strict comparison keeps the first of several equally wide lines.
    if (cells > lineWidths[static_cast<size_t>(widestLine)]) widestLine = i;
  }
}

void CLayoutModel::BuildWrapRows() {
  wrapRows.assign(lineWidths.size() + 1, 0);
  RecomputeWrapRowsFrom(0);
}

void CLayoutModel::RecomputeWrapRowsFrom(int32_t line) {
  if (wrapRows.size() != lineWidths.size() + 1) {
    wrapRows.assign(lineWidths.size() + 1, 0);
    line = 0;
  }
  // Entries up to `line` are taken as correct, and each later one is rebuilt from its predecessor.
  // A line of 80 cells with 80 columns adds 2 rows, one of 79 cells adds 1, and an empty line adds
  // 1.
  for (size_t i = static_cast<size_t>(std::max(line, 0)); i < lineWidths.size(); ++i)
    wrapRows[i + 1] = wrapRows[i] + RowsOf(lineWidths[i]);
}

std::pair<int32_t, int32_t> CLayoutModel::RowToLine(int32_t row) const {
  const auto n = static_cast<int32_t>(wrapRows.size());
  if (row <= 0 || n < 2) return {0, 0};
  const auto at = [this](int32_t i) { return wrapRows[static_cast<size_t>(i)]; };
  // A row at or past the start of the last line is answered directly. Its sub-row is capped at the
  // last line's row count.
  if (row >= at(n - 2)) return {n - 2, std::min(at(n - 1), row) - at(n - 2)};
  int32_t lo = 0;
  int32_t hi = n - 2;  // at(lo) <= row < at(hi)
  // Every line has at least one row, so wrapRows strictly increases and the search is exact. With
  // {0,1,3,4} and row 2 it ends at lo = 1, giving (1, 1).
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (at(mid) <= row)
      lo = mid;
    else
      hi = mid;
  }
  return {lo, row - at(lo)};
}

std::pair<int32_t, int32_t> CLayoutModel::LineToRows(int32_t line) const {
  if (wrapRows.empty()) return {0, 0};
  const auto last = static_cast<int32_t>(wrapRows.size()) - 1;
  if (line < 0) line = 0;
  // An index at or past lineCount yields (total rows, 0).
  if (line >= last) return {wrapRows.back(), 0};
  const int32_t first = wrapRows[static_cast<size_t>(line)];
  return {first, wrapRows[static_cast<size_t>(line) + 1] - first};
}

int32_t CLayoutModel::CellsOfLine(const ITextSource& text, int32_t line) const {
  // Every width is a whole number of cells (tab stops are too), so the cache is exact.
  if (lineWidths.size() == static_cast<size_t>(text.LineCount())) return lineWidths[static_cast<size_t>(line)];
  return LineCells(text.Line(line));
}

void CLayoutModel::UpdateHExtent(ITextSource& text) {
  if (wrapLines) {
    hScrollMax = 0;
    return;
  }
  // The text source's own longest-line index is reconciled with widestLine. An out-of-range index
  // is reset to 0 in both places, and the wider of the two candidates is written back to the
  // source.
  int32_t longest = text.LongestLine();
  if (longest < 0 || longest >= text.LineCount()) {
    longest = 0;
    text.SetLongestLine(0);
  }
  int32_t cells = CellsOfLine(text, longest);
  if (widestLine >= 0 && widestLine < text.LineCount() && widestLine != longest) {
    const int32_t mine = CellsOfLine(text, widestLine);
    if (mine > cells) {
      cells = mine;
      text.SetLongestLine(widestLine);
    }
  }
  hScrollMax = cells;
}

void CLayoutModel::FindWidestLine() {
  widestLine = 0;
  for (size_t i = 1; i < lineWidths.size(); ++i)
    if (lineWidths[i] > lineWidths[static_cast<size_t>(widestLine)]) widestLine = static_cast<int32_t>(i);
}

void CLayoutModel::OnInsert(const ITextSource& text, int32_t pos, std::u16string_view inserted) {
  // Only LF marks a new line, so CR units of an inserted CRLF do not add lines.
  const auto added = static_cast<int32_t>(std::count(inserted.begin(), inserted.end(), u'\n'));
  if (static_cast<int32_t>(lineWidths.size()) + added != text.LineCount()) {
    // The cache was not in step with the text before this edit: measure afresh.
    OnTextReplaced(text);
    caret = pos + static_cast<int32_t>(inserted.size());
    return;
  }
  const int32_t first = text.LineFromPos(pos);
  // The split may have shortened the widest line, so only a full scan afterwards can tell.
  const bool fullSearch = first == widestLine;
  if (first < widestLine) widestLine += added;
  // Placeholders for the new lines come first, so lines first..first + added can be measured in
  // place. wrapRows gets the same count to keep its size at lineCount + 1 before
  // RecomputeWrapRowsFrom.
  lineWidths.insert(lineWidths.begin() + first + 1, static_cast<size_t>(added), 0);
  if (wrapLines) wrapRows.insert(wrapRows.begin() + first + 1, static_cast<size_t>(added), 0);
  for (int32_t line = first; line <= first + added; ++line) {
    const int32_t cells = LineCells(text.Line(line));
    lineWidths[static_cast<size_t>(line)] = cells;
    if (cells > lineWidths[static_cast<size_t>(widestLine)]) widestLine = line;
  }
  if (wrapLines) RecomputeWrapRowsFrom(first);
  if (fullSearch) FindWidestLine();
  caret = pos + static_cast<int32_t>(inserted.size());
}

void CLayoutModel::OnErase(const ITextSource& text, int32_t pos, int32_t count) {
  const int32_t length = text.Length();
  pos = std::clamp(pos, 0, length);
  // pos and count are clamped to the current text, so an over-long erase only removes up to the
  // end.
  const int32_t end = pos + std::clamp(count, 0, length - pos);
  if (static_cast<int32_t>(lineWidths.size()) != text.LineCount()) {
    lineWidths.clear();  // re-measured when the caller reports the text as replaced
    caret = pos;
    return;
  }
  const int32_t a = text.LineFromPos(pos);
  const int32_t b = text.LineFromPos(end);
  bool fullSearch = false;
  // Lines a + 1..b merge into line a. A widest line after them moves up by b - a; one inside the
  // range forces a full scan.
  if (widestLine > b)
    widestLine -= b - a;
  else if (widestLine >= a)
    fullSearch = true;
  lineWidths.erase(lineWidths.begin() + a + 1, lineWidths.begin() + b + 1);
  // The size guard skips the erase when the wrap table is too short to hold index b.
  if (wrapLines && wrapRows.size() > static_cast<size_t>(b))
    wrapRows.erase(wrapRows.begin() + a + 1, wrapRows.begin() + b + 1);

  const std::u16string_view all = text.Text();
  const int32_t startA = text.LineStart(a);
  const std::u16string_view lineB = text.Line(b);
  const int32_t startB = text.LineStart(b);
  std::u16string joined(all.substr(static_cast<size_t>(startA), static_cast<size_t>(pos - startA)));
  const auto tailFrom = static_cast<size_t>(end - startB);
  if (tailFrom < lineB.size()) joined.append(lineB.substr(tailFrom));
  const int32_t cells = LineCells(joined);
  lineWidths[static_cast<size_t>(a)] = cells;
  if (fullSearch)
    FindWidestLine();
  else if (cells > lineWidths[static_cast<size_t>(widestLine)])
    widestLine = a;
  if (wrapLines) RecomputeWrapRowsFrom(a);
  caret = pos;
}

// Rebuilds every cache from the source but leaves hScrollMax unchanged; the view calls
// UpdateHExtent afterwards.
void CLayoutModel::OnTextReplaced(const ITextSource& text) {
  UpdateLineCount(text);
  MeasureAllLines(text);
  if (wrapLines) BuildWrapRows();
  RefreshRowCount();
  needFullColor = true;
  caret = std::clamp(caret, 0, text.Length());
}

void CLayoutModel::ToggleLineNumbers() {
  showLineNumbers = !showLineNumbers;
  layoutChanged = true;
}

void CLayoutModel::ToggleWrap(ITextSource& text) {
  wrapLines = !wrapLines;
  if (!wrapLines) {
    // Without wrapping topRow counts lines, with wrapping rows. It is converted each way, and the
    // wrap table is built before LineToRows reads it.
    topRow = RowToLine(topRow).first;
    rowCount = lineCount;
    wrapRows.clear();
  } else {
    const int32_t topLine = topRow;
    BuildWrapRows();
    topRow = LineToRows(topLine).first;
    rowCount = wrapRows.back();
  }
  hScroll = 0;
  UpdateHExtent(text);
}

void CLayoutModel::Wheel(int delta) {
  // A page of 40 lines scrolls 4 rows per notch; pages under 20 lines scroll 2.
  const int32_t step = pageLines >= 20 ? pageLines / 10 : 2;
  if (delta <= 0) {
    // Scrolling down stops once the page, less three rows, reaches past the last row. The sum is
    // compared as unsigned, so a negative value also blocks it.
    if (static_cast<uint32_t>(pageLines + topRow - 3) < static_cast<uint32_t>(rowCount)) topRow += step;
  } else if (topRow > 0) {
    topRow -= step;
  }
  // Scrolling up may overshoot, so the result is clamped at row 0.
  topRow = std::max(topRow, 0);
}

bool CLayoutModel::Check(const ITextSource& text) const {
  if (static_cast<int32_t>(lineWidths.size()) != text.LineCount()) return false;
  for (int32_t i = 0; i < text.LineCount(); ++i)
    if (lineWidths[static_cast<size_t>(i)] != LineCells(text.Line(i))) return false;
  if (widestLine < 0 || widestLine >= text.LineCount()) return false;
  for (int32_t w : lineWidths)
    if (w > lineWidths[static_cast<size_t>(widestLine)]) return false;
  // With wrapping off, only an empty wrap table is consistent.
  if (!wrapLines) return wrapRows.empty();
  if (wrapRows.size() != lineWidths.size() + 1 || wrapRows[0] != 0) return false;
  for (size_t i = 0; i < lineWidths.size(); ++i)
    if (wrapRows[i + 1] != wrapRows[i] + RowsOf(lineWidths[i])) return false;
  return true;
}
