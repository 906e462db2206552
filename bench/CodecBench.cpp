// Decoding and encoding throughput of each encoding against glibc iconv doing the same
// conversion in the same run. Our decoding includes detection (nothing is forced), as when the
// editor opens a file; iconv is told the encoding. Both write a freshly allocated output each
// time, as a program converting a file must. Times are CPU times (the machine is shared).
// Input: about 30 million code units of Japanese-like text.
//
// Where the processor has AVX2, the UTF-8 codec and the unit scan also run on their portable
// paths in the same run ("portable" rows), and the ratios of the active path over them follow.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchText.h"
#include "bench/RatioReporter.h"
#include "core/CpuFeatures.h"
#include "core/TextDecoder.h"
#include "core/TextEncoder.h"
#include "core/UnitScan.h"

namespace {

struct Codec {
  const char* name;
  TextEncoding encoding;
  bool withBom;        // the file as the editor writes it (UTF-16 with its mark)
  const char* iconvFrom;  // iconv's name for reading these bytes
  const char* iconvTo;    // and for writing them
};

const Codec kCodecs[] = {
    {"cp932", Ansi, false, "CP932", "CP932"},
    {"euc", Euc, false, "EUC-JP-MS", "EUC-JP-MS"},
    {"jis", Jis, false, "ISO-2022-JP", "ISO-2022-JP"},
    {"utf8", Utf8, false, "UTF-8", "UTF-8"},
    {"utf16", Utf16Le, true, "UTF-16", "UTF-16LE"},
};

const std::u16string& Text() {
  static const std::u16string text = MakeJapaneseText(30'000'000);
  return text;
}

const std::string& Bytes(const Codec& c) {
  static std::string cache[std::size(kCodecs)];
  std::string& bytes = cache[&c - kCodecs];
  if (bytes.empty()) {
    bytes = EncodeText(Text(), c.encoding, c.withBom);
    CTextDecoder check(kLanguageJapanese);
    check.Decode(bytes);
    if (check.text() != Text() || check.encoding() != c.encoding) {
      std::fprintf(stderr, "%s: the text does not survive encoding and decoding\n", c.name);
      std::abort();
    }
  }
  return bytes;
}

// Converts in with an open iconv handle into a new buffer of the given capacity; returns the
// output size.
size_t IconvConvert(iconv_t cd, const std::string& in, size_t capacity) {
  std::unique_ptr<char[]> out(new char[capacity]);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(in.data());
  size_t il = in.size();
  char* op = out.get();
  size_t ol = capacity;
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
    std::perror("iconv");
    std::abort();
  }
  iconv(cd, nullptr, nullptr, &op, &ol);
  benchmark::DoNotOptimize(out.get());
  return capacity - ol;
}

void DecodeOurs(benchmark::State& state, const Codec* c) {
  const std::string& bytes = Bytes(*c);
  for (auto _ : state) {
    CTextDecoder decoder(kLanguageJapanese);
    decoder.Decode(bytes);
    benchmark::DoNotOptimize(decoder.text().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void DecodeIconv(benchmark::State& state, const Codec* c) {
  const std::string& bytes = Bytes(*c);
  iconv_t cd = iconv_open("UTF-16LE", c->iconvFrom);
  for (auto _ : state) benchmark::DoNotOptimize(IconvConvert(cd, bytes, bytes.size() * 2 + 64));
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void EncodeOurs(benchmark::State& state, const Codec* c) {
  size_t size = 0;
  for (auto _ : state) {
    std::string bytes = EncodeText(Text(), c->encoding, false);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void EncodeIconv(benchmark::State& state, const Codec* c) {
  std::string in(reinterpret_cast<const char*>(Text().data()), Text().size() * 2);
  iconv_t cd = iconv_open(c->iconvTo, "UTF-16LE");
  size_t size = 0;
  for (auto _ : state) benchmark::DoNotOptimize(size = IconvConvert(cd, in, Text().size() * 4 + 64));
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// Runs fn on the portable paths, then goes back to the path chosen at start.
template <typename Fn>
void OnPortablePaths(benchmark::State& state, const Codec* c, Fn fn) {
  const SimdPath saved = ActiveSimdPath();
  SetSimdPath(SimdPath::Portable);
  fn(state, c);
  SetSimdPath(saved);
}

// The search for NUL that follows every decoding: a whole-text scan that finds nothing.
void ScanNul(benchmark::State& state, const Codec*) {
  const std::u16string& text = Text();
  for (auto _ : state) benchmark::DoNotOptimize(FindUnit(text.data(), 0, text.size(), u'\0'));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}

void Register() {
  for (const Codec& c : kCodecs) {
    using Fn = void (*)(benchmark::State&, const Codec*);
    const std::pair<const char*, Fn> kinds[] = {{"decode/ours/", DecodeOurs}, {"decode/iconv/", DecodeIconv},
                                                {"encode/ours/", EncodeOurs}, {"encode/iconv/", EncodeIconv}};
    for (auto [name, fn] : kinds) {
      benchmark::RegisterBenchmark((std::string(name) + c.name).c_str(), fn, &c)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(1.0);
    }
  }
  if (ActiveSimdPath() == SimdPath::Portable) return;
  const Codec* utf8 = &kCodecs[0];
  while (utf8->encoding != Utf8) ++utf8;
  using Fn = void (*)(benchmark::State&, const Codec*);
  struct PathRun {
    const char* kind;
    const char* item;
    Fn fn;
    bool oursRegistered;  // by the loop above
  } const runs[] = {{"decode", "utf8", DecodeOurs, true}, {"encode", "utf8", EncodeOurs, true},
                    {"scan", "nul", ScanNul, false}};
  for (const PathRun& r : runs) {
    if (!r.oursRegistered)
      benchmark::RegisterBenchmark((std::string(r.kind) + "/ours/" + r.item).c_str(), r.fn, utf8)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(1.0);
    const Fn fn = r.fn;
    benchmark::RegisterBenchmark((std::string(r.kind) + "/portable/" + r.item).c_str(),
                                 [fn](benchmark::State& state, const Codec* c) { OnPortablePaths(state, c, fn); }, utf8)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Register();
  RatioReporter reporter("iconv");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  if (ActiveSimdPath() != SimdPath::Portable) reporter.PrintRatios("portable");
  benchmark::Shutdown();
  return 0;
}
