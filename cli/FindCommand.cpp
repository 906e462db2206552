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
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/BatchRun.h"
#include "cli/CommandLine.h"
#include "cli/EncodingNames.h"
#include "cli/FileCollection.h"
#include "cli/FindOptions.h"
#include "cli/FindPrinter.h"
#include "cli/FindQueries.h"
#include "cli/LineWindows.h"
#include "cli/LiteralByteSearch.h"
#include "cli/LiteralLines.h"
#include "cli/OrderedOutput.h"
#include "cli/TextPlacer.h"
#include "cli/Watchdog.h"
#include "core/BlockTextReader.h"
#include "core/TextDecoder.h"
#include "core/TextRoundTrip.h"
#include "core/TextEncoder.h"
#include "core/Utf.h"
#include "regex/RegError.h"

namespace {

constexpr int kFound = 0;
constexpr int kNotFound = 1;
constexpr int kTrouble = 2;

// What is buffered for one file before it is handed to the output.
constexpr std::size_t kFlushSize = 1 << 16;
// What a file searched a window at a time may hold back before it is searched the usual way.
constexpr std::size_t kHeldOutput = std::size_t{64} << 20;
// The bytes read at a time for the windows, and the units a window holds before it is cut: small
// enough to stay in the cache. Fresh memory costs more than the search itself, and these few
// buffers are all the memory such a search takes.
constexpr std::size_t kWindowBlock = std::size_t{64} << 10;

bool UseColor(FindOptions::Color color) {
  if (color != FindOptions::ColorAuto) return color == FindOptions::ColorAlways;
  const char* term = std::getenv("TERM");
  const char* noColor = std::getenv("NO_COLOR");
  return ::isatty(STDOUT_FILENO) && !(term && std::strcmp(term, "dumb") == 0) &&
         !(noColor && *noColor);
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
        color_(color), stopping_(stopping), literal_(ByteSearchable(o, queries)),
        lineLocal_(queries.LineLocal()), required_(RequiredLines(queries, lineLocal_)) {}

  FileResult Search(std::size_t index, const CollectedFile& file) {
    index_ = index;
    std::string name = file.path == "-" ? "(standard input)" : file.path.string();
    if (o_.workingFolder && name.starts_with("./")) name.erase(0, 2);
    try {
      return Search(name, file);
    } catch (const std::bad_alloc&) {
      // Its bytes and text did not fit; the other files are still searched.
      Message(name + ": too big to search in memory", true);
      FileResult result;
      result.trouble = true;
      return result;
    }
  }

private:
  FileResult Search(const std::string& name, const CollectedFile& file) {
    FileResult result;
    if (!file.problem.empty()) {
      Message(name + ": " + (file.error != 0 ? std::strerror(file.error) : file.problem), true);
      result.trouble = true;
      return result;
    }
    if (!literal_.empty() && file.path != "-" && GetForcedOpenEncoding() == Auto)
      if (std::optional<FileResult> r = SearchFileBytes(name, file.path)) return *r;
    // An output too big to hold back in the lines is as big in the windows.
    bool holdOutput = true;
    if (required_ && file.path != "-" && GetForcedOpenEncoding() == Auto)
      if (std::optional<FileResult> r = SearchLinesWithLiteral(name, file.path, holdOutput)) return *r;
    if (file.path != "-")
      if (std::optional<FileResult> r = SearchReadInBlocks(name, file, holdOutput)) return *r;
    std::string bytes;
    if (int err = ReadInput(file.path.string(), bytes); err != 0) {
      Message(name + ": " + std::strerror(err), true);
      result.trouble = true;
      return result;
    }
    if (!literal_.empty() && GetForcedOpenEncoding() == Auto && LiteralByteSearch::Applies(bytes))
      return SearchBytes(name, bytes);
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
      if (!BytesComeBack(bytes, decoder.text(), read)) {
        Message("skipped " + name + ": " + SkipReasonText(SkipReason::NotRoundTrip) + " (" +
                    Utf16ToUtf8(EncodingStatusText(read)) + ")",
                true);
        return result;
      }
    }
    std::string().swap(bytes);  // only the decoded text is needed from here on
    return SearchText(name, decoder.text());
  }

  // Whether the queries can be searched for in a file's bytes: one literal, and output that
  // needs no offsets into the decoded text.
  static std::u16string ByteSearchable(const FindOptions& o, const FindQueries& queries) {
    if (o.lines || o.output == FindOptions::Json) return {};
    return std::u16string(queries.SoleLiteral());
  }

  // The lines that hold a literal every match holds, for queries whose matches hold no line
  // feed: a file may then be searched in those lines alone (LiteralLines.h).
  static std::optional<LiteralLines> RequiredLines(const FindQueries& queries, bool lineLocal) {
    const std::u16string_view literal = queries.RequiredLiteral();
    if (!lineLocal || !LiteralLines::Usable(literal)) return std::nullopt;
    return LiteralLines(literal);
  }

