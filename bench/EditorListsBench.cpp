// bench_editor_lists: the editor's own path of a list command and of find-next, without a
// window, against qmorph doing the same job on the same text as a process of its own (wall
// times, best of a few runs; the machine is shared).
//
//   editor_lists/.../plain_53k_20MB  OpenCC's simplified-to-traditional tables (about 53,000
//                                    pairs) as plain list 1 on 20 MB of simplified Chinese
//   editor_lists/.../regex_20_20MB   the 20 rules of lists/rules.tsv as regular-expression list
//                                    1 on 20 MB of English-like text that they rewrite often
//   find_next/.../plain_100MB        the one occurrence of a text at the end of 100 MB of
//                                    Japanese text, and the same as a pattern
//
// Ours is what Alt+1 or Ctrl+1 does after the key: the scope taken from the document, the list
// file checked, the list applied, the result put back as a whole-text undo step with the
// layout measured again. qmorph reads the file, applies the list and writes the result.
// Find-next is the search from the caret at the top of an open document; qmorph find reads
// and decodes the file first. The ratio is qmorph's time over ours (above 1: the editor is
// faster); the editor may cost at most 1.2x the command line on the lists, a ratio of 0.83.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchText.h"
#include "bench/RatioReporter.h"
#include "core/AtomicFile.h"
#include "core/ScribewrenDoc.h"
#include "core/TextEncoder.h"
#include "regex/RegEngine.h"
#include "replace/RegexpManager.h"
#include "settings/QuillmorphSettings.h"
#include "view/ColorStringSource.h"
#include "view/EditModel.h"
#include "view/LayoutModel.h"
#include "view/ReplaceScope.h"
#include "view/TextFinder.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Work() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("qm_bench_editor_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The Chinese list and text, made by the plain-list benchmark's own script.
bool MakePlainFiles() {
  static const bool ok = [] {
    const fs::path w = Work();
    return Run("opencc_dict -i /usr/share/opencc/STPhrases.ocd2 -o " + Quoted(w / "phrases.txt") + " -f ocd2 -t text") &&
           Run("opencc_dict -i /usr/share/opencc/STCharacters.ocd2 -o " + Quoted(w / "chars.txt") + " -f ocd2 -t text") &&
           Run("python3 " + Quoted(fs::path(QM_BENCH_DIR) / "lists/make_chinese_corpus.py") + " " + Quoted(w / "phrases.txt") +
               " " + Quoted(w / "chars.txt") + " " + Quoted(w / "st.list") + " " + Quoted(w / "plain.txt") + " 20");
  }();
  return ok;
}

// The 20 rules (every field quoted) and one 20 MB file of the batch benchmark's text.
bool MakeRegexFiles() {
  static const bool ok = [] {
    const fs::path w = Work();
    const fs::path here = QM_BENCH_DIR;
    return Run("awk -F'\\t' '{ printf \"\\\"%s\\\" \\\"%s\\\"\\n\", $1, $2 }' " + Quoted(here / "lists/rules.tsv") + " > " +
               Quoted(w / "rules.qm")) &&
           Run("python3 " + Quoted(here / "lists/make_tree.py") + " " + Quoted(w / "tree") + " 1 20480") &&
           Run("mv " + Quoted(w / "tree/d00/f00000.txt") + " " + Quoted(w / "regex.txt"));
  }();
  return ok;
}

// An open document as a view holds it: the store, its layout and the editing model.
struct OpenDocument {
  CScribewrenDoc doc;
  CLayoutModel layout;
  ColorStringSource source{doc.text};
  CEditModel edit{layout, source};
  RegexpManager lists;

  OpenDocument(const fs::path& file, ListKind kind, const fs::path& list) {
    if (!doc.OnOpenDocument(file)) std::abort();
    edit.SetDocument(&doc);
    layout.MeasureClient(1600, 1000);
    layout.OnTextReplaced(source);
    QuillmorphSettings s = DefaultSettings();
    const std::u16string path = list.u16string();
    if (kind == ListKind::Plain)
      s.plainLists[0].Set(1, kind, path, u"");
    else
      s.regexLists[0].Set(1, kind, path, u"");
    lists.SetLists(s.plainLists, s.regexLists);
  }

  // The list command after its key: 1 plain, 2 regular expression.
  void ApplyList(int kind) {
    lists.ResetLoaded();
    const ReplaceScope scope = TakeReplaceScope(edit);
    std::optional<std::u16string> out = lists.ApplyList(kind, 0, scope.texts.front());
    if (!out || !PutBackReplaceScope(edit, scope, {std::move(*out)})) std::abort();
  }
};

