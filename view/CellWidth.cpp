/*
 * Sums the pixel widths of a run of text on the cell grid, measuring tab stops from the run's own
 * start.
 */
#include "view/CellWidth.h"

int64_t TextWidth(std::u16string_view text, int charWidth, int tabWidth, bool crlfMode) {
  int64_t w = 0;
  for (char16_t c : text) {
    if (c == u'\t')
      w = AfterTab(w, tabWidth);
    else
      w += static_cast<int64_t>(CellsOf(c, crlfMode)) * charWidth;
  }
  return w;
}
