// The paint of CMyEditView: the visible rows only, one character at a time at its cell, then
// the ruler and the line numbers over the left and top margins.

#include <QPainter>
#include <QPen>

#include "view/CellWidth.h"
#include "view/ColoringWindow.h"
#include "view/MyEditView.h"
#include "view/TextSource.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kMarkColor = 0xCDAAAA;     // space, full-width space and line-end marks
constexpr uint32_t kControlColor = 0xFFDCDC;  // tab and CR glyphs
constexpr uint32_t kBracketColor = 0x0000FF;
constexpr uint32_t kNumberColor = 0xE6B4B4;   // ruler and line numbers
constexpr uint32_t kBookmarkColor = 0xE60000;
// Glyphs drawn in place of a tab when showTab is set, and of a CR outside CRLF mode.
constexpr char16_t kTabGlyph = 0x203A;
constexpr char16_t kCrGlyph = 0x21B5;

// Colours are kept as 0x00BBGGRR and turned into QColor only here.
QColor ToQColor(uint32_t c) {
  // Example: kBracketColor 0x0000FF gives red 255, green 0, blue 0.
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// Pixel positions are kept in 64 bits and clamped to plus or minus 1,000,000 before QPainter's int
// calls, so a far-scrolled long line cannot overflow an int.
int ToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -1000000, 1000000)); }

}  // namespace

// Half-open stream test: From() is selected, To() is not, and From() equal to To() selects
// nothing.
bool CMyEditView::Selected(int32_t pos) const {
  return pos >= edit_.sel.From() && pos < edit_.sel.To();
}

void CMyEditView::DrawChar(QPainter& p, int64_t x, int32_t y, const QString& glyph, uint32_t fg,
                           uint32_t bg, int cells) {
  // The background is filled over cells character widths first, so an empty glyph, or cells 0, or
  // a space paints only background; other glyphs sit on a baseline ascent_ below y.
  p.fillRect(ToInt(x), y, cells * layout_.charWidth, layout_.lineHeight, ToQColor(bg));
  if (glyph.isEmpty() || glyph == QStringLiteral(" ")) return;
  p.setPen(ToQColor(fg));
  p.drawText(ToInt(x), y + ascent_, glyph);
}

// Marks are outlines in kMarkColor over a cell already painted. Example with cw 8 and h 16: the
// 0x3000 box runs from (x+2, y+4) to (x+12, y+12), past the first cell; the space cup spans y+8 to
// y+12; the line-end arrow points to the row's bottom.
void CMyEditView::DrawMark(QPainter& p, char16_t kind, int64_t x64, int32_t y) {
  const int cw = layout_.charWidth;
  const int h = layout_.lineHeight;
  const int x = ToInt(x64);
  p.setPen(QPen(ToQColor(kMarkColor), 1));
  if (kind == 0x3000) {
    const QPoint box[] = {{x + cw / 4, y + h / 4},
                          {x + 6 * cw / 4, y + h / 4},
                          {x + 6 * cw / 4, y + 3 * h / 4},
                          {x + cw / 4, y + 3 * h / 4},
                          {x + cw / 4, y + h / 4}};
    p.drawPolyline(box, 5);
  } else if (kind == u' ') {
    const QPoint cup[] = {{x, y + 3 * h / 4},
                          {x + cw / 4, y + 2 * h / 4},
                          {x + 3 * cw / 4, y + 2 * h / 4},
                          {x + cw, y + 3 * h / 4}};
    p.drawPolyline(cup, 4);
  } else {  // line end: a downward arrow
    p.drawLine(x + cw / 2, y + h / 3, x + cw / 2, y + h);
    p.drawLine(x + cw / 4, y + 2 * h / 3, x + cw / 2, y + h);
    p.drawLine(x + 3 * cw / 4, y + 2 * h / 3, x + cw / 2, y + h);
  }
}

