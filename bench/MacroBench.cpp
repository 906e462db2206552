// Scripts driving the editor: reading every line of a 100,000-line document through GetLineStr,
// and 10,000 small insertions through InsText. "ours" is the script on its own thread, each
// Editor call handed over to the GUI thread and waited for; the peer "direct" makes the same
// calls of the Editor object on the GUI thread itself, with no script and no hand-over. The
// difference per call is what the hand-over (with the script engine's side of a call) costs.
// Wall times, because the script runs on a second thread; Qt's offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/RatioReporter.h"
#include "core/ScribewrenDoc.h"
#include "macro/EditorObject.h"
#include "macro/ScriptHost.h"
#include "view/ScribewrenView.h"

namespace {

constexpr int kLines = 100'000;
constexpr int kInsertions = 10'000;

struct Fixture {
  std::unique_ptr<CScribewrenDoc> doc;
  std::unique_ptr<CScribewrenView> view;
};

Fixture MakeDocument(int lines) {
  Fixture f;
  f.doc = std::make_unique<CScribewrenDoc>();
  f.doc->OnNewDocument();
  std::u16string text;
  for (int i = 0; i < lines; ++i) text += u"line of some text " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\n";
  f.doc->text.Assign(text);
  f.view = std::make_unique<CScribewrenView>(ViewSettings{}, f.doc.get());
  f.view->resize(800, 600);
  f.view->show();  // a window on screen repaints as the script changes it
  f.view->OnDocumentReloaded();
  return f;
}

ScriptDialogs Silent() {
  ScriptDialogs d;
  d.messageBox = [](const QString& text, const QString&, int) {
    std::fprintf(stderr, "script said: %s\n", qPrintable(text));
    return 1;
  };
  return d;
}

QString ScriptFile(const QTemporaryDir& dir, const char* source) {
  const QString path = dir.filePath(QStringLiteral("bench.js"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(source);
  return path;
}

void RunScript(benchmark::State& state, int lines, const char* source, int64_t callsPerRun) {
  QTemporaryDir dir;
  const QString path = ScriptFile(dir, source);
  for (auto _ : state) {
    state.PauseTiming();
    Fixture f = MakeDocument(lines);
    CScriptHost host;
    host.dialogs = Silent();
    state.ResumeTiming();
    if (host.RunFile(path, *f.view) != CScriptHost::Result::Finished) state.SkipWithError("the script failed");
  }
  state.SetItemsProcessed(state.iterations() * callsPerRun);
}

// The same calls through the Editor object, on this thread.
template <typename Calls>
void RunDirect(benchmark::State& state, int lines, int64_t callsPerRun, Calls calls) {
  for (auto _ : state) {
    state.PauseTiming();
    Fixture f = MakeDocument(lines);
    state.ResumeTiming();
    CEditorObject editor(*f.view, Silent());
    calls(editor);
    editor.EndRun();
  }
  state.SetItemsProcessed(state.iterations() * callsPerRun);
}

const EditorMethod& Method(const char16_t* name) { return *FindEditorMethod(name); }

void GetLineStrScript(benchmark::State& state) {
  RunScript(state, kLines,
            "var n = GetLineCount(0), total = 0;\n"
            "for (var i = 1; i <= n; ++i) total += GetLineStr(i).length;\n",
            kLines + 2);
}

void GetLineStrDirect(benchmark::State& state) {
  RunDirect(state, kLines, kLines + 2, [](CEditorObject& editor) {
    const ScriptCallResult count = editor.Call(Method(u"GetLineCount"), {ScriptValue::Number(0, QStringLiteral("0"))});
    size_t total = 0;
    for (int i = 1; i <= static_cast<int>(count.value.number); ++i)
      total += static_cast<size_t>(editor.Call(Method(u"GetLineStr"), {ScriptValue::Number(i, QString::number(i))}).value.text.size());
    benchmark::DoNotOptimize(total);
  });
}

void InsertScript(benchmark::State& state) {
  RunScript(state, 1000, "for (var i = 0; i < 10000; ++i) InsText('x');\n", kInsertions);
}

void InsertDirect(benchmark::State& state) {
  RunDirect(state, 1000, kInsertions, [](CEditorObject& editor) {
    for (int i = 0; i < kInsertions; ++i) editor.Call(Method(u"InsText"), {ScriptValue::Text(QStringLiteral("x"))});
  });
}

// The script's own loop without Editor calls, to tell the engine's share from the hand-over's.
void EmptyLoopScript(benchmark::State& state) {
  RunScript(state, 1, "var total = 0;\nfor (var i = 1; i <= 100000; ++i) total += String(i).length;\n", kLines);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::RegisterBenchmark("Macro/ours/GetLineStr100k", GetLineStrScript)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Macro/direct/GetLineStr100k", GetLineStrDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Macro/ours/InsText10k", InsertScript)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Macro/direct/InsText10k", InsertDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Macro/ScriptLoopOnly100k", EmptyLoopScript)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("direct", true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("(the ratio is the direct time over the script's: the share of a call that is not the hand-over)\n");
  reporter.PrintRatios();
  return 0;
}
