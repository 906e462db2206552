#pragma once
// The colouring pass: colours comments, quotes and keywords of a window of lines of one text
// store by the store's current definition, then marks the search hits there. It runs inside
// the view's paint, over the lines the view chose (ChooseColoringWindow), and records in the
// store which lines it covered, so scrolling only colours lines not coloured yet.
//
// Algorithm (one left-to-right scan of the window):
//   - look-back: the scan starts at the window's first line, moved back to a place where no
//     token is cut: before the coloured token the line starts in, or, in uncoloured text with
//     block comments, to the end of an earlier block comment (so a jump into the middle of a
//     long comment still finds its start);
//   - comments are found from their start (or, at a block comment's end, back to its start);
//   - between comments, quotes are found first and the rest is split into keyword runs;
//   - a keyword colours a whole run of keyword characters only, never part of one.
// The pass costs the window plus the look-back, never the whole text, except that starting
// over (argument 1) resets the colours of the text after the window.
// Tests: tests/highlight/ColorPassTest.cpp.

#include <cstdint>
#include <vector>

#include "highlight/SearchHitMarker.h"
#include "highlight/TokenExtent.h"

class CColorString;

class CColorPass {
public:
  explicit CColorPass(CColorString& store) : store_(store) {}

  // Colours the window the view set in the store (colorFromLine, colorToLine,
  // colorScrollKind) and marks the search hits. argument: 0 the mode colours nothing (only
  // reset and mark hits), 1 start over, 2 go on from what is coloured.
  void ColorWindow(int32_t argument);

  // The parts, for tests.
  void ColorPass(int32_t argument);
  void ColorKeywords(int32_t from, int32_t to);

private:
  bool Colored(int32_t pos) const;
  int32_t LookBack(int32_t d) const;
  bool BlockCommentEndsAt(int32_t pos) const;
  void ColorSegment(int32_t from, int32_t to);
  void SetFore(int32_t from, int32_t count, uint32_t color);
  void ResetColors(int32_t from, int32_t to);

  CColorString& store_;
  SearchHitMarker hits_;
  // What the running pass learnt about each comment and quote rule (TokenExtent.h).
  std::vector<EndSearchMemo> commentMemos_;
  std::vector<QuoteMemo> quoteMemos_;
};
