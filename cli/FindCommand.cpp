// qmorph find: grep for the editor's pattern language. Prints every match with its place
// (file, line, column in characters) or, with --json, one object per match with the offsets
// of the match and of its groups.
//
// Each query's matches come from its FindCursor; several queries are searched independently
// and their matches merged in text order, a span found twice being printed once.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/EncodingNames.h"
#include "cli/FindCursor.h"
#include "cli/JsonText.h"
#include "cli/TextPlacer.h"
#include "core/MessageSink.h"
#include "core/TextDecoder.h"
#include "core/Utf.h"
#include "regex/CheckPattern.h"
#include "regex/RegEngine.h"
#include "regex/RegError.h"

namespace {

constexpr int kFound = 0;
constexpr int kNotFound = 1;
constexpr int kTrouble = 2;

void PrintHelp() {
  std::printf(
      "Usage: qmorph find [OPTION]... PATTERN [FILE]...\n"
      "  or:  qmorph find [OPTION]... -e PATTERN... [--plain TEXT]... [FILE]...\n"
      "Search each FILE for the editor's regular expression PATTERN and print every match as\n"
      "FILE:LINE:COLUMN:TEXT. Lines and columns count from 1; a column counts characters, so a\n"
      "surrogate pair is one. Without FILE, or with FILE -, read standard input. Files are\n"
      "decoded in the encoding the editor detects (or the one given with --encoding).\n\n"
      "  -e, --regexp=PATTERN  search for PATTERN; may be given more than once\n"
      "      --plain=TEXT      search for TEXT as it stands; may be given more than once\n"
      "      --json            print one JSON object per match, with the offsets (in UTF-16\n"
      "                        code units from the start of the text) of the match and of\n"
      "                        every group that took part\n"
      "      --encoding=ENC    the encoding of the files (default: auto, detect it)\n"
      "      --time-limit=SECONDS  stop searching after SECONDS (also --timeout)\n"
      "  -h, --help            display this help and exit\n\n"
      "The matches of one pattern are those a replace with it would change: left to right,\n"
      "without overlap; an empty match is not taken again where the previous match ended.\n"
      "With several patterns, each one's matches are reported, merged in text order; a span\n"
      "found by two patterns is reported once. A NUL character in a file cannot be matched;\n"
      "the text on each side of it is searched on its own. A match may span lines: its TEXT\n"
      "is printed as it stands (use --json to keep such output one line per match).\n\n"
      "ENC is one of: %s.\n\n"
      "Exit status: 0 when a match was found, 1 when none was, 2 for a bad pattern, an\n"
      "unreadable file, a search that had to stop, or a usage error.\n",
      EncodingNameList());
}

int Usage(const std::string& message) { return UsageError("find", message); }

struct Query {
  std::string source;  // as given on the command line, for messages
  bool plain = false;
};

struct Options {
  std::vector<Query> queries;
  std::vector<std::string> files;
  TextEncoding encoding = Auto;
  bool json = false;
  double timeLimit = 0;
};

enum Id { kRegexp, kPlain, kJson, kEncoding, kTimeout, kHelp };

constexpr CliOption kOptions[] = {
    {"regexp", 'e', CliOption::Required, kRegexp},
    {"plain", 0, CliOption::Required, kPlain},
    {"json", 0, CliOption::None, kJson},
    {"encoding", 0, CliOption::Required, kEncoding},
    // apply calls the same limit --timeout; both spellings work in both commands.
    {"time-limit", 0, CliOption::Required, kTimeout},
    {"timeout", 0, CliOption::Required, kTimeout},
    {"help", 'h', CliOption::None, kHelp},
};

// Parses the arguments; returns -1 to go on, or the exit status.
int Parse(const std::vector<std::string>& args, Options& o) {
  std::string error;
  std::optional<CliCommandLine> line = ParseCommandLine(args, kOptions, error);
  if (!line) return Usage(error);
  for (const CliGivenOption& given : line->options) {
    const std::string value = given.values.empty() ? std::string() : given.values[0];
    switch (given.id) {
      case kHelp:
        PrintHelp();
        return kFound;
      case kJson:
        o.json = true;
        break;
      case kRegexp:
        o.queries.push_back({value, false});
        break;
      case kPlain:
        // An empty text would match at every position; apply refuses it too.
        if (value.empty()) return Usage("the text of '--plain' is empty");
        o.queries.push_back({value, true});
        break;
      case kEncoding: {
        std::optional<TextEncoding> e = ParseEncodingName(value);
        if (!e) return Usage("unknown encoding '" + value + "' (use one of: " + EncodingNameList() + ")");
        o.encoding = *e;
        break;
      }
      case kTimeout: {
        std::optional<double> seconds = ParseSeconds(value);
        if (!seconds) return Usage("invalid time limit '" + value + "'");
        o.timeLimit = *seconds;
        break;
      }
    }
  }
  std::vector<std::string>& operands = line->operands;
  size_t first = 0;
  if (o.queries.empty()) {
    if (operands.empty()) return Usage("no pattern given");
    o.queries.push_back({operands[0], false});
    first = 1;
  }
  o.files.assign(operands.begin() + static_cast<std::ptrdiff_t>(first), operands.end());
  if (o.files.empty()) o.files.push_back("-");
  return -1;
}

// Keeps the pre-check's message for our own report instead of letting it reach stderr bare.
class CollectingSink : public IMessageSink {
public:
  CollectingSink() : previous_(SetMessageSink(this)) {}
  ~CollectingSink() override { SetMessageSink(previous_); }
  CollectingSink(const CollectingSink&) = delete;
  CollectingSink& operator=(const CollectingSink&) = delete;
  void Message(std::u16string_view text, MessageIcon) override { last = text; }
  std::u16string last;

private:
  IMessageSink* previous_;
};

// Raises the cancellation flag when a search runs past the time limit.
class Deadline {
public:
  explicit Deadline(double seconds) {
    if (seconds <= 0) return;
    const auto limit = std::chrono::duration<double>(seconds);
    thread_ = std::thread([this, limit] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!wake_.wait_for(lock, limit, [this] { return done_; })) cancel.store(true);
    });
  }
  ~Deadline() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  std::atomic<bool> cancel{false};

