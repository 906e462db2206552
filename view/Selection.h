#pragma once
// The selection of a view: the anchor where it began, the moving end, and the box (rectangle)
// that a Ctrl+drag makes. The caret is the layout's (it follows every edit there).
//
// The selected stream is [min(anchor, selEnd), max(anchor, selEnd)); it is empty when the two
// are equal. While boxMode is on, cut, copy and the paint use the box instead: lines boxTop to
// boxBottom and cell columns boxLeft (inclusive) to boxRight (exclusive), counted from each
// line's start; anchor and selEnd still hold the drag's two ends.

#include <algorithm>
#include <cstdint>

struct CSelection {
  int32_t anchor = 0;
  int32_t selEnd = 0;
  bool boxMode = false;
  int32_t boxTop = 0;
  int32_t boxBottom = 0;
  int32_t boxLeft = 0;
  int32_t boxRight = 0;

  int32_t From() const { return std::min(anchor, selEnd); }
  int32_t To() const { return std::max(anchor, selEnd); }
  bool Empty() const { return anchor == selEnd; }
  // Commands that work on the selection first put it in order.
  void Order() {
    if (anchor > selEnd) std::swap(anchor, selEnd);
  }
  void Collapse(int32_t at) { anchor = selEnd = at; }
  // Keeps both ends inside a text of `length` units.
  void Clamp(int32_t length) {
    anchor = std::clamp(anchor, 0, length);
    selEnd = std::clamp(selEnd, 0, length);
  }
};
