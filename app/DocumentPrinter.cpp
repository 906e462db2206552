/*
 * Prints a text source through CPrintPages in three steps. SetDevice measures the font at the
 * device's resolution and derives the cell grid, Paginate lays the pages out in slices, and Print
 * or PaintPage draw them. For each page, PaintText receives every line start and placed character
 * from LayOutPage. When the font is fixed-pitch, it gathers adjacent ASCII characters into runs
 * drawn with one call. The two free functions wrap layout and printing in modal progress windows
 * with Cancel.
 */
#include "app/DocumentPrinter.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <cmath>

#include "core/MessageSink.h"
#include "view/TextSource.h"

namespace {

// Code units read between two progress reports while laying out pages.
constexpr int64_t kPaginationSlice = 1 << 20;
// Screen fonts given in pixels are taken at the usual desktop resolution to find their size on
// paper.
constexpr double kScreenDpi = 96.0;

// Characters drawn as one run on a fixed-pitch font: each is one cell and one advance wide.
// Runs keep the number of text drawing calls (and the size of a PDF) near one per line.
bool RunSafe(char16_t c) { return c >= 0x20 && c < 0x7F; }

// Counts decimal digits, at least 1: Digits(0) and Digits(9) give 1, and Digits(1234) gives 4.
int Digits(int n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

}  // namespace

CDocumentPrinter::CDocumentPrinter(const ITextSource& text, PrintOptions options)
    : text_(text), options_(std::move(options)) {
  // A layout on a default grid, so Pages() and PageCount() can answer before SetDevice is called.
  pages_ = std::make_unique<CPrintPages>(text_, PrintGrid{});
}

CDocumentPrinter::~CDocumentPrinter() = default;

void CDocumentPrinter::SetDevice(const QPagedPaintDevice& device) {
  const int dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 300;
  const QRectF area = device.pageLayout().paintRectPixels(dpi);

  double points = options_.font.pointSizeF();
  // The size is taken from the point size first, then from a pixel size converted at 96 dpi, then
  // a default of 10 points. For example, a 16-pixel font is 12 points, which becomes a 100-pixel
  // device font at 600 dpi.
  if (points <= 0) points = options_.font.pixelSize() * 72.0 / kScreenDpi;
  if (points <= 0) points = 10;
  deviceFont_ = options_.font;
  deviceFont_.setPixelSize(std::max(1, static_cast<int>(std::lround(points * dpi / 72.0))));
  const QFontMetricsF metrics(deviceFont_);
  charWidth_ = std::max(metrics.horizontalAdvance(QLatin1Char('A')), 1.0);
  lineHeight_ = std::max(metrics.height(), 1.0);
  ascent_ = metrics.ascent();
  // Runs are drawn only when 'A', 'i' and 'W' all advance exactly one cell, so every character of
  // a run lands on its own cell.
  drawRuns_ = QFontInfo(deviceFont_).fixedPitch() &&
              metrics.horizontalAdvance(QLatin1Char('i')) == charWidth_ &&
              metrics.horizontalAdvance(QLatin1Char('W')) == charWidth_;

  width_ = area.width();
  textTop_ = lineHeight_ * 1.5;  // the heading's row and half a row of space
  const CPrintPages measure(text_, PrintGrid{});
  // The gutter is as many cells wide as measure.PrintedLines() has digits, so 1234 lines give four
  // cells. The text starts 1.5 cells after the gutter.
  numberRight_ = options_.showLineNumbers ? Digits(measure.PrintedLines()) * charWidth_ : 0;
  textLeft_ = options_.showLineNumbers ? numberRight_ + 1.5 * charWidth_ : 0;

  PrintGrid grid;
  // As in the view, one cell is kept free at the right for a wide character that crosses the
  // row's edge.
  grid.columns = std::max(1, static_cast<int>((width_ - textLeft_ - charWidth_) / charWidth_));
  // Rows fit below textTop_: a 6000-pixel area with 100-pixel lines gives (6000 - 150) / 100 = 58
  // rows. Both counts stay at least 1 on a tiny page.
  grid.rowsPerPage = std::max(1, static_cast<int>((area.height() - textTop_) / lineHeight_));
  grid.tabSize = options_.tabSize;
  grid.crlfMode = options_.crlfMode;
  pages_ = std::make_unique<CPrintPages>(text_, grid);
}

bool CDocumentPrinter::Paginate(const std::function<bool(double)>& progress) {
  // Loops until CPrintPages::Paginate reports the layout complete; the progress callback can stop
  // it between slices.
  while (!pages_->Paginate(kPaginationSlice)) {
    if (progress && !progress(pages_->Progress())) return false;
  }
  return true;
}

void CDocumentPrinter::PaintPage(QPainter& painter, int page) const {
  painter.save();
  painter.setFont(deviceFont_);
  PaintHeading(painter, page);
  PaintText(painter, page);
  painter.restore();
}

void CDocumentPrinter::PaintHeading(QPainter& painter, int page) const {
  painter.setPen(Qt::black);
  const QString number = QStringLiteral("%1 / %2").arg(page + 1).arg(PageCount());
  const QFontMetricsF metrics(deviceFont_);
  const double numberWidth = metrics.horizontalAdvance(number);
  // The title is elided in the middle to leave room for the page number and a gap of two cells on
  // the same row.
  const QString title =
      metrics.elidedText(options_.title, Qt::ElideMiddle, std::max(0.0, width_ - numberWidth - 2 * charWidth_));
  painter.drawText(QPointF(0, ascent_), title);
  painter.drawText(QPointF(width_ - numberWidth, ascent_), number);
  const double rule = lineHeight_ * 1.2;
  painter.setPen(QPen(Qt::gray, std::max(1.0, lineHeight_ / 20)));
  painter.drawLine(QPointF(0, rule), QPointF(width_, rule));
}

void CDocumentPrinter::PaintText(QPainter& painter, int page) const {
  const std::u16string_view all = text_.Text();
  auto baseline = [this](int32_t row) { return textTop_ + row * lineHeight_ + ascent_; };
  auto cellX = [this](int32_t column) { return textLeft_ + column * charWidth_; };

  // The text prints black: the colouring pass colours only the lines a view shows, so the
  // colours held for the rest of a long document are not the highlighting's.
  painter.setPen(Qt::black);
  QString run;
  int32_t runRow = -1;
  int32_t runColumn = 0;
  // Draws the pending run at its first cell with the current pen, then empties it; an empty run
  // draws nothing.
  auto flush = [&] {
    if (run.isEmpty()) return;
    painter.drawText(QPointF(cellX(runColumn), baseline(runRow)), run);
    run.clear();
  };

  auto lineStart = [&](int32_t row, int32_t line) {
    if (!options_.showLineNumbers) return;
    // The pending run is drawn before the pen turns gray, so it keeps its black.
    flush();
    const QString digits = QString::number(line + 1);
    painter.setPen(Qt::darkGray);
    // Numbers are right-aligned on numberRight_: with a four-cell gutter, "12" starts at cell 2.
    painter.drawText(QPointF(numberRight_ - digits.size() * charWidth_, baseline(row)), digits);
    painter.setPen(Qt::black);
  };
  auto place = [&](const PlacedChar& c) {
    const char16_t unit = all[static_cast<size_t>(c.offset)];
    // Tabs, CR, 0x3000 and, when runs are off, spaces draw nothing but end the current run.
    if (unit == u'\t' || unit == u'\r' || unit == 0x3000 || (unit == u' ' && !drawRuns_)) {
      flush();
      return;
    }
    if (drawRuns_ && RunSafe(unit)) {
      // A run goes on only on the same row at the next cell: a run "ab" at column 4 takes a
      // character at column 6, and anything else starts a new run.
      const bool continues = !run.isEmpty() && runRow == c.row && runColumn + run.size() == c.column;
      if (!continues) {
        flush();
        runRow = c.row;
        runColumn = c.column;
      }
      run += QChar(unit);
      return;
    }
    flush();
    // A low surrogate is skipped because the high half before it already drew the pair; an
    // unpaired high surrogate is drawn alone.
    if (QChar::isLowSurrogate(unit)) return;  // drawn with its high half
    QString glyph(QChar{unit});
    if (QChar::isHighSurrogate(unit)) {
      const auto next = static_cast<size_t>(c.offset) + 1;
      if (next < all.size() && QChar::isLowSurrogate(all[next])) glyph += QChar(all[next]);
    }
    painter.drawText(QPointF(cellX(c.column), baseline(c.row)), glyph);
  };
  pages_->LayOutPage(page, lineStart, place);
  flush();
}

CDocumentPrinter::Outcome CDocumentPrinter::Print(QPrinter& printer,
                                                  const std::function<bool(int, int)>& progress) {
  const int count = PageCount();
  int first = 1;
  int last = count;
  // A range set in the dialog is clamped to the document: from 3 to 10 on a 5-page document prints
  // 3 to 5, and a toPage of 0 means up to the last page.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = std::max(printer.fromPage(), 1);
    last = std::min(printer.toPage() > 0 ? printer.toPage() : count, count);
  }
  if (first > last) return Outcome::Printed;  // a range past the end prints nothing
  // When the printer makes copies itself, the loop prints once. Otherwise it repeats the range
  // copyCount times, so 3 pages and 2 copies give a total of 6.
  const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
  const bool reverse = printer.pageOrder() == QPrinter::LastPageFirst;
  const int total = (last - first + 1) * copies;

