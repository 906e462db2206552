#pragma once
// The view's display model as plain arithmetic: the cell grid, margins, the mapping between
// offsets, display rows and pixels, the per-line width cache, the wrap rows, the scroll ranges
// and the two display toggles. No Qt here, so tests drive it with fixed cell sizes.
//
// Invariants (check() tests them):
// - lineWidths has one entry per line of the text source, the width of the line in cells.
// - While wrapping, wrapRows has lineCount + 1 entries, wrapRows[0] == 0 and
//   wrapRows[i + 1] == wrapRows[i] + lineWidths[i] / columns + 1 (a line of exactly `columns`
//   cells takes two rows, its line end alone on the second). Otherwise wrapRows is empty.
// - widestLine indexes a line of greatest width (the first of equals after a full search).

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

class ITextSource;

struct ScrollRange {
  int32_t min = 0;
  int32_t max = 0;
  int32_t page = 0;
  int32_t pos = 0;
};

struct PixelPoint {
  int64_t x = 0;
  int64_t y = 0;
};

class CLayoutModel {
public:
  // --- display settings ---
  bool showLineNumbers = true;
  bool wrapLines = false;
  bool crlfMode = true;
  int32_t tabSize = 8;

  // --- measured ---
  int32_t charWidth = 8;
  int32_t lineHeight = 16;
  int32_t tabWidth = 64;
  int32_t pageLines = 0;
  int32_t pageColumns = 0;
  int32_t clientWidth = 0;   // the client area last measured, in pixels
  int32_t clientHeight = 0;
  int32_t numberWidth = 0;
  int32_t leftMargin = 0;
  int32_t topMargin = 0;

  // --- scrolling and counts ---
  int32_t topRow = 0;
  int32_t hScroll = 0;
  int32_t lineCount = 0;
  int16_t lineDigits = 0;
  int32_t rowCount = 0;
  std::vector<int32_t> lineWidths;
  std::vector<int32_t> wrapRows;
  int32_t widestLine = 0;
  int32_t hScrollMax = 0;

  // --- flags ---
  bool layoutChanged = false;
  bool resized = false;
  bool needFullColor = true;
  // The rows the colouring window covered at the last paint that coloured.
  int32_t colorStartRow = 0;
  int32_t colorEndRow = 0;

  // --- caret ---
  int32_t caret = 0;

  // A tab size below 1 means 8.
  void SetTabSize(int32_t size);
  // The measuring part of MeasureFont: the cell and row size of "A", then the page from the
  // client size. Sets layoutChanged when the page grew.
  void SetCellSize(int32_t width, int32_t height);
  void MeasureClient(int32_t clientWidth, int32_t clientHeight);
  // Columns used by the wrap arithmetic: pageColumns, but at least one, so a window too narrow
  // for a single cell still lays out (one cell per row).
  int32_t WrapColumns() const { return pageColumns > 0 ? pageColumns : 1; }
  int32_t XOrigin() const { return leftMargin - charWidth * hScroll; }

  void UpdateLineCount(const ITextSource& text);
  // rowCount from lineCount, or from the wrap rows while wrapping.
  void RefreshRowCount();
  // rowCount and the margins, as the paint does while layoutChanged is set.
  void ComputeMargins();

  int64_t TextWidth(std::u16string_view text) const;
  PixelPoint OffsetToPoint(std::u16string_view text, int64_t x0, int32_t line) const;
  // OffsetToPoint of `caret`, with cell 0 at XOrigin().
  PixelPoint CaretPoint(const ITextSource& text) const;

  void MeasureAllLines(const ITextSource& text);
  void BuildWrapRows();
  // (line, sub-row) of a display row while wrapping.
  std::pair<int32_t, int32_t> RowToLine(int32_t row) const;
  // (first row, number of rows) of a line while wrapping.
  std::pair<int32_t, int32_t> LineToRows(int32_t line) const;
  void UpdateHExtent(ITextSource& text);
  ScrollRange VScroll() const { return {0, rowCount, pageLines, topRow}; }
  ScrollRange HScroll() const { return {0, hScrollMax, pageColumns, hScroll}; }

  // Keeps the caches in step with an edit. An insert is reported after the text source holds
  // the new text (`inserted` is the text put in at `pos`); an erase before the source loses the
  // `count` code units at `pos`.
  void OnInsert(const ITextSource& text, int32_t pos, std::u16string_view inserted);
  void OnErase(const ITextSource& text, int32_t pos, int32_t count);
  // A wholesale text change (load, replace-all, undo of a whole-text step).
  void OnTextReplaced(const ITextSource& text);

  // Commands 106 and 103.
  void ToggleLineNumbers();
  void ToggleWrap(ITextSource& text);

  // The mouse wheel: toward the user (`delta` <= 0) or away.
  void Wheel(int delta);
  // Page Up and Page Down scroll a page and leave the caret where it is.
  void PageUp();
  void PageDown();
  // Scrolls so that the caret's row (and, without wrapping, its column) is in view: a caret in
  // the last three visible rows or outside them is centred vertically, one within three cells of
  // either side of the text area or outside it horizontally.
  void ScrollToCaret(const ITextSource& text);
  // One tick of the drag's auto-scroll with the mouse at (x, y) and the client area
  // [0, clientWidth) x [0, clientHeight): one row or cell per 5 pixels of distance outside it.
  void AutoScroll(int64_t x, int64_t y);

  // Tests the invariants against the text source; false on the first that fails.
  bool Check(const ITextSource& text) const;

private:
  int32_t LineCells(std::u16string_view line) const;
  // A line's width in cells, from the cache when it is in step with the text.
  int32_t CellsOfLine(const ITextSource& text, int32_t line) const;
  void RecomputeWrapRowsFrom(int32_t line);
  void FindWidestLine();
  int32_t RowsOf(int32_t width) const { return width / WrapColumns() + 1; }
};
