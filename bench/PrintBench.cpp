// Printing: laying out every page of a document for an A4 printer at 1200 dpi and drawing its
// first and last page, against Qt's QTextDocument laying out the same text for the same page
// (the way a plain-text print is usually made, and what the editor used to do). Ours reads the
// text store page by page; the peer builds the whole document's layout. On 100 MB only ours
// runs (the peer takes minutes and gigabytes there); its peak memory per code unit is reported.
// Qt's offscreen platform; CPU times, because the machine is shared.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QTextDocument>
#include <cstdlib>
#include <string>

#include "app/DocumentPrinter.h"
#include "bench/BenchText.h"
#include "bench/RatioReporter.h"
#include "view/StringTextSource.h"

namespace {

QFont PrintFont() {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(10);
  return font;
}

QPrinter& Printer() {
  static QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  return printer;
}

// Every page laid out, the first and the last drawn (into a recording, not a file).
void Ours(benchmark::State& state, size_t units) {
  const StringTextSource text(MakeJapaneseText(units));
  PrintOptions options;
  options.font = PrintFont();
  options.showLineNumbers = true;
  for (auto _ : state) {
    CDocumentPrinter document(text, options);
    document.SetDevice(Printer());
    if (!document.Paginate()) std::abort();
    QPicture picture;
    QPainter painter(&picture);
    document.PaintPage(painter, 0);
    document.PaintPage(painter, document.PageCount() - 1);
    state.counters["pages"] = document.PageCount();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_bytes_per_unit"] = static_cast<double>(usage.ru_maxrss) * 1024.0 / static_cast<double>(units);
}

void Peer(benchmark::State& state, size_t units) {
  const QString text = QString::fromStdU16String(MakeJapaneseText(units));
  // QTextDocument lays out at the screen's 96 dpi (its print() scales to the printer), so the
  // same paper is given in those units.
  const QSizeF page = Printer().pageLayout().paintRect(QPageLayout::Point).size() * (96.0 / 72.0);
  for (auto _ : state) {
    QTextDocument document;
    document.setDefaultFont(PrintFont());
    document.setPageSize(page);
    document.setPlainText(text);
    const int pages = document.pageCount();
    QPicture picture;
    QPainter painter(&picture);
    document.drawContents(&painter, QRectF(QPointF(0, 0), page));
    painter.translate(0, -page.height() * (pages - 1));
    document.drawContents(&painter, QRectF(QPointF(0, page.height() * (pages - 1)), page));
    state.counters["pages"] = pages;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  for (size_t mb : {1, 4}) {
    const std::string size = std::to_string(mb) + "MB";
    // Half a code unit per byte of UTF-8 Japanese text is near enough for sizing.
    const size_t units = mb * 1'000'000 / 2;
    benchmark::RegisterBenchmark(("Print/LayOutAndDraw/ours/" + size).c_str(),
                                 [units](benchmark::State& s) { Ours(s, units); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Print/LayOutAndDraw/QTextDocument/" + size).c_str(),
                                 [units](benchmark::State& s) { Peer(s, units); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("Print/LayOutAndDraw/ours-only/100MB",
                               [](benchmark::State& s) { Ours(s, 50'000'000); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("QTextDocument");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  return 0;
}
