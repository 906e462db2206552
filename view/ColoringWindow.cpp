/*
 * Decides from the layout's flags and the coloured range whether a colouring pass runs, which rows
 * and lines it covers, its scroll kind and its pass argument, and clears the flags it consumes.
 * The cases are tested in order: layout change, then full colour or a coloured range ending short
 * of the page, then one starting below the top row, then a resize.
 */
#include "view/ColoringWindow.h"

#include <algorithm>

#include "view/LayoutModel.h"

ColoringWindow ChooseColoringWindow(CLayoutModel& layout, int32_t coloredFrom, int32_t coloredTo,
                                    int32_t highlightMode) {
  ColoringWindow w;
  const int32_t T = coloredTo;
  const int32_t F = coloredFrom;
  const int32_t P = layout.pageLines;
  const int32_t top = layout.topRow;
  const int32_t rows = layout.rowCount;
  // Comparisons the pass protocol makes on unsigned values, so a negative range never counts.
  const auto below = [](int32_t a, int32_t b) { return static_cast<uint32_t>(a) < static_cast<uint32_t>(b); };

  if (highlightMode == 0) layout.needFullColor = true;
  int32_t start;
  if (layout.layoutChanged) {
    start = top;
    w.kind = 5;
    layout.layoutChanged = false;
  } else if (layout.needFullColor || (T - P - 2 < top && below(T, rows))) {
    if (T > top) {
      start = std::min(T, rows);
      w.kind = 1;
    } else {
      start = top;
      w.kind = 2;
    }
  } else if (top < F) {
    if (F < top + P) {
      start = std::max(0, F - P);
      w.kind = 3;
    } else {
      start = top;
      w.kind = 4;
    }
  } else if (layout.resized) {
    layout.resized = false;
    w.kind = 6;
    start = layout.colorStartRow;
    if (start < 0 && below(T, rows)) start = 0;
  } else {
    // Nothing moved, so no pass runs and the returned window has run false.
    return w;
  }
  // The window ends P + 2 rows after start, cut to the row count; a negative sum compares large as
  // unsigned and also takes the row count.
  int32_t end = below(start + P + 2, rows) ? start + P + 2 : rows;
  layout.colorStartRow = start;
  layout.colorEndRow = end;
  if (layout.wrapLines && !layout.wrapRows.empty()) {
    if (end < start) start = end;
    w.fromLine = layout.RowToLine(start).first;
    w.toLine = layout.RowToLine(end).first;
  } else {
    w.fromLine = start;
    w.toLine = end;
  }
  w.run = true;
  w.startRow = start;
  w.endRow = end;
  if (highlightMode == 0) {
    w.resetColoredTo = true;
    w.passArgument = 0;
    layout.needFullColor = false;
  } else if (layout.needFullColor) {
    w.passArgument = 1;
    layout.needFullColor = false;
  } else {
    w.passArgument = 2;
  }
  return w;
}
