// The editing view on a 100 MB document: opening the file and painting its first page, jumping
// to the last line, one full repaint of a 1600 x 1000 view, and the edits a user makes (one
// typed character at the start, the middle and the end, each up to the repainted view; a repaint
// next to an opening bracket without a partner; Select All plus Copy; a 10 MB paste and the undo
// of that paste), each against the same on a 1 MB document (the "peer"). What does not itself
// touch the whole text should cost about the same on both, so its ratio should be about 1. With
// and without wrapping. Peak memory per code unit is reported after opening and after the edits.
// Qt's offscreen platform; CPU times, because the machine is shared.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <cstdlib>
#include <filesystem>
#include <map>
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

double PeakBytesPerUnit(const CScribewrenDoc& doc) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0 / static_cast<double>(doc.text.GetLength());
}

// One open view per document size, shared by the editing benchmarks (opening 100 MB once);
// emptied before the application goes.
std::map<size_t, std::unique_ptr<OpenView>>& SharedViews() {
  static std::map<size_t, std::unique_ptr<OpenView>> views;
  return views;
}

OpenView& Shared(size_t bytes, bool wrap) {
  std::unique_ptr<OpenView>& open = SharedViews()[bytes];
  if (!open) open = std::make_unique<OpenView>(TextFile(bytes));
  if (open->view->Layout().wrapLines != wrap) open->view->ToggleWrap();
  return *open;
}

enum class Where { Start, Middle, End };

// One character typed through the view's key handler, up to the repainted view; the character
// is taken out again outside the timing.
void TypeChar(benchmark::State& state, size_t bytes, bool wrap, Where where) {
  OpenView& open = Shared(bytes, wrap);
  CScribewrenView& view = *open.view;
  const int32_t n = open.doc->text.GetLength();
  const int32_t at = where == Where::Start ? 0 : where == Where::Middle ? n / 2 : n;
  view.SetSelection(at, at, at);
  open.Paint();
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&view, &press);
    open.Paint();
    state.PauseTiming();
    view.Edit().Backspace();
    view.Edit().CommitTypingGroup();
    state.ResumeTiming();
  }
  state.counters["peak_bytes_per_unit"] = PeakBytesPerUnit(*open.doc);
}

// A repaint with the caret just after an opening bracket that has no partner in the rest of the
// text (an "(" typed in the middle, outside the timing): the partner search must stay near the
// page, so this should cost about what a plain repaint does.
void PaintAtUnmatchedBracket(benchmark::State& state, size_t bytes, bool wrap) {
  OpenView& open = Shared(bytes, wrap);
  CScribewrenView& view = *open.view;
  const int32_t middle = open.doc->text.GetLength() / 2;
  view.SetSelection(middle, middle, middle);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_ParenLeft, Qt::NoModifier, QStringLiteral("("));
  QApplication::sendEvent(&view, &press);
  view.Edit().CommitTypingGroup();
  open.Paint();
  if (view.Bracket().kind != 1 || view.Bracket().match != -1) {
    state.SkipWithError("the caret is not next to an unmatched bracket");
    return;
  }
  for (auto _ : state) open.Paint();
  view.Edit().Backspace();
  view.Edit().CommitTypingGroup();
}

// Select All and Copy: the whole text goes to the clipboard.
void SelectAllCopy(benchmark::State& state, size_t bytes, bool wrap) {
  OpenView& open = Shared(bytes, wrap);
  for (auto _ : state) {
    open.view->SelectAll();
    open.view->Copy();
    open.Paint();
    state.PauseTiming();
    QGuiApplication::clipboard()->clear();
    open.view->SetSelection(0, 0, 0);
    state.ResumeTiming();
  }
}

const QString& TenMegabytes() {
  static const QString text = QString::fromStdU16String(MakeJapaneseText(5'000'000, 7));
  return text;
}

// A 10 MB paste in the middle of the text, up to the repainted view; undone outside the timing.
void Paste(benchmark::State& state, size_t bytes, bool wrap) {
  OpenView& open = Shared(bytes, wrap);
  const int32_t middle = open.doc->text.GetLength() / 2;
  for (auto _ : state) {
    state.PauseTiming();
    QGuiApplication::clipboard()->setText(TenMegabytes());
    open.view->SetSelection(middle, middle, middle);
    state.ResumeTiming();
    open.view->Paste();
    open.Paint();
    state.PauseTiming();
    state.counters["peak_bytes_per_unit"] = PeakBytesPerUnit(*open.doc);
    open.view->Undo();
    state.ResumeTiming();
  }
}

// The undo of that paste, up to the repainted view.
void UndoPaste(benchmark::State& state, size_t bytes, bool wrap) {
  OpenView& open = Shared(bytes, wrap);
  const int32_t middle = open.doc->text.GetLength() / 2;
  for (auto _ : state) {
    state.PauseTiming();
    QGuiApplication::clipboard()->setText(TenMegabytes());
    open.view->SetSelection(middle, middle, middle);
    open.view->Paste();
    state.ResumeTiming();
    open.view->Undo();
    open.Paint();
  }
  state.counters["peak_bytes_per_unit"] = PeakBytesPerUnit(*open.doc);
}

// Registers one edit for the 100 MB document ("ours") and the 1 MB one, with and without wrap.
template <typename F>
void RegisterEdit(const std::string& name, F run) {
  for (bool wrap : {false, true}) {
    const std::string suffix = wrap ? "wrap" : "nowrap";
    for (auto [size, label] : {std::pair<size_t, const char*>{100'000'000, "ours"}, {1'000'000, "1MB"}}) {
      benchmark::RegisterBenchmark(("View/" + name + "/" + label + "/" + suffix).c_str(),
                                   [run, size = size, wrap](benchmark::State& s) { run(s, size, wrap); })
          ->Unit(benchmark::kMillisecond);
    }
  }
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
  RegisterEdit("TypeAtStart", [](benchmark::State& s, size_t b, bool w) { TypeChar(s, b, w, Where::Start); });
  RegisterEdit("TypeInMiddle", [](benchmark::State& s, size_t b, bool w) { TypeChar(s, b, w, Where::Middle); });
  RegisterEdit("TypeAtEnd", [](benchmark::State& s, size_t b, bool w) { TypeChar(s, b, w, Where::End); });
  RegisterEdit("PaintAtUnmatchedBracket", PaintAtUnmatchedBracket);
  RegisterEdit("SelectAllCopy", SelectAllCopy);
  RegisterEdit("Paste10MB", Paste);
  RegisterEdit("UndoPaste10MB", UndoPaste);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("1MB");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("(\"ours\" is the 100 MB document: the ratio is the 1 MB time over the 100 MB time, so near 1\n"
              " means the operation does not grow with the file; Select All + Copy copies it all)\n");
  reporter.PrintRatios();
  SharedViews().clear();
  for (size_t bytes : {size_t{100'000'000}, size_t{1'000'000}}) {
    std::error_code ignored;
    fs::remove(TextFile(bytes), ignored);
  }
  benchmark::Shutdown();
  return 0;
}