  // SearchText for a regular file of UTF-8 or ASCII text, searched in the lines that hold the
  // required literal: the rest is counted but never decoded. As for the windows, the output
  // waits for the file's end, which alone tells whether the file is such text; nothing when it
  // is not, or the output grew too big to wait (the usual way then reads it again).
  std::optional<FileResult> SearchLinesWithLiteral(const std::string& name, const std::filesystem::path& path,
                                                   bool& holdOutput) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return std::nullopt;
    }
    TextPass pass(name, color_);
    pass.hold = true;
    std::u16string text;
    const LiteralLines::Visit visit = [&](std::string_view lines, std::size_t line, std::size_t offset) {
      if (pass.searching) {
        text.clear();
        DecodeIfUtf8(lines, text, nullptr);
        pass.line = line;
        pass.printer.SetOffset(offset);
        SearchPart(pass, text, false);
      }
      return pass.printer.Buffer().size() <= kHeldOutput && !stopping_.load(std::memory_order_relaxed);
    };
    watchdog_.Start(worker_);
    const LiteralLines::Outcome outcome = required_->Scan(fd, visit);
    watchdog_.Stop(worker_);
    ::close(fd);
    if (outcome.stopped && stopping_.load()) return FileResult{};
    if (outcome.stopped) holdOutput = false;
    if (!outcome.applies) return std::nullopt;
    return Finish(pass, name);
  }

  // SearchText for a UTF-8 or ASCII file read a block at a time (BlockTextReader.h), in windows
  // of lines where they apply and inWindows allows; nothing when the file is other text or
  // cannot be read.
  std::optional<FileResult> SearchReadInBlocks(const std::string& name, const CollectedFile& file, bool inWindows) {
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    if (lineLocal_ && inWindows) {
      const WindowsOutcome windows = SearchLineWindows(name, file, fd);
      if (windows.result || windows.notForMe) {
        ::close(fd);
        return windows.result;
      }
    }
    BlockReadText read;
    // A file found in a folder is searched only if its bytes come back (see below).
    const BlockRead how = ReadRegularFileInBlocks(fd, read, nullptr, file.inFolder);
    ::close(fd);
    if (how != BlockRead::Done) return std::nullopt;
    if (file.inFolder && read.nulPosition != std::u16string::npos) {
      Message("skipped " + name + ": " + SkipReasonText(SkipReason::ContainsNul), true);
      return FileResult{};
    }
    return SearchText(name, read.text);
  }

  // SearchReadInBlocks for queries whose matches hold no line feed: the text is searched a
  // window of lines at a time as it is read, and never held whole. Whether the file is the
  // text the windows were read as is known only at its end, so the output waits till then; an
  // output too big to wait gives the file back to the usual way.
  struct WindowsOutcome {
    std::optional<FileResult> result;
    bool notForMe = false;  // the file is other text, or could not be read
  };
  WindowsOutcome SearchLineWindows(const std::string& name, const CollectedFile& file, int fd) {
    TextPass pass(name, color_);
    pass.hold = true;
    LineWindows windows(kWindowBlock);
    const LineWindows::Visit visit = [&](const std::u16string& window, std::size_t offset, bool last) {
      if (pass.searching) {
        pass.printer.SetOffset(offset);
        SearchPart(pass, window, last);
      }
      return (last || pass.printer.Buffer().size() <= kHeldOutput) && !stopping_.load(std::memory_order_relaxed);
    };
    BlockReadInfo info;
    watchdog_.Start(worker_);
    BlockRead how = StreamRegularFileBlocks(
        fd, [&](std::u16string_view piece) { return windows.Add(piece, visit); }, info, nullptr, file.inFolder,
        kWindowBlock);
    if (how == BlockRead::Done && !windows.Finish(visit)) how = BlockRead::Stopped;
    watchdog_.Stop(worker_);
    WindowsOutcome outcome;
    if (how == BlockRead::Stopped && stopping_.load()) outcome.result = FileResult{};
    if (how == BlockRead::NotForMe || how == BlockRead::Failed) outcome.notForMe = true;
    if (how != BlockRead::Done) return outcome;
    if (file.inFolder && info.nulPosition != std::u16string::npos) {
      Message("skipped " + name + ": " + SkipReasonText(SkipReason::ContainsNul), true);
      outcome.result = FileResult{};
      return outcome;
    }
    outcome.result = Finish(pass, name);
    return outcome;
  }

  // SearchBytes for a regular file read a block at a time; nothing when the file is not one
  // the byte search applies to, or cannot be read (the usual way then says why).
  std::optional<FileResult> SearchFileBytes(const std::string& name, const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    LiteralByteSearch::FileOutcome found;
    const std::size_t keep = o_.output == FindOptions::Matches ? SIZE_MAX : 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) found = LiteralByteSearch(literal_).SearchFile(fd, keep);
    ::close(fd);
    if (!found.applies || found.error != 0) return std::nullopt;
    return ReportPlaces(name, found);
  }

  // SearchText for bytes already read that LiteralByteSearch applies to (standard input).
  FileResult SearchBytes(const std::string& name, const std::string& bytes) {
    LiteralByteSearch::FileOutcome found;
    const bool all = o_.output == FindOptions::Matches;
    LiteralByteSearch(literal_).Search(bytes, [&](std::size_t line, std::size_t column) {
      ++found.count;
      if (all) found.places.push_back({line, column});
      return all || o_.output == FindOptions::Count;
    });
    return ReportPlaces(name, found);
  }

  // The lines SearchText prints, for the places of the byte search.
  FileResult ReportPlaces(const std::string& name, const LiteralByteSearch::FileOutcome& found) {
    FileResult result;
    result.matched = found.count > 0;
    FindPrinter printer(name, color_);
    const FindHit hit{FindSpan{0, literal_.size()}, 0, {}};
    for (const LiteralByteSearch::Place& place : found.places) {
      printer.Match(literal_, hit, place.line, place.column);
      if (printer.Buffer().size() >= kFlushSize) output_.Write(index_, OrderedOutput::Out, printer.Buffer());
      if (stopping_.load(std::memory_order_relaxed)) break;
    }
    if (o_.output == FindOptions::Count) printer.Count(found.count);
    if (o_.output == FindOptions::FilesWithMatches && result.matched) printer.Name();
    output_.Write(index_, OrderedOutput::Out, printer.Buffer());
    return result;
  }

  // What one file's search has gathered so far, over its whole text or a window at a time.
  struct TextPass {
    TextPass(const std::string& name, bool color) : printer(name, color) {}
    FindPrinter printer;
    FileResult result;
    std::size_t count = 0;
    std::size_t line = 1;    // the line the next part of the text begins on
    bool searching = true;   // false once the rest of the text can change nothing printed
    bool hold = false;       // the output waits for the file's end: its text may turn out other
    std::optional<FindQueries::Stop> stop;
  };

  FileResult SearchText(const std::string& name, const std::u16string& text) {
    TextPass pass(name, color_);
    watchdog_.Start(worker_);
    SearchPart(pass, text, true);
    watchdog_.Stop(worker_);
    return Finish(pass, name);
  }

  // Searches text, the file's whole text or the window of it from pass.line on; `last` says no
  // text follows it.
  void SearchPart(TextPass& pass, const std::u16string& text, bool last) {
    FindPrinter& printer = pass.printer;
    TextPlacer placer(text);
    LineBlock block;
    auto flushLines = [&] {
      if (block.spans.empty()) return;
      printer.Lines(text, block.firstLine, block.start, block.end, block.spans);
      block.spans.clear();
    };
    auto visit = [&](const FindHit& hit) {
      if (!last && hit.match.start >= text.size()) return false;  // the next window's to find
      pass.result.matched = true;
      ++pass.count;
      switch (o_.output) {
        case FindOptions::Quiet:
        case FindOptions::FilesWithMatches:
          pass.searching = false;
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
              block.firstLine = pass.line - 1 + placer.Line();
            }
            const std::size_t final = hit.match.end > hit.match.start ? hit.match.end - 1 : hit.match.start;
            block.end = std::max(block.end, LineEndAt(text, final));
            block.spans.push_back(hit.match);
          } else {
            placer.MoveTo(hit.match.start);
            const std::size_t line = pass.line - 1 + placer.Line();
            if (o_.output == FindOptions::Json) printer.Json(text, hit, line, placer.Column());
            else printer.Match(text, hit, line, placer.Column());
          }
          if (!pass.hold && printer.Buffer().size() >= kFlushSize)
            output_.Write(index_, OrderedOutput::Out, printer.Buffer());
          if (stopping_.load(std::memory_order_relaxed)) pass.searching = false;
          return pass.searching;
      }
      return true;
    };
    pass.stop = queries_.Search(text, visit);
    if (pass.stop) pass.searching = false;
    flushLines();
    if (!last) {
      placer.MoveTo(text.size());
      pass.line += placer.Line() - 1;
    }
  }

  FileResult Finish(TextPass& pass, const std::string& name) {
    FileResult& result = pass.result;
    if (pass.stop && !stopping_.load()) {
      output_.Write(index_, OrderedOutput::Out, pass.printer.Buffer());
      const std::string why = pass.stop->code == qmregex::kRegInterrupted
                                  ? std::string("the time limit was reached")
                                  : Utf16ToUtf8(qmregex::RegErrorMessage(pass.stop->code));
      Message(name + ": the search for '" + queries_.Source(pass.stop->query) + "' stopped: " + why, false);
      result.trouble = true;
      return result;
    }
    if (o_.output == FindOptions::Count) pass.printer.Count(pass.count);
    if (o_.output == FindOptions::FilesWithMatches && result.matched) pass.printer.Name();
    output_.Write(index_, OrderedOutput::Out, pass.printer.Buffer());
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
  const std::u16string literal_;  // searched for in the bytes where it can be; else empty
  const bool lineLocal_;          // the text may be searched a window of lines at a time
  const std::optional<LiteralLines> required_;  // ... or in the lines holding a literal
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
