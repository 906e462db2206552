// qmorph find: grep for the editor's pattern language, over files, folders and trees. Prints
// every match with its place (file, line, column in characters), or its JSON object, or per
// file a count or the name alone.
//
// The files come from the same collection apply uses (FileCollection.h). With -j N, N workers
// take the files in list order, each with its own compiled queries (an engine is never
// shared); OrderedOutput prints in list order whatever order they finish in. The time limit
// is per file, as in apply: a Watchdog raises the cancellation flag of the worker whose file
// runs past it.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include "batch/BatchRun.h"
#include "cli/CommandLine.h"
#include "cli/EncodingNames.h"
#include "cli/FileCollection.h"
#include "cli/FindOptions.h"
#include "cli/FindPrinter.h"
#include "cli/FindQueries.h"
#include "cli/OrderedOutput.h"
#include "cli/TextPlacer.h"
#include "cli/Watchdog.h"
#include "core/TextDecoder.h"
#include "core/TextEncoder.h"
#include "core/Utf.h"
#include "regex/RegError.h"

namespace {

constexpr int kFound = 0;
constexpr int kNotFound = 1;
constexpr int kTrouble = 2;

// What is buffered for one file before it is handed to the output.
constexpr std::size_t kFlushSize = 1 << 16;

bool UseColor(FindOptions::Color color) {
  if (color != FindOptions::ColorAuto) return color == FindOptions::ColorAlways;
  const char* term = std::getenv("TERM");
  const char* noColor = std::getenv("NO_COLOR");
  return ::isatty(STDOUT_FILENO) && !(term && std::strcmp(term, "dumb") == 0) &&
         !(noColor && *noColor);
}

// True when `bytes` are UTF-8 as the standard defines it: no overlong form, no surrogate,
// nothing past U+10FFFF, no sequence cut short. Such bytes decode and encode back unchanged.
bool IsWellFormedUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    if (i + 8 <= n) {  // eight ASCII bytes at once
      std::uint64_t eight;
      std::memcpy(&eight, p + i, sizeof eight);
      if ((eight & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    char32_t code, lowest;
    if ((c & 0xE0) == 0xC0) length = 2, code = c & 0x1F, lowest = 0x80;
    else if ((c & 0xF0) == 0xE0) length = 3, code = c & 0x0F, lowest = 0x800;
    else if ((c & 0xF8) == 0xF0) length = 4, code = c & 0x07, lowest = 0x10000;
    else return false;
    if (n - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i + k] & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// The bytes of a file read back from its text: false for text the editor would not rewrite
// either. ASCII in an ASCII-compatible encoding and well-formed UTF-8 always come back, and
// they are most of a tree; anything else is encoded again and compared.
bool ComesBack(const std::string& bytes, const std::u16string& text, TextEncoding encoding) {
  if ((encoding == Ansi || encoding == Utf8) &&
      std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return true;
  if (encoding == Utf8 && IsWellFormedUtf8(bytes)) return true;
  if (encoding == Utf8Bom && bytes.starts_with("\xEF\xBB\xBF") && IsWellFormedUtf8(std::string_view(bytes).substr(3)))
    return true;
  bool lossy = false;
  return EncodeText(text, encoding, true, &lossy) == bytes && !lossy;
}

// The start of the line holding offset `at`, and the end (its LF, or the text's end).
std::size_t LineStartAt(const std::u16string& text, std::size_t at) {
  if (at == 0) return 0;
  const std::size_t lf = text.rfind(u'\n', at - 1);
  return lf == std::u16string::npos ? 0 : lf + 1;
}
std::size_t LineEndAt(const std::u16string& text, std::size_t at) {
  const std::size_t lf = text.find(u'\n', at);
  return lf == std::u16string::npos ? text.size() : lf;
}

// The lines of consecutive matches, printed together once the next match is past them.
struct LineBlock {
  std::size_t start = 0, end = 0;  // from a line start to a line end
  std::size_t firstLine = 0;
  std::vector<FindSpan> spans;
};

struct FileResult {
  bool matched = false;
  bool trouble = false;
};

// One worker: searches the files it is given with its own queries.
class FileSearcher {
public:
  FileSearcher(const FindOptions& o, FindQueries& queries, OrderedOutput& output, Watchdog& watchdog,
               std::size_t worker, bool color, const std::atomic<bool>& stopping)
      : o_(o), queries_(queries), output_(output), watchdog_(watchdog), worker_(worker),
        color_(color), stopping_(stopping) {}

  FileResult Search(std::size_t index, const CollectedFile& file) {
    index_ = index;
    FileResult result;
    std::string name = file.path == "-" ? "(standard input)" : file.path.string();
    if (o_.workingFolder && name.starts_with("./")) name.erase(0, 2);
    if (!file.problem.empty()) {
      Message(name + ": " + (file.error != 0 ? std::strerror(file.error) : file.problem), true);
      result.trouble = true;
      return result;
    }
    std::string bytes;
    if (int err = ReadInput(file.path.string(), bytes); err != 0) {
      Message(name + ": " + std::strerror(err), true);
      result.trouble = true;
      return result;
    }
    CTextDecoder decoder;
    decoder.Decode(bytes);
    if (file.inFolder) {
      // What a rewrite would leave alone, a search of the tree leaves too: binary files and
      // text whose bytes do not come back would only give matches in garbled text.
      if (decoder.containsNul()) {
        Message("skipped " + name + ": " + SkipReasonText(SkipReason::ContainsNul), true);
        return result;
      }
      // Fewer than 2 bytes are read through the ANSI code page.
      const TextEncoding read = decoder.encoding() == Auto ? Ansi : decoder.encoding();
      if (!ComesBack(bytes, decoder.text(), read)) {
        Message("skipped " + name + ": " + SkipReasonText(SkipReason::NotRoundTrip) + " (" +
                    Utf16ToUtf8(EncodingStatusText(read)) + ")",
                true);
        return result;
      }
    }
    std::string().swap(bytes);  // only the decoded text is needed from here on
    return SearchText(name, decoder.text());
  }

private:
  FileResult SearchText(const std::string& name, const std::u16string& text) {
    FileResult result;
    FindPrinter printer(name, color_);
    TextPlacer placer(text);
    std::size_t count = 0;
    LineBlock block;
    auto flushLines = [&] {
      if (block.spans.empty()) return;
      printer.Lines(text, block.firstLine, block.start, block.end, block.spans);
      block.spans.clear();
    };
    auto visit = [&](const FindHit& hit) {
      result.matched = true;
      ++count;
      switch (o_.output) {
        case FindOptions::Quiet:
        case FindOptions::FilesWithMatches:
          return false;  // one match tells all
        case FindOptions::Count:
          return true;
        case FindOptions::Matches:
        case FindOptions::Json:
          if (o_.lines) {
            // Matches on the lines already gathered join them; a match past them prints them.
            if (!block.spans.empty() && hit.match.start > block.end) flushLines();
            if (block.spans.empty()) {
              block.start = LineStartAt(text, hit.match.start);
              block.end = block.start;
              placer.MoveTo(block.start);
              block.firstLine = placer.Line();
            }
            const std::size_t last = hit.match.end > hit.match.start ? hit.match.end - 1 : hit.match.start;
            block.end = std::max(block.end, LineEndAt(text, last));
            block.spans.push_back(hit.match);
          } else {
            placer.MoveTo(hit.match.start);
            if (o_.output == FindOptions::Json) printer.Json(text, hit, placer.Line(), placer.Column());
            else printer.Match(text, hit, placer.Line(), placer.Column());
          }
          if (printer.Buffer().size() >= kFlushSize) output_.Write(index_, OrderedOutput::Out, printer.Buffer());
          return !stopping_.load(std::memory_order_relaxed);
      }
      return true;
    };
    watchdog_.Start(worker_);
    const std::optional<FindQueries::Stop> stop = queries_.Search(text, visit);
    watchdog_.Stop(worker_);
    flushLines();
    if (stop && !stopping_.load()) {
      output_.Write(index_, OrderedOutput::Out, printer.Buffer());
      const std::string why = stop->code == qmregex::kRegInterrupted
                                  ? std::string("the time limit was reached")
                                  : Utf16ToUtf8(qmregex::RegErrorMessage(stop->code));
      Message(name + ": the search for '" + queries_.Source(stop->query) + "' stopped: " + why, false);
      result.trouble = true;
      return result;
    }
    if (o_.output == FindOptions::Count) printer.Count(count);
    if (o_.output == FindOptions::FilesWithMatches && result.matched) printer.Name();
    output_.Write(index_, OrderedOutput::Out, printer.Buffer());
    return result;
  }

  // A line on standard error in the file's place; `aboutFile` lines are those --no-messages
  // keeps back (the file could not be read or was skipped).
  void Message(const std::string& text, bool aboutFile) {
    if (aboutFile && o_.noMessages) return;
    std::string line = "qmorph find: " + text + "\n";
    output_.Write(index_, OrderedOutput::Err, line);
  }

  const FindOptions& o_;
  FindQueries& queries_;
  OrderedOutput& output_;
  Watchdog& watchdog_;
  std::size_t worker_;
  bool color_;
  const std::atomic<bool>& stopping_;
  std::size_t index_ = 0;
};

}  // namespace

int RunFindCommand(const std::vector<std::string>& args) {
  std::string error;
  std::optional<FindOptions> parsed = ParseFindOptions(args, error);
  if (!parsed) return UsageError("find", error);
  const FindOptions& o = *parsed;
  if (o.help) {
    PrintFindHelp();
    return kFound;
  }
  const std::vector<CollectedFile> files = CollectFiles(o.paths, {o.mask, o.recurse, true});
  const std::size_t n = files.size();
  const std::size_t workers = std::clamp<std::size_t>(static_cast<std::size_t>(o.jobs), 1, std::max<std::size_t>(n, 1));

  Watchdog watchdog(workers, o.timeoutSeconds);
  // Compiled here, one set per worker, before any worker starts: the pattern check reports
  // through the process's message sink, which is no place for threads to meet.
  std::vector<std::unique_ptr<FindQueries>> queries;
  for (std::size_t w = 0; w < workers; ++w) {
    queries.push_back(std::make_unique<FindQueries>());
    if (!queries.back()->Compile(o.queries, &watchdog.Flag(w), error)) {
      std::fprintf(stderr, "qmorph find: %s\n", error.c_str());
      return kTrouble;
    }
  }
  SetForcedOpenEncoding(o.encoding);

  // Workers stay within a window of the file being printed, so a slow file holds back a
  // bounded amount of later output.
  OrderedOutput output(n, 16 * workers);
  const bool color = o.output != FindOptions::Json && UseColor(o.color);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopping{false}, any{false}, trouble{false};
  auto stopAll = [&] {
    stopping = true;
    output.Stop();
    watchdog.CancelAll();
  };
  auto work = [&](std::size_t w) {
    FileSearcher searcher(o, *queries[w], output, watchdog, w, color, stopping);
    for (std::size_t i; !stopping && (i = next++) < n;) {
      if (!output.WaitForTurn(i)) break;
      const FileResult r = searcher.Search(i, files[i]);
      output.Done(i);
      if (r.matched) any = true;
      if (r.trouble) trouble = true;
      // grep -q stops at the first match; a reader that went away stops everything.
      if ((r.matched && o.output == FindOptions::Quiet) || output.Failure() != 0) stopAll();
    }
  };
  if (workers == 1) {
    work(0);
  } else {
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < workers; ++w) threads.emplace_back(work, w);
    for (std::thread& t : threads) t.join();
  }
  int failure = output.Failure();
  if (failure == 0 && std::fflush(stdout) != 0) failure = errno ? errno : EIO;
  if (failure != 0) {
    std::fprintf(stderr, "qmorph find: writing the output: %s\n", std::strerror(failure));
    return kTrouble;
  }
  if (any && o.output == FindOptions::Quiet) return kFound;
  return trouble ? kTrouble : any ? kFound : kNotFound;
}