private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

class Printer {
public:
  explicit Printer(bool json) : json_(json) {}
  ~Printer() { Flush(); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  void Print(const std::string& file, const std::u16string& text, const FindHit& hit, size_t line,
             size_t column) {
    const std::u16string_view all(text);
    const auto slice = [&all](FindSpan s) { return all.substr(s.start, s.end - s.start); };
    if (!json_) {
      buffer_ += file + ':' + std::to_string(line) + ':' + std::to_string(column) + ':';
      buffer_ += Utf16ToUtf8(slice(hit.match));
      buffer_ += '\n';
    } else {
      if (file != jsonFileFor_) {
        jsonFileFor_ = file;
        jsonFile_.clear();
        AppendJsonString(jsonFile_, Utf8ToUtf16(file));
      }
      buffer_ += "{\"file\":" + jsonFile_;
      buffer_ += ",\"line\":" + std::to_string(line) + ",\"column\":" + std::to_string(column) +
                 ",\"start\":" + std::to_string(hit.match.start) + ",\"end\":" +
                 std::to_string(hit.match.end) + ",\"pattern\":" + std::to_string(hit.query) +
                 ",\"text\":";
      AppendJsonString(buffer_, slice(hit.match));
      buffer_ += ",\"groups\":[";
      for (size_t i = 0; i < hit.groups.size(); ++i) {
        const auto& [number, span] = hit.groups[i];
        if (i > 0) buffer_ += ',';
        buffer_ += "{\"group\":" + std::to_string(number) + ",\"start\":" + std::to_string(span.start) +
                   ",\"end\":" + std::to_string(span.end) + ",\"text\":";
        AppendJsonString(buffer_, slice(span));
        buffer_ += '}';
      }
      buffer_ += "]}\n";
    }
    if (buffer_.size() >= (1u << 16)) Flush();
  }

  // Writes what is buffered; false once a write has failed.
  bool Flush() {
    if (!buffer_.empty() && failed_ == 0) {
      if (std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) failed_ = errno;
    }
    buffer_.clear();
    if (failed_ == 0 && std::fflush(stdout) != 0) failed_ = errno;
    return failed_ == 0;
  }
  int Failure() const { return failed_; }

private:
  bool json_;
  std::string jsonFileFor_, jsonFile_;  // the last file name and its JSON form
  std::string buffer_;
  int failed_ = 0;
};

struct Compiled {
  std::vector<std::unique_ptr<CRegEngine>> engines;  // null for a plain text
  std::vector<std::u16string> plains;
  std::vector<std::string> sources;  // as given, for messages
};

// Compiles every pattern; false (after the message) when one is refused.
bool CompileQueries(const Options& o, Compiled& c, std::atomic<bool>* cancel) {
  for (const Query& q : o.queries) {
    std::u16string text = Utf8ToUtf16(q.source);
    c.sources.push_back(q.source);
    if (q.plain) {
      c.engines.push_back(nullptr);
      c.plains.push_back(std::move(text));
      continue;
    }
    c.plains.emplace_back();
    CollectingSink sink;
    std::u16string message;
    auto engine = std::make_unique<CRegEngine>();
    if (!CheckPattern(text.c_str())) {
      message = sink.last;
    } else if (!engine->Compile(text)) {
      message = engine->CompileErrorText();
    }
    if (!message.empty()) {
      std::fprintf(stderr, "qmorph find: bad pattern '%s': %s\n", q.source.c_str(),
                   Utf16ToUtf8(message).c_str());
      return false;
    }
    engine->SetCancelFlag(cancel);
    c.engines.push_back(std::move(engine));
  }
  return true;
}

// Searches one decoded text; returns kFound, kNotFound or kTrouble.
int SearchText(const std::string& name, const std::u16string& text, Compiled& c, Printer& printer) {
  std::vector<FindCursor> cursors;
  std::vector<std::optional<FindHit>> heads;
  for (size_t i = 0; i < c.engines.size(); ++i) {
    cursors.emplace_back(i, text, c.engines[i].get(), c.engines[i] ? nullptr : &c.plains[i]);
    FindHit hit;
    heads.push_back(cursors.back().Next(hit) ? std::optional<FindHit>(std::move(hit)) : std::nullopt);
  }
  TextPlacer placer(text);
  std::optional<FindSpan> last;
  bool any = false;
  for (;;) {
    // The head that comes first in the text; the shorter span first, then the earlier query.
    std::optional<size_t> best;
    for (size_t i = 0; i < heads.size(); ++i) {
      if (!heads[i]) continue;
      if (!best) {
        best = i;
        continue;
      }
      const FindSpan a = heads[i]->match, b = heads[*best]->match;
      if (a.start < b.start || (a.start == b.start && a.end < b.end)) best = i;
    }
    if (!best) break;
    FindHit& hit = *heads[*best];
    if (!last || last->start != hit.match.start || last->end != hit.match.end) {
      placer.MoveTo(hit.match.start);
      printer.Print(name, text, hit, placer.Line(), placer.Column());
      last = hit.match;
      any = true;
    }
    if (!cursors[*best].Next(hit)) heads[*best].reset();
  }
  for (size_t i = 0; i < cursors.size(); ++i) {
    if (int code = cursors[i].Stopped(); code != 0) {
      printer.Flush();
      const std::string why = code == qmregex::kRegInterrupted
                                  ? std::string("the time limit was reached")
                                  : Utf16ToUtf8(qmregex::RegErrorMessage(code));
      std::fprintf(stderr, "qmorph find: %s: the search for '%s' stopped: %s\n", name.c_str(),
                   c.sources[i].c_str(), why.c_str());
      return kTrouble;
    }
  }
  return any ? kFound : kNotFound;
}

}  // namespace

