#include "highlight/HighlightDefinitions.h"

#include <cstring>
#include <optional>

#include "core/AnsiCodePage.h"
#include "core/TextDecoder.h"
#include "core/TextFileReader.h"
#include "regex/RegEngine.h"

namespace {

struct SectionHeader {
  std::u16string_view text;
  int mode;
};

constexpr SectionHeader kHeaders[] = {
    {u"--X", 0},    {u"--C", 1},    {u"--AUTO", 2}, {u"--SH", 3},
    {u"--CUS1", 4}, {u"--CUS2", 5}, {u"--CUS3", 6}, {u"--CUS4", 7},
};

// Sections after this many are not read.
constexpr int kMaxSections = 7;

// A body line: an optional directive mark or "#", a word, an optional comma, the rest.
constexpr char16_t kHeadPattern[] = u"^\\s*(%?\\w+|#?\\w+)\\s*,?(.*)$";
// The rest of %C and %Q: two delimiters, each up to the next comma, TAB or line end, then the
// colour.
constexpr char16_t kPairPattern[] = u"^\\s*([^,\t\t\n]+)\\s*,\\s*([^,\t\t\n]+)\\s*,?(.*)$";
// The rest of %K: one text, then the colour.
constexpr char16_t kTextPattern[] = u"^\\s*([^,\t\t\n]+)\\s*,?(.*)$";
constexpr char16_t kColorPattern[] = u"^\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*$";

// The matcher may backtrack quadratically on long runs of blanks; a line that needs more
// steps than any sane definition line is skipped instead.
uint64_t StepBudget(size_t length) { return 64 * (static_cast<uint64_t>(length) + 64); }

// One of the fixed patterns above, compiled once.
class LinePattern {
public:
  explicit LinePattern(const char16_t* pattern) { engine_.Compile(pattern); }

