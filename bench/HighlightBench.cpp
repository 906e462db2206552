// Syntax highlighting on a C source of 100 MB against the same work on a 1 MB one (the
// "peer"), in mode 1 with the shipped keyword.ini: the first paint of a freshly loaded text,
// a jump to the last line, scrolling one page down, and one character typed inside a block
// comment near the end (after the first edit, which grows the text's storage once).
// Colouring must cost the visible window, not the file, so each ratio should be near 1 (the
// target is at least 0.67: the 100 MB figure within 1.5 times the 1 MB one). Qt's offscreen
// platform; CPU times, because the machine is shared.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/RatioReporter.h"
#include "core/ScribewrenDoc.h"
#include "highlight/HighlightDefinitions.h"
#include "highlight/HighlightMode.h"
#include "view/ScribewrenView.h"

namespace {

const QSize kViewSize(1600, 1000);

// About `units` code units of C: functions with comments, strings and keywords, ending in a
// long block comment and one more function.
std::u16string MakeCSource(size_t units) {
  std::u16string text = u"#include <stdio.h>\n#include <string.h>\n\n";
  for (int n = 0; text.size() < units; ++n) {
    const std::u16string id = u"f" + std::u16string(1, static_cast<char16_t>(u'a' + n % 26)) +
                              std::u16string(1, static_cast<char16_t>(u'0' + n % 10));
    text += u"/* " + id + u": counts the words of a line, as the tests expect.\n"
            u" * Returns -1 when the line is empty. */\n"
            u"static int " + id + u"(const char *line, size_t length) {\n"
            u"  int words = 0; // words seen so far\n"
            u"  if (length == 0) return -1;\n"
            u"  for (size_t i = 0; i < length; ++i) {\n"
            u"    if (line[i] == ' ' || line[i] == '\\t') continue;\n"
            u"    while (i < length && line[i] != ' ') ++i;\n"
            u"    ++words;\n"
            u"  }\n"
            u"  printf(\"%s: %d words\\n\", \"" + id + u"\", words);\n"
            u"  return words;\n"
            u"}\n\n";
  }
  text += u"/*\n";
  for (int i = 0; i < 400; ++i) text += u" * A long closing note: while this comment is open, int and for are text.\n";
  text += u" */\nint main(void) { return 0; }\n";
  return text;
}

HighlightDefinitions& Definitions() {
  static HighlightDefinitions defs = [] {
    HighlightDefinitions d;
    if (!d.LoadHighlightDefinitions(QM_KEYWORD_FILE)) std::abort();
    return d;
  }();
  return defs;
}

struct OpenView {
  std::unique_ptr<CScribewrenDoc> doc = std::make_unique<CScribewrenDoc>(1);
  std::unique_ptr<CScribewrenView> view;
  QImage image{kViewSize, QImage::Format_RGB32};

  explicit OpenView(size_t units) {
    if (!doc->OnNewDocument()) std::abort();
    doc->text.Assign(MakeCSource(units));
    LoadDefinitionIntoStore(doc->text, Definitions().Definition(1));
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
  // As just loaded: nothing coloured, the view at the top, the next paint starts over.
  void Forget() {
    CColorString& s = doc->text;
    s.foreColors.Reset(static_cast<size_t>(s.GetLength()), s.defaultFore);
    s.backColors.Reset(static_cast<size_t>(s.GetLength()), s.defaultBack);
    s.coloredFrom = s.coloredTo = -1000;
    view->verticalScrollBar()->setValue(0);
    view->OnHighlightModeChanged();
  }
  QScrollBar& Bar() { return *view->verticalScrollBar(); }
};

size_t Units(bool big) { return big ? 100'000'000 : 1'000'000; }

void FirstPaint(benchmark::State& state, bool big) {
  OpenView open(Units(big));
  for (auto _ : state) {
    state.PauseTiming();
    open.Forget();
    state.ResumeTiming();
    open.Paint();
  }
}

void JumpToLastLine(benchmark::State& state, bool big) {
  OpenView open(Units(big));
  for (auto _ : state) {
    state.PauseTiming();
    open.Forget();
    open.Paint();
    state.ResumeTiming();
    open.Bar().setValue(open.Bar().maximum());
    open.Paint();
  }
}

// Scrolling down one page at a time from the middle of the text.
void ScrollOnePage(benchmark::State& state, bool big) {
  OpenView open(Units(big));
  const int start = open.Bar().maximum() / 2;
  open.Bar().setValue(start);
  open.Paint();
  for (auto _ : state) {
    if (open.Bar().value() + open.Bar().pageStep() > open.Bar().maximum()) {
      state.PauseTiming();
      open.Bar().setValue(start);
      open.Paint();
      state.ResumeTiming();
    }
    open.Bar().setValue(open.Bar().value() + open.Bar().pageStep());
    open.Paint();
  }
}

// One character typed in the middle of the closing block comment, through the view's key
// handling: the store takes it, the layout follows, and the paint recolours from the top row.
void TypeInComment(benchmark::State& state, bool big) {
  OpenView open(Units(big));
  CColorString& s = open.doc->text;
  const int32_t line = s.LineCount() - 200;
  open.Bar().setValue(std::min(open.Bar().maximum(), line - 20));
  open.Paint();
  const int32_t at = s.LineStart(line) + 10;
  auto press = [&](Qt::Key key, const QString& text) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(open.view.get(), &event);
  };
  // The first edit of a freshly loaded text grows the text's and the colour arrays' storage
  // once (a copy of the whole text); what is measured is every keystroke after that.
  open.view->SetSelection(at, at, at);
  press(Qt::Key_X, QStringLiteral("x"));
  press(Qt::Key_Backspace, QString());
  open.Paint();
  for (auto _ : state) {
    press(Qt::Key_X, QStringLiteral("x"));
    open.Paint();
    state.PauseTiming();
    if (s.GetChar(at) != u'x' || s.foreColors.Get(static_cast<size_t>(at)) == 0)
      state.SkipWithError("the typed character is not there or not coloured");
    press(Qt::Key_Backspace, QString());
    open.Paint();
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const struct {
    const char* name;
    void (*run)(benchmark::State&, bool);
  } benches[] = {{"FirstPaint", FirstPaint},
                 {"JumpToLastLine", JumpToLastLine},
                 {"ScrollOnePage", ScrollOnePage},
                 {"TypeInComment", TypeInComment}};
  for (const auto& b : benches) {
    for (bool big : {true, false}) {
      const std::string name = std::string("Highlight/") + b.name + (big ? "/ours/C" : "/1MB/C");
      benchmark::RegisterBenchmark(name.c_str(), [run = b.run, big](benchmark::State& s) { run(s, big); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("1MB");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("(\"ours\" is the 100 MB C source; at least 0.67 means within 1.5 times the 1 MB figure)\n");
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