void CMyEditView::PlaceCaret() {
  const PixelPoint point = layout_.CaretPoint(Text());
  caretX_ = ToInt(point.x);
  caretY_ = ToInt(point.y);
  // The caret counts as shown only when it lies right of the left margin and below the top margin,
  // so a caret scrolled under the margins is not drawn.
  caretShowCount_ = caretX_ >= layout_.leftMargin && caretY_ >= layout_.topMargin ? 1 : 0;
  // The lines of the rows on the page; only a partner near them can be painted.
  const int32_t lastRow = layout_.topRow + layout_.pageLines;
  const bool wrapped = layout_.wrapLines && !layout_.wrapRows.empty();
  // Without wrapping a row is a line, so the page's rows bound the bracket search directly; with
  // wrapping they are first mapped to their lines.
  const int32_t firstLine = wrapped ? layout_.RowToLine(layout_.topRow).first : layout_.topRow;
  const int32_t lastLine = wrapped ? layout_.RowToLine(lastRow).first : lastRow;
  bracket_ = MatchBracket(Text(), layout_.caret, ShownBracketBound(Text(), firstLine, lastLine, layout_.caret));
}

void CMyEditView::Paint(QPainter& p) {
  const ITextSource& text = Text();
  // Order matters: line count and margins first, then coloring so ForeColor and BackColor are
  // current, then PlaceCaret to set bracket_ for PaintLine, then rows, margins over them, and the
  // composition and caret on top.
  if (layout_.layoutChanged) {
    layout_.UpdateLineCount(text);
    layout_.ComputeMargins();
  }
  MeasureFont();
  p.fillRect(QRect(0, 0, viewport()->width(), viewport()->height()), Qt::white);
  p.setFont(font_);
  if (isActive_) {
    ITextSource& source = Text();
    const ColoringWindow window =
        ChooseColoringWindow(layout_, source.ColoredFrom(), source.ColoredTo(), HighlightMode());
    if (window.run) {
      // When the window asks, ColoredTo is reset to 0 before the new range is set and the
      // colorPass callback, if any, runs with the window's argument.
      if (window.resetColoredTo) source.SetColoredTo(0);
      source.SetColoringWindow(window.fromLine, window.toLine, window.kind);
      if (colorPass) colorPass(window.passArgument);
    }
    PlaceCaret();
  } else {
    // An inactive view shows no bracket pair, no caret and no composition.
    bracket_ = BracketState{};
  }

  if (layout_.wrapLines && !layout_.wrapRows.empty()) {
    PaintWrappedRows(p);
  } else {
    // Unwrapped, each row is one line, painted lineHeight pixels apart from topMargin and stopping
    // at rowCount.
    const int32_t end = std::min(layout_.topRow + layout_.pageLines, layout_.rowCount);
    for (int32_t line = layout_.topRow, i = 0; line < end; ++line, ++i)
      PaintLine(p, layout_.XOrigin(), layout_.topMargin + i * layout_.lineHeight, line);
  }
  if (layout_.showLineNumbers) PaintMargins(p);

  if (isActive_ && !preedit_.isEmpty()) PaintPreedit(p);
  // The caret sits inside the composition, shifted by the width of the pre-edit text before its
  // cursor; with no composition that width is 0, and the input method can hide it through
  // preeditCursorVisible_.
  if (isActive_ && caretShowCount_ == 1 && caretBlinkOn_ && preeditCursorVisible_) {
    const int x = caretX_ + static_cast<int>(TextWidth(std::u16string_view(
                                reinterpret_cast<const char16_t*>(preedit_.utf16()),
                                static_cast<size_t>(std::clamp<qsizetype>(preeditCursor_, 0, preedit_.size()))),
                            layout_.charWidth, layout_.tabWidth, layout_.crlfMode));
    p.fillRect(x, caretY_, 2, layout_.lineHeight, Qt::black);
  }
}

