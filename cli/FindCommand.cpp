// qmorph find: grep for the editor's pattern language. Prints every match with its place
// (file, line, column in characters) or, with --json, one object per match with the offsets
// of the match and of its groups.
//
// Matches of one pattern are those a replace with that pattern would touch: taken left to
// right without overlap, an empty match refused where the previous one ended (the search
// moves on by one unit), and no new search started at the very end of a non-empty text.
// Several patterns are searched independently and their matches merged in text order.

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

#include "cli/EncodingNames.h"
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
      "      --time-limit=SEC  stop searching after SEC seconds (default: no limit)\n"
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

int Usage(const std::string& message) {
  std::fprintf(stderr, "qmorph find: %s\nTry 'qmorph find --help' for more information.\n",
               message.c_str());
  return kTrouble;
}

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

// Splits "--name=value" and "-eVALUE"; takes the value from the next argument otherwise.
// Returns false when the value is missing.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
               std::string& value) {
  const std::string& a = args[i];
  if (a.size() > name.size() && a.compare(0, name.size(), name) == 0) {
    // A long option takes its value after '='; a short one right after its letter.
    value = a.substr(name.size() + (name.size() > 2 ? 1 : 0));
    return true;
  }
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

bool HasPrefix(const std::string& a, const std::string& name) {
  return a == name || (a.size() > name.size() && a.compare(0, name.size(), name) == 0 &&
                       (name.size() == 2 || a[name.size()] == '='));
}

// Parses the arguments; returns -1 to go on, or the exit status.
int Parse(const std::vector<std::string>& args, Options& o) {
  bool endOfOptions = false;
  std::vector<std::string> operands;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (endOfOptions || a == "-" || a.empty() || a[0] != '-') {
      operands.push_back(a);
      continue;
    }
    std::string value;
    if (a == "--") {
      endOfOptions = true;
    } else if (a == "-h" || a == "--help") {
      PrintHelp();
      return kFound;
    } else if (a == "--json") {
      o.json = true;
    } else if (HasPrefix(a, "-e") || HasPrefix(a, "--regexp")) {
      const std::string name = a.rfind("--", 0) == 0 ? "--regexp" : "-e";
      if (!TakeValue(args, i, name, value)) return Usage("option '" + name + "' needs a pattern");
      o.queries.push_back({value, false});
    } else if (HasPrefix(a, "--plain")) {
      if (!TakeValue(args, i, "--plain", value)) return Usage("option '--plain' needs a text");
      o.queries.push_back({value, true});
    } else if (HasPrefix(a, "--encoding")) {
      if (!TakeValue(args, i, "--encoding", value)) return Usage("option '--encoding' needs an encoding");
      std::optional<TextEncoding> e = ParseEncodingName(value);
      if (!e) return Usage("unknown encoding '" + value + "' (use one of: " + EncodingNameList() + ")");
      o.encoding = *e;
    } else if (HasPrefix(a, "--time-limit")) {
      if (!TakeValue(args, i, "--time-limit", value)) return Usage("option '--time-limit' needs seconds");
      char* end = nullptr;
      errno = 0;
      o.timeLimit = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != 0 || errno != 0 || !(o.timeLimit > 0) || o.timeLimit > 1e6) {
        return Usage("invalid time limit '" + value + "'");
      }
    } else {
      return Usage("unknown option '" + a + "'");
    }
  }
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

struct Span {
  size_t start = 0, end = 0;
};

struct Hit {
  Span match;
  size_t query = 0;
  std::vector<std::pair<int, Span>> groups;  // group number and place, for those that took part
};

// One query's matches over one text, in order. The text is searched in the pieces between
// its NUL characters, since the engine's texts end at the first one.
class QueryCursor {
public:
  QueryCursor(size_t index, const std::u16string& text, CRegEngine* engine,
              const std::u16string* plain)
      : index_(index), text_(text), engine_(engine), plain_(plain) {
    BeginPiece(0);
  }

  // The next match; false at the end of the text or when the search stopped (Stopped()).
  bool Next(Hit& hit) {
    while (!finished_) {
      std::optional<Span> found = SearchAt(pos_);
      if (!found) {
        if (errorCode_ != 0 || pieceEnd_ >= text_.size()) {
          finished_ = true;
          return false;
        }
        BeginPiece(pieceEnd_ + 1);
        continue;
      }
      const bool refused = found->start == found->end && found->end == previousEnd_;
      if (refused) {
        ++pos_;  // an empty match where the last one ended: move on by one unit
      } else {
        previousEnd_ = pos_ = found->end;
        Fill(hit, *found);
      }
      if (pos_ >= pieceEnd_) {
        if (pieceEnd_ >= text_.size()) {
          finished_ = true;
        } else {
          BeginPiece(pieceEnd_ + 1);
        }
      }
      if (!refused) return true;
    }
    return false;
  }

  int Stopped() const { return errorCode_; }

private:
  void BeginPiece(size_t start) {
    pieceStart_ = pos_ = start;
    previousEnd_ = std::u16string::npos;
    pieceEnd_ = text_.find(u'\0', start);
    if (pieceEnd_ == std::u16string::npos) pieceEnd_ = text_.size();
  }

