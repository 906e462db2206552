#pragma once
// Which rows the colouring pass colours before a paint, and how the view moved since the last
// pass (the scroll kind the pass reads): 1 and 2 the coloured range ends before the page,
// 3 and 4 it starts after the top row, 5 the layout changed, 6 the window was resized. The
// window is the page plus two rows; no pass runs while the coloured range still covers it.

#include <cstdint>

class CLayoutModel;

struct ColoringWindow {
  bool run = false;
  int32_t kind = 0;
  int32_t startRow = 0, endRow = 0;
  int32_t fromLine = 0, toLine = 0;  // the rows as lines (the same numbers without wrapping)
  int32_t passArgument = 0;          // 0 search hits only (mode 0), 1 start over, 2 go on
  bool resetColoredTo = false;       // mode 0: the store's coloured range is dropped first
};

// Chooses the window from the store's coloured range (`coloredFrom`, `coloredTo`) and the
// document's highlight mode; updates the layout's flags and its remembered window.
ColoringWindow ChooseColoringWindow(CLayoutModel& layout, int32_t coloredFrom, int32_t coloredTo,
                                    int32_t highlightMode);
