#include "view/ColoringWindow.h"

#include <gtest/gtest.h>

#include "view/LayoutModel.h"

namespace {

TEST(ColoringWindow, Choice) {
  struct Case {
    int line;
    int32_t mode;
    bool layoutChanged, needFull, resized;
    int32_t coloredTo, coloredFrom, topRow, previousStart;
    bool run;
    int32_t kind, start, end, argument;
  } cases[] = {
      // mode L      full   size   T      F    top  prev  run    kind start end arg
      {__LINE__, 1, true, true, false, -1000, -1000, 10, 0, true, 5, 10, 42, 1},    // layout changed
      {__LINE__, 1, false, false, false, 50, 0, 40, 0, true, 1, 50, 82, 2},         // coloured up to 50
      {__LINE__, 1, false, false, false, 30, 0, 40, 0, true, 2, 40, 72, 2},         // coloured above the page
      {__LINE__, 1, false, false, false, -1000, 0, 5, 0, false, 0, 0, 0, 0},        // nothing to do
      {__LINE__, 1, false, false, false, 200, 100, 80, 0, true, 3, 70, 102, 2},     // coloured from below the top
      {__LINE__, 1, false, false, false, 300, 200, 80, 0, true, 4, 80, 112, 2},     // coloured far below
      {__LINE__, 1, false, false, true, 300, 0, 80, 60, true, 6, 60, 92, 2},        // resized: the old window
      {__LINE__, 0, false, false, false, -1000, -1000, 7, 0, true, 2, 7, 39, 0},    // mode 0: search hits only
      {__LINE__, 1, true, false, false, 0, 0, 990, 0, true, 5, 990, 1000, 2},       // cut at the last row
      {__LINE__, 1, false, true, false, 500, 0, 40, 0, true, 1, 500, 532, 1},       // starting over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CLayoutModel layout;
    layout.pageLines = 30;
    layout.rowCount = 1000;
    layout.topRow = c.topRow;
    layout.layoutChanged = c.layoutChanged;
    layout.needFullColor = c.needFull;
    layout.resized = c.resized;
    layout.colorStartRow = c.previousStart;
    const ColoringWindow w = ChooseColoringWindow(layout, c.coloredFrom, c.coloredTo, c.mode);
    EXPECT_EQ(w.run, c.run);
    EXPECT_FALSE(layout.layoutChanged);
    if (!c.run) continue;
    EXPECT_EQ(w.kind, c.kind);
    EXPECT_EQ(w.startRow, c.start);
    EXPECT_EQ(w.endRow, c.end);
    EXPECT_EQ(w.fromLine, c.start);
    EXPECT_EQ(w.toLine, c.end);
    EXPECT_EQ(w.passArgument, c.argument);
    EXPECT_EQ(w.resetColoredTo, c.mode == 0);
    EXPECT_EQ(layout.colorStartRow, c.start);
    EXPECT_EQ(layout.colorEndRow, c.end);
    EXPECT_FALSE(layout.resized && c.kind == 6);
    EXPECT_EQ(layout.needFullColor, c.needFull && c.argument == 2);
  }
}

TEST(ColoringWindow, WrappedRowsBecomeLines) {
  CLayoutModel layout;
  layout.wrapLines = true;
  layout.pageLines = 30;
  for (int32_t i = 0; i <= 100; ++i) layout.wrapRows.push_back(2 * i);  // two rows per line
  layout.rowCount = 200;
  layout.topRow = 11;
  layout.layoutChanged = true;
  const ColoringWindow w = ChooseColoringWindow(layout, 0, 0, 1);
  ASSERT_TRUE(w.run);
  EXPECT_EQ(w.startRow, 11);
  EXPECT_EQ(w.endRow, 43);
  EXPECT_EQ(w.fromLine, 5);
  EXPECT_EQ(w.toLine, 21);
}

}  // namespace