// The composition of an input method, over the text at the caret: each unit at its cells on
// white, underlined, so the user sees what will be entered before it is.
void CMyEditView::PaintPreedit(QPainter& p) {
  const int cw = layout_.charWidth;
  int64_t w = 0;
  for (qsizetype i = 0; i < preedit_.size(); ++i) {
    const char16_t c = preedit_.at(i).unicode();
    // Widths follow PaintLine's rules, a tab to AfterTab and other units by CellsOf, so the
    // underline spans exactly what was drawn.
    const int64_t next = c == u'\t' ? AfterTab(w, layout_.tabWidth) : w + CellsOf(c, layout_.crlfMode) * cw;
    QString glyph{QChar(c)};
    int cells = static_cast<int>((next - w) / cw);
    // A high surrogate with its low half is drawn as one glyph over 4 cells; that low half then
    // draws nothing but still advances w.
    if (QChar::isHighSurrogate(c) && i + 1 < preedit_.size() && preedit_.at(i + 1).isLowSurrogate()) {
      glyph.append(preedit_.at(i + 1));
      cells = 4;
    } else if (QChar::isLowSurrogate(c) && i > 0 && preedit_.at(i - 1).isHighSurrogate()) {
      glyph.clear();
    }
    // A tab is drawn as a blank cell on white.
    if (!glyph.isEmpty()) DrawChar(p, caretX_ + w, caretY_, c == u'\t' ? QStringLiteral(" ") : glyph, kBlack, kWhite, cells);
    w = next;
  }
  p.setPen(QPen(Qt::black, 1));
  const int underline = caretY_ + layout_.lineHeight - 2;
  // The underline lies 2 pixels above the row's bottom and spans the whole composition width w.
  p.drawLine(caretX_, underline, caretX_ + static_cast<int>(w), underline);
}