int RunFindCommand(const std::vector<std::string>& args) {
  Options o;
  if (int status = Parse(args, o); status >= 0) return status;
  Deadline deadline(o.timeLimit);
  Compiled compiled;
  if (!CompileQueries(o, compiled, &deadline.cancel)) return kTrouble;

  SetForcedOpenEncoding(o.encoding);
  Printer printer(o.json);
  bool any = false;
  bool trouble = false;
  for (const std::string& file : o.files) {
    const std::string name = file == "-" ? "(standard input)" : file;
    std::string bytes;
    if (int err = ReadInput(file, bytes); err != 0) {
      printer.Flush();
      std::fprintf(stderr, "qmorph find: %s: %s\n", name.c_str(), std::strerror(err));
      trouble = true;
      continue;
    }
    CTextDecoder decoder;
    decoder.Decode(bytes);
    std::string().swap(bytes);  // only the decoded text is needed from here on
    const int status = SearchText(name, decoder.text(), compiled, printer);
    any = any || status == kFound;
    trouble = trouble || status == kTrouble;
    if (deadline.cancel.load()) break;
  }
  if (!printer.Flush()) {
    std::fprintf(stderr, "qmorph find: writing the output: %s\n", std::strerror(printer.Failure()));
    return kTrouble;
  }
  return trouble ? kTrouble : any ? kFound : kNotFound;
}
