// bench_lists: one plain-list application in process, ours (the key tries, with the UTF-8
// decoding and encoding around it) against OpenCC's converter, on OpenCC's own
// simplified-to-traditional tables turned into a two-column list and a simplified-Chinese text
// made from their keys. The whole-process comparisons (with perl, and the batch run against sed
// and perl) are the scripts beside this file.

#include <benchmark/benchmark.h>
#include <opencc/opencc.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "core/Utf.h"
#include "replace/ListFileParser.h"
#include "replace/PlainList.h"

namespace {

// The pairs of one OpenCC table, dumped as text by opencc_dict: key TAB candidates.
ListPairs ReadOpenccTable(const char* name) {
  std::string command = std::string("opencc_dict -i /usr/share/opencc/") + name +
                        ".ocd2 -o /dev/stdout -f ocd2 -t text 2>/dev/null";
  ListPairs pairs;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return pairs;
  std::string text;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, n);
  // The list-file reader takes the first candidate: the second field ends at a space.
  return ParseListText(Utf8ToUtf16(text));
}

struct Fixture {
  CPlainList list;
  std::vector<std::u16string> keys;
  bool ok = false;
};

const Fixture& Data() {
  static const Fixture data = [] {
    Fixture f;
    ListPairs pairs = ReadOpenccTable("STCharacters");
    ListPairs phrases = ReadOpenccTable("STPhrases");
    pairs.insert(pairs.end(), phrases.begin(), phrases.end());
    for (const auto& p : pairs) f.keys.push_back(p.first);
    f.ok = pairs.size() > 10000;
    f.list.Assign(std::move(pairs));
    return f;
  }();
  return data;
}

// About `bytes` of UTF-8: dictionary keys mixed with common characters and punctuation.
std::string MakeText(size_t bytes) {
  static const std::u16string plain = u"的一是在不了有和人这中大为上个我以要他时来用们生到作地于出就分对成会可";
  std::mt19937 rng(20261216);
  const Fixture& d = Data();
  std::u16string text;
  while (text.size() * 3 < bytes) {
    unsigned r = rng() % 20;
    if (r < 9 && !d.keys.empty()) text += d.keys[rng() % d.keys.size()];
    else if (r < 18) text += plain[rng() % plain.size()];
    else text += r == 18 ? u"，" : u"。\n";
  }
  return Utf16ToUtf8(text);
}

// Ours: decode, apply the list, encode; what qmorph does per text, without the file.
void BM_PlainList_Ours(benchmark::State& state) {
  if (!Data().ok) return state.SkipWithError("OpenCC tables not found (package opencc)");
  const std::string text = MakeText(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::string out = Utf16ToUtf8(Data().list.Apply(Utf8ToUtf16(text), CPlainList::AToB));
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// OpenCC: its simplified-to-traditional conversion of the same text.
void BM_PlainList_Opencc(benchmark::State& state) {
  static std::unique_ptr<opencc::SimpleConverter> converter;
  try {
    if (!converter) converter = std::make_unique<opencc::SimpleConverter>("s2t.json");
  } catch (...) {
    return state.SkipWithError("OpenCC configuration s2t.json not found");
  }
  const std::string text = MakeText(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::string out = converter->Convert(text);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_PlainList_Ours)->Name("plain_list/ours/s2t")->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainList_Opencc)->Name("plain_list/opencc/s2t")->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("opencc");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