// x0 is the pixel x of column 0. Units before hScroll columns are only measured; the rest are
// drawn, inverted when selected, until the newline or stopX.
void CMyEditView::PaintLine(QPainter& p, int64_t x0, int32_t y, int32_t line) {
  const ITextSource& source = Text();
  const std::u16string_view all = source.Text();
  const int32_t n = source.Length();
  const int32_t s = source.LineStart(line);
  const int32_t e = line + 1 < source.LineCount() ? source.LineStart(line + 1) : n;
  const int cw = layout_.charWidth;
  const int32_t tabWidth = layout_.tabWidth;
  const int32_t leftMargin = layout_.leftMargin;

  // Characters scrolled off to the left are measured, not drawn.
  int32_t i = s;
  int64_t w = 0;
  // Example: hScroll 3 and cw 8 give skip 24; units are measured until w reaches 24, so a tab
  // crossing that point leaves the first drawn unit past x0+24.
  const int64_t skip = static_cast<int64_t>(layout_.hScroll) * cw;
  while (i < e && w < skip && all[static_cast<size_t>(i)] != u'\n') {
    const char16_t c = all[static_cast<size_t>(i)];
    w = c == u'\t' ? AfterTab(w, tabWidth) : w + CellsOf(c, layout_.crlfMode) * cw;
    ++i;
  }
  int64_t x = x0 + w;
  // Example: pageColumns 80, hScroll 10, cw 8 give stopX = x0 + 736; units starting there or
  // beyond are not painted.
  const int64_t stopX = x0 + static_cast<int64_t>(cw) * (layout_.pageColumns + layout_.hScroll + 2);

  for (; i < e; ++i) {
    const char16_t c = all[static_cast<size_t>(i)];
    if (c == u'\n') break;
    uint32_t fg = source.ForeColor(i);
    uint32_t bg = source.BackColor(i);
    // The bracket colour is set before selection inversion, so a selected bracket is drawn
    // inverted.
    if (bracket_.kind != 0 && (i == bracket_.pos || i == bracket_.match)) fg = kBracketColor;
    int cells = c == u'\t' ? 0 : CellsOf(c, layout_.crlfMode);
    // A tab ends at the next multiple of tabWidth pixels from x0. Example: tabWidth 32 and x - x0
    // = 40 give after = x + 24, offset 64.
    const int64_t after = c == u'\t' ? x + tabWidth - ((x - x0) % tabWidth) : x + cells * cw;
    bool selected;
    if (edit_.sel.boxMode) {
      const int64_t left = x0 + static_cast<int64_t>(edit_.sel.boxLeft) * cw;
      const int64_t right = x0 + static_cast<int64_t>(edit_.sel.boxRight) * cw;
      // A unit is in the box when its line lies in boxTop..boxBottom and its span x..after
      // overlaps the box's pixel columns, so a wide unit partly inside counts as selected.
      selected = line >= edit_.sel.boxTop && line <= edit_.sel.boxBottom && x < right && after > left;
    } else {
      selected = Selected(i);
    }
    if (selected) {
      // Inversion within 24 bits: white 0xFFFFFF becomes black 0x000000.
      fg = ~fg & 0xFFFFFF;
      bg = ~bg & 0xFFFFFF;
    }
    if (x >= stopX) return;  // past the right edge: no line-end mark either

    if (c == u'\t') {
      // The first cell of a tab carries the glyph and the rest are filled blank; cells left of
      // leftMargin are skipped, as they lie under the line numbers.
      if (x >= leftMargin)
        DrawChar(p, x, y, settings_.showTab ? QString(QChar(kTabGlyph)) : QStringLiteral(" "),
                 kControlColor, bg, 1);
      for (int64_t cell = x + cw; cell < after; cell += cw)
        if (cell >= leftMargin) DrawChar(p, cell, y, QStringLiteral(" "), kControlColor, bg, 1);
      x = after;
      continue;
    }
    if (c == u'\r') {
      // In CRLF mode a CR is not drawn and x stays put; otherwise it takes one cell with its
      // glyph.
      if (layout_.crlfMode) continue;
      if (x >= leftMargin) DrawChar(p, x, y, QString(QChar(kCrGlyph)), kControlColor, bg, 1);
      x += cw;
      continue;
    }
    if (x >= leftMargin) {
      QString glyph{QChar(c)};
      // A surrogate pair is drawn as one glyph over the cells of both halves.
      if (QChar::isHighSurrogate(c) && i + 1 < e && QChar::isLowSurrogate(all[static_cast<size_t>(i) + 1])) {
        glyph.append(QChar(all[static_cast<size_t>(i) + 1]));
        // The pair's glyph is drawn over 4 cells, whatever CellsOf gives for the high half.
        cells = 4;
      } else if (QChar::isLowSurrogate(c) && i > s && QChar::isHighSurrogate(all[static_cast<size_t>(i) - 1])) {
        glyph.clear();
      }
      DrawChar(p, x, y, glyph, fg, bg, glyph.isEmpty() ? 0 : cells);
      if (c == 0x3000 && settings_.showFullSpace) DrawMark(p, 0x3000, x, y);
      if (c == u' ' && settings_.showSpace) DrawMark(p, u' ', x, y);
    }
    // x advances by each unit's own CellsOf, even for a surrogate half drawn over 4 cells or not
    // at all.
    x += CellsOf(c, layout_.crlfMode) * cw;
  }
  // The newline gets a one-cell mark, on black when a stream selection holds it; box selections
  // never include it.
  if (i < e && all[static_cast<size_t>(i)] == u'\n' && x < stopX) {
    const bool selected = !edit_.sel.boxMode && Selected(i);
    if (x >= leftMargin) {
      DrawChar(p, x, y, QStringLiteral(" "), kWhite, selected ? kBlack : kWhite, 1);
      DrawMark(p, u'\n', x, y);
    }
  }
}