void EditorList(benchmark::State& state, int kind) {
  if (!(kind == 1 ? MakePlainFiles() : MakeRegexFiles())) return state.SkipWithError("making the test files failed");
  const fs::path text = Work() / (kind == 1 ? "plain.txt" : "regex.txt");
  OpenDocument open(text, kind == 1 ? ListKind::Plain : ListKind::Regex, Work() / (kind == 1 ? "st.list" : "rules.qm"));
  for (auto _ : state) {
    open.ApplyList(kind);
    state.PauseTiming();
    open.edit.Undo();  // the next run starts from the same text
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(text)));
}

void QmorphList(benchmark::State& state, int kind) {
  if (!(kind == 1 ? MakePlainFiles() : MakeRegexFiles())) return state.SkipWithError("making the test files failed");
  const fs::path text = Work() / (kind == 1 ? "plain.txt" : "regex.txt");
  const std::string command = Quoted(QM_QMORPH) + " apply " + (kind == 1 ? "--list-file " : "--regex-list-file ") +
                              Quoted(Work() / (kind == 1 ? "st.list" : "rules.qm")) + " < " + Quoted(text) + " > " +
                              Quoted(Work() / "out.txt");
  for (auto _ : state)
    if (!Run(command)) return state.SkipWithError("qmorph apply failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(text)));
}

constexpr char16_t kNeedle[] = u"QMNEEDLE4711";
constexpr char kPattern[] = "QMNEEDLE[0-9]+";

// 100 MB of Japanese text in UTF-8 with the one occurrence at its very end.
const fs::path& FindFile() {
  static const fs::path path = [] {
    const fs::path p = Work() / "find.txt";
    const std::u16string sample = MakeJapaneseText(100'000, 3);
    const double perUnit = static_cast<double>(EncodeText(sample, Utf8, false).size()) / static_cast<double>(sample.size());
    std::u16string text = MakeJapaneseText(static_cast<size_t>(100'000'000 / perUnit), 3);
    text += kNeedle;
    if (!WriteFileAtomically(p, EncodeText(text, Utf8, false))) std::abort();
    return p;
  }();
  return path;
}

void EditorFind(benchmark::State& state, bool regex) {
  CScribewrenDoc doc;
  if (!doc.OnOpenDocument(FindFile())) return state.SkipWithError("opening failed");
  const std::u16string& text = doc.text.Text();
  CRegEngine engine;
  const std::u16string pattern(kPattern, kPattern + sizeof kPattern - 1);
  for (auto _ : state) {
    std::optional<TextHit> hit;
    int stopped = 0;
    if (regex) {
      engine.Compile(pattern);
      hit = FindPattern(engine, text.c_str(), static_cast<int32_t>(text.size()), 0, 0, false, &stopped);
    } else {
      hit = FindPlainText(text, kNeedle, 0, 0, false);
    }
    if (!hit || hit->wrapped || static_cast<size_t>(hit->end) != text.size())
      return state.SkipWithError("the occurrence at the end was not found");
  }
  state.counters["units"] = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(FindFile())));
}

void QmorphFind(benchmark::State& state, bool regex) {
  const std::string needle(std::begin(kNeedle), std::end(kNeedle) - 1);
  const std::string command = Quoted(QM_QMORPH) + " find " + (regex ? std::string("-e '") + kPattern + "'" : "--plain " + needle) +
                              " " + Quoted(FindFile()) + " > /dev/null";
  for (auto _ : state)
    if (!Run(command)) return state.SkipWithError("qmorph find failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(FindFile())));
}

}  // namespace

BENCHMARK_CAPTURE(EditorList, plain, 1)->Name("editor_lists/ours/plain_53k_20MB")->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QmorphList, plain, 1)->Name("editor_lists/qmorph/plain_53k_20MB")->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorList, regex, 2)->Name("editor_lists/ours/regex_20_20MB")->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QmorphList, regex, 2)->Name("editor_lists/qmorph/regex_20_20MB")->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorFind, plain, false)->Name("find_next/ours/plain_100MB")->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QmorphFind, plain, false)->Name("find_next/qmorph/plain_100MB")->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorFind, regex, true)->Name("find_next/ours/regex_100MB")->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QmorphFind, regex, true)->Name("find_next/qmorph/regex_100MB")->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("qmorph", true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(Work(), ignored);
  return 0;
}