  // The groups 1..count of a match on the whole line, or nothing.
  std::optional<std::vector<std::u16string>> Match(std::u16string_view line, int count) {
    const std::u16string subject(line);
    engine_.SetMatchBase(subject.c_str());
    engine_.SetStepLimit(StepBudget(subject.size()));
    if (!engine_.Exec(subject.c_str())) return std::nullopt;
    std::vector<std::u16string> groups;
    for (int g = 1; g <= count; ++g) groups.push_back(engine_.GroupText(g));
    return groups;
  }
  bool GaveUp() const { return engine_.ErrorCode() != qmregex::kRegOk; }

private:
  CRegEngine engine_;
};

struct Patterns {
  LinePattern head{kHeadPattern};
  LinePattern pair{kPairPattern};
  LinePattern text{kTextPattern};
  LinePattern color{kColorPattern};
};

Patterns& SharedPatterns() {
  // The definitions are read on the user-interface thread only.
  static Patterns patterns;
  return patterns;
}

// Low 8 bits of a decimal number of any length.
uint32_t LowByte(std::u16string_view digits) {
  uint32_t v = 0;
  for (char16_t c : digits) v = (v * 10 + static_cast<uint32_t>(c - u'0')) & 0xFFu;
  return v;
}

// The colour written in `part`, or `fallback` when it is empty or not three numbers.
uint32_t ParseColor(std::u16string_view part, uint32_t fallback, bool* unreadable) {
  *unreadable = false;
  if (part.find_first_not_of(u" \t") == std::u16string_view::npos) return fallback;
  auto groups = SharedPatterns().color.Match(part, 3);
  if (!groups) {
    *unreadable = true;
    return fallback;
  }
  return LowByte((*groups)[0]) | LowByte((*groups)[1]) << 8 | LowByte((*groups)[2]) << 16;
}

bool StartsWith(std::u16string_view s, std::u16string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::string Narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s.substr(0, 40)) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

std::u16string DecodeDefinitionFile(std::string_view bytes) {
  std::u16string text;
  if (bytes.substr(0, 2) == "\xFF\xFE")
    text = DecodeUtf16(bytes.substr(2), false);
  else if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    text = DecodeUtf8(bytes.substr(3));
  else if (IsUtf8(bytes))
    text = DecodeUtf8(bytes);
  else
    text = AnsiDecode(bytes);
  if (const size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
  return text;
}

HighlightDefinitions::HighlightDefinitions() { Clear(); }

void HighlightDefinitions::Clear() {
  for (int mode = 0; mode < kHighlightModeCount; ++mode) {
    definitions_[static_cast<size_t>(mode)] = HighlightDefinition{};
    definitions_[static_cast<size_t>(mode)].id = mode;
  }
  problems_.clear();
}

const HighlightDefinition& HighlightDefinitions::Definition(int mode) const {
  if (mode < 0 || mode >= kHighlightModeCount) return none_;
  return definitions_[static_cast<size_t>(mode)];
}

bool HighlightDefinitions::LoadHighlightDefinitions(const std::filesystem::path& path) {
  Clear();
  loadError_.clear();
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxFileBytes) {
    loadError_ = path.string() + " is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    return false;
  }
  std::string bytes;
  if (const int err = ReadFileBytes(path, bytes); err != 0) {
    loadError_ = "cannot read " + path.string() + ": " + std::strerror(err);
    return false;
  }
  LoadFromText(DecodeDefinitionFile(bytes));
  return true;
}

void HighlightDefinitions::LoadFromText(std::u16string_view text) {
  Clear();
  HighlightDefinition* section = nullptr;
  int sectionsRead = 0;
  int lineNumber = 0;
  size_t at = 0;
  // A run of line breaks ends one line, so only a file that starts with a break has an empty
  // line (its first).
  while (at < text.size()) {
    size_t end = text.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view line = text.substr(at, end - at);
    ++lineNumber;
    at = text.find_first_not_of(u"\r\n", end);
    if (at == std::u16string_view::npos) at = text.size();

    if (section == nullptr) {
      if (sectionsRead == kMaxSections) break;
      for (const SectionHeader& h : kHeaders) {
        if (line == h.text) {
          section = &definitions_[static_cast<size_t>(h.mode)];
          ++sectionsRead;
          break;
        }
      }
      continue;
    }
    // Any line starting with "--" only closes the section, even when it is a header.
    if (StartsWith(line, u"--")) {
      section = nullptr;
      continue;
    }
    if (StartsWith(line, u";")) continue;
    ParseBodyLine(*section, line, lineNumber);
  }
}

void HighlightDefinitions::ParseBodyLine(HighlightDefinition& d, std::u16string_view line, int lineNumber) {
  Patterns& p = SharedPatterns();
  auto problem = [&](const std::string& reason) { problems_.push_back({lineNumber, reason}); };
  auto head = p.head.Match(line, 2);
  if (!head) {
    problem(p.head.GaveUp() ? "line too long or too complex" : "not an entry: \"" + Narrow(line) + "\"");
    return;
  }
  const std::u16string& name = (*head)[0];
  const std::u16string& rest = (*head)[1];
  bool badColor = false;

  if (name == u"%C" || name == u"%Q") {
    const bool comment = name == u"%C";
    auto parts = p.pair.Match(rest, 3);
    if (!parts || (*parts)[0].empty() || (*parts)[1].empty()) {
      problem(std::string(comment ? "%C" : "%Q") + " needs a start and an end text");
      return;
    }
    std::u16string end = (*parts)[1];
    if (comment && end == u"\\n") end = u"\n";
    if (comment) {
      const uint32_t color = ParseColor((*parts)[2], kDefaultCommentColor, &badColor);
      d.comments.push_back({(*parts)[0], std::move(end), color});
    } else {
      const uint32_t color = ParseColor((*parts)[2], kDefaultQuoteColor, &badColor);
      d.quotes.push_back({(*parts)[0], std::move(end), color});
    }
  } else if (name == u"%K") {
    auto parts = p.text.Match(rest, 2);
    if (!parts || (*parts)[0].empty()) {
      problem("%K needs a keyword");
      return;
    }
    d.keywords.push_back({(*parts)[0], ParseColor((*parts)[1], kDefaultKeywordColor, &badColor)});
  } else if (name[0] == u'%') {
    problem("unknown directive " + Narrow(name));
    return;
  } else {
    d.keywords.push_back({name, ParseColor(rest, kDefaultKeywordColor, &badColor)});
  }
  if (badColor) problem("colour is not three numbers; the default colour is used");
}