// The top row is mapped to a line and a row within it; that line's earlier rows are measured and
// skipped. Each unit is placed at x0 plus its width past rowBase, the width of completed rows. At
// most pageLines+1 rows are painted, so a partly visible last row appears.
void CMyEditView::PaintWrappedRows(QPainter& p) {
  const ITextSource& source = Text();
  const std::u16string_view all = source.Text();
  const int32_t n = source.Length();
  const int cw = layout_.charWidth;
  const int h = layout_.lineHeight;
  const int32_t tabWidth = layout_.tabWidth;
  // Example: 80 wrap columns at cw 8 give rows 640 pixels wide.
  const int64_t rowWidth = static_cast<int64_t>(layout_.WrapColumns()) * cw;
  const int64_t x0 = layout_.XOrigin();
  const int32_t maxRows = layout_.pageLines + 1;

  auto [line, subRow] = layout_.RowToLine(layout_.topRow);
  const int32_t lastLine = layout_.RowToLine(layout_.topRow + layout_.pageLines).first;
  int32_t screenRow = 0;
  for (; line <= lastLine && line < source.LineCount() && screenRow < maxRows; ++line) {
    const int32_t s = source.LineStart(line);
    const int32_t e = line + 1 < source.LineCount() ? source.LineStart(line + 1) : n;
    int64_t w = 0;       // running width from the line's start
    int64_t rowBase = 0;  // width of the rows of this line already completed
    int32_t i = s;
    // The rows of the first line above the top row are passed over.
    const int64_t skip = static_cast<int64_t>(subRow) * rowWidth;
    subRow = 0;
    while (i < e && w < skip && all[static_cast<size_t>(i)] != u'\n') {
      const char16_t c = all[static_cast<size_t>(i)];
      w = c == u'\t' ? AfterTab(w, tabWidth) : w + CellsOf(c, layout_.crlfMode) * cw;
      ++i;
    }
    while (w >= rowBase + rowWidth) rowBase += rowWidth;

    auto rowY = [&](int32_t r) { return layout_.topMargin + r * h; };
    for (; i < e && screenRow < maxRows; ++i) {
      const char16_t c = all[static_cast<size_t>(i)];
      if (c == u'\n') break;
      const bool selected = Selected(i);
      const uint32_t fg = selected ? (~source.ForeColor(i) & 0xFFFFFF) : source.ForeColor(i);
      // Here the selection background is black and otherwise white; source background colours and
      // the bracket highlight are not used.
      const uint32_t bg = selected ? kBlack : kWhite;
      const int64_t x = x0 + (w - rowBase);
      const int32_t y = rowY(screenRow);
      int64_t after;
      if (c == u'\t') {
        after = AfterTab(w, tabWidth);
        DrawChar(p, x, y, settings_.showTab ? QString(QChar(kTabGlyph)) : QStringLiteral(" "),
                 kControlColor, bg, 1);
        // Filler cells past the row's edge go to the start of the next row.
        for (int64_t cell = w + cw; cell < after; cell += cw) {
          // Example: rowWidth 640, w 632, cw 8, after 656: the filler at 648 lands at x0+8 on the
          // next row.
          if (cell < rowBase + rowWidth)
            DrawChar(p, x0 + (cell - rowBase), y, QStringLiteral(" "), kControlColor, bg, 1);
          else if (screenRow + 1 < maxRows)
            DrawChar(p, x0 + (cell - rowBase - rowWidth), rowY(screenRow + 1), QStringLiteral(" "),
                     kControlColor, bg, 1);
        }
      } else if (c == u'\r') {
        after = w + CellsOf(c, layout_.crlfMode) * cw;
        if (!layout_.crlfMode) DrawChar(p, x, y, QString(QChar(kCrGlyph)), kControlColor, bg, 1);
      } else {
        const int cells = CellsOf(c, layout_.crlfMode);
        after = w + cells * cw;
        QString glyph{QChar(c)};
        int drawCells = cells;
        if (QChar::isHighSurrogate(c) && i + 1 < e && QChar::isLowSurrogate(all[static_cast<size_t>(i) + 1])) {
          glyph.append(QChar(all[static_cast<size_t>(i) + 1]));
          drawCells = 4;
        } else if (QChar::isLowSurrogate(c) && i > s && QChar::isHighSurrogate(all[static_cast<size_t>(i) - 1])) {
          glyph.clear();
          drawCells = 0;
        }
        DrawChar(p, x, y, glyph, fg, bg, drawCells);
        if (c == 0x3000 && settings_.showFullSpace) DrawMark(p, 0x3000, x, y);
        if (c == u' ' && settings_.showSpace) DrawMark(p, u' ', x, y);
      }
      w = after;
      // A row ends as soon as the running width reaches its right edge.
      while (w >= rowBase + rowWidth) {
        rowBase += rowWidth;
        ++screenRow;
      }
    }
    // Once the page's rows are used up, no later line is painted.
    if (screenRow >= maxRows) break;
    if (i < e && all[static_cast<size_t>(i)] == u'\n') {
      const int64_t x = x0 + (w - rowBase);
      DrawChar(p, x, rowY(screenRow), QStringLiteral(" "), kWhite, Selected(i) ? kBlack : kWhite, 1);
      DrawMark(p, u'\n', x, rowY(screenRow));
    }
    ++screenRow;  // every line starts on a new row
  }
}

