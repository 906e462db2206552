// Opening a 100 MB UTF-8 file into a document (read, detect, decode, assign, line index)
// against glibc iconv's plain UTF-8 decoding of the same bytes already in memory into a fresh
// buffer (CPU times: the machine is shared); the peak
// memory of opening, measured in a fresh process; and the time of one character inserted at
// the start, middle and end of that document, line index update included.

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchText.h"
#include "bench/RatioReporter.h"
#include "core/AtomicFile.h"
#include "core/ScribewrenDoc.h"
#include "core/TextEncoder.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileBytes = 100'000'000;

fs::path& FilePath() {
  static fs::path path = fs::temp_directory_path() / ("qm_bench_doc_" + std::to_string(::getpid()) + ".txt");
  return path;
}

const std::string& FileBytes() {
  static const std::string bytes = [] {
    // Size the text from a sample's UTF-8 bytes per code unit, so the file comes out at 100 MB.
    const std::u16string sample = MakeJapaneseText(1'000'000, 2);
    const double perUnit = static_cast<double>(EncodeText(sample, Utf8, false).size()) / static_cast<double>(sample.size());
    std::u16string text = MakeJapaneseText(static_cast<size_t>(static_cast<double>(kFileBytes) / perUnit));
    std::string b = EncodeText(text, Utf8, false);
    if (!WriteFileAtomically(FilePath(), b)) std::abort();
    return b;
  }();
  return bytes;
}

void OpenOurs(benchmark::State& state) {
  const size_t size = FileBytes().size();
  for (auto _ : state) {
    auto doc = std::make_unique<CScribewrenDoc>();
    if (!doc->OnOpenDocument(FilePath())) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(doc->text.Text().data());
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void OpenIconv(benchmark::State& state) {
  const std::string& bytes = FileBytes();
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  for (auto _ : state) {
    std::unique_ptr<char[]> out(new char[bytes.size() * 2 + 64]);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* ip = const_cast<char*>(bytes.data());
    size_t il = bytes.size();
    char* op = out.get();
    size_t ol = bytes.size() * 2 + 64;
    benchmark::DoNotOptimize(iconv(cd, &ip, &il, &op, &ol));
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

CScribewrenDoc& OpenedDocument() {
  static CScribewrenDoc* doc = [] {
    FileBytes();
    auto* d = new CScribewrenDoc();
    if (!d->OnOpenDocument(FilePath())) std::abort();
    return d;
  }();
  return *doc;
}

// where: 0 start, 1 middle, 2 end.
void InsertOne(benchmark::State& state) {
  CScribewrenDoc& doc = OpenedDocument();
  const int32_t length = doc.text.GetLength();
  const int32_t pos = state.range(0) == 0 ? 0 : state.range(0) == 1 ? length / 2 : length;
  for (auto _ : state) {
    doc.text.InsertChar(pos, u'x');
    state.PauseTiming();
    doc.text.Erase(pos, 1);
    state.ResumeTiming();
  }
  state.counters["lines"] = doc.text.LineCount();
}

long PeakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// In a fresh process: open the file and print the code units and the peak memory before and
// after.
int MeasureOpen(const char* path) {
  long before = PeakKb();
  CScribewrenDoc doc;
  if (!doc.OnOpenDocument(path)) return 1;
  long after = PeakKb();
  std::printf("%d %ld %ld\n", doc.text.GetLength(), before, after);
  return 0;
}

void ReportPeakMemory() {
  FileBytes();
  std::string cmd = "'/proc/" + std::to_string(::getpid()) + "/exe' --measure-open '" + FilePath().string() + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  long units = 0, before = 0, after = 0;
  if (!p || std::fscanf(p, "%ld %ld %ld", &units, &before, &after) != 3) {
    std::printf("peak memory: measurement failed\n");
    if (p) ::pclose(p);
    return;
  }
  ::pclose(p);
  double grown = static_cast<double>(after - before) * 1024.0;
  double fileBytes = static_cast<double>(FileBytes().size());
  std::printf(
      "\nOpening %.0f MB of UTF-8 (%ld code units): peak memory grew by %.0f MB, %.2f bytes per "
      "code unit beyond the file's own bytes\n",
      fileBytes / 1e6, units, grown / 1e6, (grown - fileBytes) / static_cast<double>(units));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--measure-open") == 0) return MeasureOpen(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("open/ours/utf8", OpenOurs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
  benchmark::RegisterBenchmark("open/iconv/utf8", OpenIconv)->Unit(benchmark::kMillisecond)->MinTime(2.0);
  benchmark::RegisterBenchmark("insert_one_char", InsertOne)
      ->ArgName("at_start0_middle1_end2")
      ->DenseRange(0, 2)
      ->Unit(benchmark::kMicrosecond);
  RatioReporter reporter("iconv");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  ReportPeakMemory();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove(FilePath(), ec);
  return 0;
}
