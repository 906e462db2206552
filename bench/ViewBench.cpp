// The editing view on a 100 MB document: opening the file and painting its first page, jumping
// to the last line, and one full repaint of a 1600 x 1000 view, against the same repaint on a
// 1 MB document (the "peer"): a repaint must cost the visible rows only, so the ratio should be
// about 1. With and without wrapping. Peak memory per code unit is reported after opening.
// Qt's offscreen platform; CPU times, because the machine is shared.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchText.h"
#include "bench/RatioReporter.h"
#include "core/AtomicFile.h"
#include "core/ScribewrenDoc.h"
#include "core/TextEncoder.h"
#include "view/ScribewrenView.h"

namespace fs = std::filesystem;

namespace {

const QSize kViewSize(1600, 1000);

// A UTF-8 file of about `bytes` bytes of Japanese-like text, written once per size.
fs::path TextFile(size_t bytes) {
  const fs::path path = fs::temp_directory_path() /
                        ("qm_bench_view_" + std::to_string(::getpid()) + "_" + std::to_string(bytes) + ".txt");
  if (fs::exists(path)) return path;
  const std::u16string sample = MakeJapaneseText(100'000, 3);
  const double perUnit = static_cast<double>(EncodeText(sample, Utf8, false).size()) / static_cast<double>(sample.size());
  const std::string encoded =
      EncodeText(MakeJapaneseText(static_cast<size_t>(static_cast<double>(bytes) / perUnit)), Utf8, false);
  if (!WriteFileAtomically(path, encoded)) std::abort();
  return path;
}

struct OpenView {
  std::unique_ptr<CScribewrenDoc> doc = std::make_unique<CScribewrenDoc>();
  std::unique_ptr<CScribewrenView> view;
  QImage image{kViewSize, QImage::Format_RGB32};

  explicit OpenView(const fs::path& file) {
    if (!doc->OnOpenDocument(file)) std::abort();
    ViewSettings settings;
    settings.font = QFont(QStringLiteral("DejaVu Sans Mono"));
    settings.font.setPixelSize(14);
    view = std::make_unique<CScribewrenView>(settings, doc.get());
    view->resize(kViewSize);
    view->show();
    view->SetActive(true);
  }
  void Paint() {
    QPainter painter(&image);
    view->Paint(painter);
  }
};

// Opening the file and painting the first page.
void OpenAndFirstPage(benchmark::State& state) {
  const fs::path file = TextFile(100'000'000);
  for (auto _ : state) {
    OpenView open(file);
    open.Paint();
    state.PauseTiming();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_bytes_per_unit"] =
        static_cast<double>(usage.ru_maxrss) * 1024.0 / static_cast<double>(open.doc->text.GetLength());
    state.counters["lines"] = open.doc->text.LineCount();
    state.ResumeTiming();
  }
}

// Jumping from the top to the last line (the scroll bar's end) and painting there.
void JumpToLastLine(benchmark::State& state) {
  OpenView open(TextFile(100'000'000));
  for (auto _ : state) {
    open.view->verticalScrollBar()->setValue(open.view->verticalScrollBar()->maximum());
    open.Paint();
    state.PauseTiming();
    open.view->verticalScrollBar()->setValue(0);
    state.ResumeTiming();
  }
}

// One full repaint of the view in the middle of the text.
void Repaint(benchmark::State& state, size_t bytes, bool wrap) {
  OpenView open(TextFile(bytes));
  if (wrap) open.view->ToggleWrap();
  open.view->verticalScrollBar()->setValue(open.view->verticalScrollBar()->maximum() / 2);
  for (auto _ : state) open.Paint();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::RegisterBenchmark("View/OpenAndFirstPage/100MB", OpenAndFirstPage)->Unit(benchmark::kMillisecond)->Iterations(2);
  benchmark::RegisterBenchmark("View/JumpToLastLine/100MB", JumpToLastLine)->Unit(benchmark::kMillisecond);
  for (bool wrap : {false, true}) {
    const std::string suffix = wrap ? "wrap" : "nowrap";
    benchmark::RegisterBenchmark(("View/Repaint/ours/" + suffix).c_str(),
                                 [wrap](benchmark::State& s) { Repaint(s, 100'000'000, wrap); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("View/Repaint/1MB/" + suffix).c_str(),
                                 [wrap](benchmark::State& s) { Repaint(s, 1'000'000, wrap); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("1MB");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("(\"ours\" is the 100 MB document; a ratio near 1 means the repaint does not grow with the file)\n");
  reporter.PrintRatios();
  for (size_t bytes : {size_t{100'000'000}, size_t{1'000'000}}) {
    std::error_code ignored;
    fs::remove(TextFile(bytes), ignored);
  }
  benchmark::Shutdown();
  return 0;
}
