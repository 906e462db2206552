#pragma once
// Printing a document page by page straight from its text store, on the view's cell grid
// (CPrintPages): the view's font at its size on paper, its tab stops, long lines wrapped at
// the page width, the line numbers when the view shows them, and a heading with the
// document's name and the page number. The text prints in black. Only one page is ever laid out at a time, so a
// document of any size prints (and previews) in the memory of a page.

#include <QFont>
#include <QString>
#include <functional>
#include <memory>

#include "app/DocumentPrinterPages.h"

class ITextSource;
class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

struct PrintOptions {
  QFont font;  // the view's font; its size is kept on paper
  int tabSize = 8;
  bool crlfMode = true;
  bool showLineNumbers = false;
  QString title;  // the document's name: the page heading and the PDF's title
};

class CDocumentPrinter {
public:
  CDocumentPrinter(const ITextSource& text, PrintOptions options);
  ~CDocumentPrinter();

  // Fits the layout to the printable area of `device` (its page layout and resolution) and
  // starts pagination over.
  void SetDevice(const QPagedPaintDevice& device);

  // Lays the pages out, calling `progress` with the share done between slices; false when
  // `progress` answered false (cancelled).
  bool Paginate(const std::function<bool(double share)>& progress = {});
  const CPrintPages& Pages() const { return *pages_; }
  int PageCount() const { return pages_->PageCount(); }

  // Paints page `page` (from 0) in device pixels, the origin at the printable area's top-left.
  void PaintPage(QPainter& painter, int page) const;

  enum class Outcome { Printed, Cancelled, Failed };
  // Prints the printer's page range (every page when it names none), its copies and page
  // order, on a laid-out document. `progress(done, total)` runs before each page; answering
  // false aborts the job, and an unfinished file the job was writing is removed.
  Outcome Print(QPrinter& printer, const std::function<bool(int done, int total)>& progress = {});

  // Measured for the device, in its pixels.
  double CharWidth() const { return charWidth_; }
  double LineHeight() const { return lineHeight_; }

private:
  void PaintHeading(QPainter& painter, int page) const;
  void PaintText(QPainter& painter, int page) const;

  const ITextSource& text_;
  PrintOptions options_;
  QFont deviceFont_;
  bool drawRuns_ = false;  // the font is fixed-pitch: runs of ASCII land on the grid
  double charWidth_ = 1;
  double lineHeight_ = 1;
  double ascent_ = 0;
  double width_ = 0;
  double textTop_ = 0;       // below the heading
  double textLeft_ = 0;      // after the line numbers
  double numberRight_ = 0;   // where line numbers end
  std::unique_ptr<CPrintPages> pages_;
};

// The printing command's job with a progress window and Cancel: lays out `document` for
// `printer` and prints it. False when cancelled or when the printer failed (then a message
// says so).
bool RunPrintJob(CDocumentPrinter& document, QPrinter& printer, QWidget* parent);
// Lays out `document` for `printer` with a progress window for long documents; false when
// cancelled.
bool PaginateWithProgress(CDocumentPrinter& document, QPrinter& printer, QWidget* parent);
