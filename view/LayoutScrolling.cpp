// The scrolling of CLayoutModel that follows the caret and the mouse: pages, keeping the caret
// in view and the drag's auto-scroll.

#include <algorithm>

#include "view/LayoutModel.h"
#include "view/TextSource.h"

void CLayoutModel::PageUp() { topRow = pageLines < topRow ? topRow - pageLines : 0; }

void CLayoutModel::PageDown() {
  if (topRow + pageLines < rowCount)
    topRow += pageLines;
  else
    topRow = std::max(rowCount - pageLines, 0);
}

void CLayoutModel::ScrollToCaret(const ITextSource& text) {
  const int32_t pos = std::clamp(caret, 0, text.Length());
  const int32_t line = text.LineFromPos(pos);
  const int32_t start = text.LineStart(line);
  const int64_t x = TextWidth(text.Text().substr(static_cast<size_t>(start), static_cast<size_t>(pos - start)));
  const int64_t cw = charWidth;
  if (!wrapLines) {
    // The width of the text area, right of the margins: measured from the whole client width,
    // a caret near the right edge would be centred too late and stay hidden behind it.
    const int64_t w = std::max<int64_t>(clientWidth - leftMargin, 0);
    if (x < w / 2) {
      hScroll = 0;
    } else if (x - cw * (hScroll - 3) > w || x - cw * hScroll < 3 * cw) {
      hScroll = static_cast<int32_t>(std::max<int64_t>(x / cw - w / (2 * cw), 0));
    }
  }
  int64_t row = line;
  if (wrapLines && wrapRows.size() > static_cast<size_t>(line))
    row = wrapRows[static_cast<size_t>(line)] + x / (cw * WrapColumns());
  const int64_t lastComfortable = static_cast<int64_t>(pageLines) + topRow - 3;
  if (row < 3)
    topRow = 0;
  else if ((lastComfortable >= 0 && row > lastComfortable) || row < topRow)
    topRow = static_cast<int32_t>(std::max<int64_t>(row - pageLines / 2, 0));
}

void CLayoutModel::AutoScroll(int64_t x, int64_t y) {
  const int64_t bottom = clientHeight;
  const int64_t right = clientWidth;
  if (y < 0) {
    topRow = static_cast<int32_t>(std::max<int64_t>(topRow - (-y) / 5, 0));
  } else if (y > bottom) {
    const int64_t d = (y - bottom) / 5;
    if (pageLines / 2 + topRow < rowCount - d) topRow += static_cast<int32_t>(d);
  }
  // While wrapping nothing lies beside the window.
  if (wrapLines) return;
  if (x > right) {
    int64_t next = hScroll + (x - right) / 5;
    // A line narrower than the page sets no bound, as a negative range would not.
    if (const int64_t bound = static_cast<int64_t>(hScrollMax) - pageColumns; bound >= 0) next = std::min(next, bound);
    hScroll = static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
  } else if (x < 0) {
    hScroll = static_cast<int32_t>(std::max<int64_t>(hScroll - (-x) / 5, 0));
  }
}