  printer.setDocName(options_.title);
  QPainter painter;
  if (!painter.begin(&printer)) return Outcome::Failed;
  int done = 0;
  for (int copy = 0; copy < copies; ++copy) {
    for (int i = 0; i <= last - first; ++i) {
      if (progress && !progress(done, total)) {
        printer.abort();
        painter.end();
        // A file cut off in the middle is no print of the document.
        if (!printer.outputFileName().isEmpty()) QFile::remove(printer.outputFileName());
        return Outcome::Cancelled;
      }
      // painter.begin already opened the first page, so a new page is requested only from the
      // second one on.
      if (done > 0 && !printer.newPage()) {
        painter.end();
        return Outcome::Failed;
      }
      // Page numbers are 1-based here and 0-based in PaintPage; in reverse order, i counts down
      // from last.
      PaintPage(painter, (reverse ? last - i : first + i) - 1);
      ++done;
    }
  }
  // A final report with done equal to total lets the window reach its end; its answer is ignored.
  if (progress) progress(done, total);
  return painter.end() ? Outcome::Printed : Outcome::Failed;
}

bool PaginateWithProgress(CDocumentPrinter& document, QPrinter& printer, QWidget* parent) {
  document.SetDevice(printer);
  // The share from 0 to 1 is mapped onto 0..1000, and the window stays hidden for layouts that
  // finish quickly.
  QProgressDialog dialog(QStringLiteral("Laying out pages..."), QStringLiteral("Cancel"), 0, 1000, parent);
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(500);
  const bool done = document.Paginate([&dialog](double share) {
    dialog.setValue(static_cast<int>(share * 1000));
    return !dialog.wasCanceled();
  });
  dialog.reset();
  return done;
}

bool RunPrintJob(CDocumentPrinter& document, QPrinter& printer, QWidget* parent) {
  if (!PaginateWithProgress(document, printer, parent)) return false;
  QProgressDialog dialog(QStringLiteral("Printing..."), QStringLiteral("Cancel"), 0, 1, parent);
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(500);
  const CDocumentPrinter::Outcome outcome = document.Print(printer, [&dialog](int done, int total) {
    dialog.setMaximum(std::max(total, 1));
    // The label names the page about to print, capped at total for the final report.
    dialog.setLabelText(QStringLiteral("Printing page %1 of %2...").arg(std::min(done + 1, total)).arg(total));
    dialog.setValue(done);
    return !dialog.wasCanceled();
  });
  dialog.reset();
  if (outcome == CDocumentPrinter::Outcome::Failed) {
    ShowMessage(QStringLiteral("The document could not be printed: the printer or its output file "
                               "refused the job.")
                    .toStdU16String(),
                MessageIcon::Warning);
  }
  return outcome == CDocumentPrinter::Outcome::Printed;
}