  std::optional<Span> SearchAt(size_t pos) {
    if (plain_ != nullptr) {
      const std::u16string_view piece(text_.data() + pieceStart_, pieceEnd_ - pieceStart_);
      const size_t at = piece.find(*plain_, pos - pieceStart_);
      if (at == std::u16string_view::npos) return std::nullopt;
      return Span{pieceStart_ + at, pieceStart_ + at + plain_->size()};
    }
    const char16_t* base = text_.data();
    engine_->SetMatchBase(base + pieceStart_);
    engine_->ClearError();
    if (!engine_->Exec(base + pos)) {
      if (qmregex::IsAbortError(engine_->ErrorCode())) errorCode_ = engine_->ErrorCode();
      return std::nullopt;
    }
    return Span{static_cast<size_t>(engine_->GroupStart(0) - base),
                static_cast<size_t>(engine_->GroupEnd(0) - base)};
  }

  void Fill(Hit& hit, Span match) const {
    hit.match = match;
    hit.query = index_;
    hit.groups.clear();
    if (engine_ == nullptr) return;
    const char16_t* base = text_.data();
    for (int g = 1; g <= engine_->GroupCount(); ++g) {
      const char16_t* s = engine_->GroupStart(g);
      const char16_t* e = engine_->GroupEnd(g);
      if (s != nullptr && e != nullptr) {
        hit.groups.push_back({g, {static_cast<size_t>(s - base), static_cast<size_t>(e - base)}});
      }
    }
  }

  size_t index_;
  const std::u16string& text_;
  CRegEngine* engine_;
  const std::u16string* plain_;
  size_t pieceStart_ = 0, pieceEnd_ = 0;
  size_t pos_ = 0;
  size_t previousEnd_ = std::u16string::npos;
  bool finished_ = false;
  int errorCode_ = 0;
};

// Line and column of offsets met in ascending order, counted as it goes: linear in the text.
class Placer {
public:
  explicit Placer(const std::u16string& text) : text_(text) {}
  void MoveTo(size_t offset) {
    for (; at_ < offset; ++at_) {
      const char16_t c = text_[at_];
      if (c == u'\n') {
        ++line_;
        column_ = 1;
      } else if (!(c >= 0xDC00 && c <= 0xDFFF && at_ > 0 && text_[at_ - 1] >= 0xD800 &&
                   text_[at_ - 1] <= 0xDBFF)) {
        ++column_;
      }
    }
    // Inside a surrogate pair the character started one unit earlier.
    pairTail_ = offset > 0 && offset < text_.size() && text_[offset] >= 0xDC00 &&
                text_[offset] <= 0xDFFF && text_[offset - 1] >= 0xD800 && text_[offset - 1] <= 0xDBFF;
  }
  size_t Line() const { return line_; }
  size_t Column() const { return column_ - (pairTail_ ? 1 : 0); }

private:
  const std::u16string& text_;
  size_t at_ = 0;
  size_t line_ = 1;
  size_t column_ = 1;
  bool pairTail_ = false;
};

void AppendJsonString(std::string& out, std::u16string_view text) {
  static const char kHex[] = "0123456789abcdef";
  auto escape = [&out](unsigned u) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
  };
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out += Utf16ToUtf8(text.substr(i, 2));
      ++i;
    } else if (high || low) {
      escape(c);  // an unpaired surrogate: kept exactly, as JSON allows
    } else if (c == u'"' || c == u'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == u'\n') {
      out += "\\n";
    } else if (c == u'\r') {
      out += "\\r";
    } else if (c == u'\t') {
      out += "\\t";
    } else if (c < 0x20) {
      escape(c);
    } else {
      out += Utf16ToUtf8(text.substr(i, 1));
    }
  }
  out += '"';
}

class Printer {
public:
  explicit Printer(bool json) : json_(json) {}
  ~Printer() { Flush(); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  void Print(const std::string& file, const std::u16string& text, const Hit& hit, size_t line,
             size_t column) {
    const std::u16string_view all(text);
    const auto slice = [&all](Span s) { return all.substr(s.start, s.end - s.start); };
    if (!json_) {
      buffer_ += file + ':' + std::to_string(line) + ':' + std::to_string(column) + ':';
      buffer_ += Utf16ToUtf8(slice(hit.match));
      buffer_ += '\n';
    } else {
      buffer_ += "{\"file\":";
      AppendJsonString(buffer_, Utf8ToUtf16(file));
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
  std::vector<QueryCursor> cursors;
  std::vector<std::optional<Hit>> heads;
  for (size_t i = 0; i < c.engines.size(); ++i) {
    cursors.emplace_back(i, text, c.engines[i].get(), c.engines[i] ? nullptr : &c.plains[i]);
    Hit hit;
    heads.push_back(cursors.back().Next(hit) ? std::optional<Hit>(std::move(hit)) : std::nullopt);
  }
  Placer placer(text);
  std::optional<Span> last;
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
      const Span a = heads[i]->match, b = heads[*best]->match;
      if (a.start < b.start || (a.start == b.start && a.end < b.end)) best = i;
    }
    if (!best) break;
    Hit& hit = *heads[*best];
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