// The ruler runs along the top margin and the numbers down the left; y0 is the ruler's baseline, a
// third of a row above the text. The left margin is cleared first, hiding text scrolled under it.
void CMyEditView::PaintMargins(QPainter& p) {
  const ITextSource& source = Text();
  const int W = viewport()->width();
  const int H = viewport()->height();
  const int h = layout_.lineHeight;
  const int cw = layout_.charWidth;
  const int leftMargin = layout_.leftMargin;
  const int numberWidth = layout_.numberWidth;
  const int y0 = layout_.topMargin - h / 3;
  const QPen thinPen(Qt::black, 1);
  const QPen thickPen(Qt::black, 8);
  const QPen whitePen(Qt::white, 4);

  p.fillRect(0, 0, leftMargin, H, Qt::white);
  p.setPen(thinPen);
  p.drawLine(5, y0, W, y0);

  auto drawDigits = [&](const QString& digits, int x, int top, uint32_t color) {
    p.setPen(ToQColor(color));
    for (int k = 0; k < digits.size(); ++k) p.drawText(x + k * cw, top + ascent_, QString(digits[k]));
  };
  // Every column gets a short tick, every fifth a longer one and every tenth the longest with its
  // number; col counts from hScroll, so with hScroll 3 the label 10 sits 7 columns right of
  // leftMargin.
  for (int x = leftMargin, index = 0; x < W; x += cw, ++index) {
    const int col = index + layout_.hScroll;
    p.setPen(thinPen);
    p.drawLine(x, static_cast<int>(y0 - 0.2 * h), x, y0);
    if (col % 5 == 0) p.drawLine(x, static_cast<int>(y0 - 0.5 * h), x, y0);
    if (col % 10 == 0) {
      p.drawLine(x, static_cast<int>(y0 - 0.7 * h), x, y0);
      drawDigits(QString::number(col), x + 1, y0 - h, kNumberColor);
    }
  }

  // A thick stub above the ruler marks the caret's column at its cell's centre, with a short white
  // stroke just under the baseline.
  const int m = caretX_ + cw / 2;
  p.setPen(thickPen);
  p.drawLine(m, static_cast<int>(y0 - 0.3 * h), m, y0);
  p.setPen(whitePen);
  p.drawLine(m - 5, y0 + 3, m + 5, y0 + 3);
  p.setPen(thinPen);

  const int32_t end = std::min(layout_.rowCount, layout_.topRow + layout_.pageLines);
  const bool wrapping = layout_.wrapLines && !layout_.wrapRows.empty();
  // Example: topMargin 20, h 16 and caretY_ 68 give screen row 3, whose number is drawn black when
  // unwrapped.
  const int32_t caretRow = h > 0 ? (caretY_ - layout_.topMargin) / h : -1;
  const int32_t caretLine = source.LineFromPos(std::clamp(layout_.caret, 0, source.Length()));
  for (int32_t row = layout_.topRow, i = 0; row < end; ++row, ++i) {
    const int y = layout_.topMargin + i * h;
    int32_t line = row;
    bool black;
    if (wrapping) {
      const auto [l, sub] = layout_.RowToLine(row);
      // Wrapped, only a line's first row is numbered, black when that line holds the caret.
      if (sub != 0) continue;
      line = l;
      black = line == caretLine;
    } else {
      black = i == caretRow;
    }
    const QString digits = QString::number(line + 1);
    drawDigits(digits, numberWidth - static_cast<int>(digits.size()) * cw, y, black ? kBlack : kNumberColor);
    // When bit 1 of LineState is set, an M in kBookmarkColor is drawn right of the number, only
    // without wrapping.
    if (!wrapping && (source.LineState(line) & 1) != 0) {
      p.setPen(ToQColor(kBookmarkColor));
      p.drawText(numberWidth, y + ascent_, QStringLiteral("M"));
    }
  }
  p.setPen(thinPen);
  // These two lines bound the one-column strip between numbers and text where the M goes.
  p.drawLine(numberWidth, y0, numberWidth, H);
  p.drawLine(numberWidth + cw, y0, numberWidth + cw, H);
}
