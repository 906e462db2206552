/*
 * Keeps a settings file as a list of sections, each a list of lines holding the decoded text, its
 * line end and, until rewritten, the original bytes. Parse detects the text form, splits the bytes
 * into lines and hands each to AddLine, which sorts it into a section and indexes its key by
 * folded name. Find, the getters and the writers all go through these indexes, so the first
 * section and key of a name win. Writes edit a line's text and drop its raw bytes. Serialize picks
 * a form with WriteForm and re-emits unchanged lines verbatim when that form matches the one read.
 */
#include "settings/PrivateProfile.h"

#include <limits>

#include "core/AnsiCodePage.h"
#include "core/AtomicFile.h"
#include "core/Utf.h"
#include "settings/FileBytes.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

// LF is left out: the parsers split lines on it, and WriteString turns it into a blank, so no line
// text holds one.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Section and key names match without regard to ASCII case.
std::u16string Fold(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }

// A value is read without one pair of matching quotes around it.
std::u16string_view Unquote(std::u16string_view v) {
  // Example: "'x'" reads as x, while "'x"" keeps both quotes because they differ.
  if (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// The value as it must stand in the file to read back as itself: blanks at either end, or
// matching quotes around it, would be taken away on reading, so such a value is quoted.
std::u16string QuoteForFile(std::u16string_view v) {
  // Example: " a" is written as "\" a\"", and "'x'" as "\"'x'\"", which Unquote turns back into
  // 'x'. An empty value needs no quotes.
  const bool needsQuotes = !v.empty() && (IsBlank(v.front()) || IsBlank(v.back()) ||
                                          (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front()));
  if (!needsQuotes) return std::u16string(v);
  std::u16string out = u"\"";
  out += v;
  out += u'"';
  return out;
}

struct ParsedLine {
  enum Kind { kOther, kSection, kEntry } kind = kOther;
  std::u16string_view name;   // section name or key, trimmed
  std::u16string_view value;  // entry value, trimmed and unquoted
};

// A line starting with "[" is a section only when a "]" follows somewhere; text after the "]" is
// ignored. Any other line with "=" is an entry split at the first "=", so a value may itself
// contain "=". Everything else, comments included, is kOther. The views returned point into
// `text`.
ParsedLine ParseLine(std::u16string_view text) {
  ParsedLine p;
  std::u16string_view t = Trim(text);
  if (t.empty()) return p;
  if (t.front() == u'[') {
    size_t close = t.find(u']');
    if (close != std::u16string_view::npos) {
      p.kind = ParsedLine::kSection;
      p.name = Trim(t.substr(1, close - 1));
      return p;
    }
  }
  size_t eq = t.find(u'=');
  if (eq == std::u16string_view::npos) return p;
  p.kind = ParsedLine::kEntry;
  p.name = Trim(t.substr(0, eq));
  p.value = Unquote(Trim(t.substr(eq + 1)));
  return p;
}

// Accepts only well-formed UTF-8: lead bytes C2 to F4, the right count of continuation bytes, and
// no overlong form, surrogate or value above 10FFFF. Example: C3 A9 gives (0x03 << 6) | 0x29 =
// 0xE9, at least 0x80, so it passes. E0 80 80 gives 0, below 0x800, so it fails.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    char32_t min;
    char32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
      n = 1, min = 0x80, cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 2, min = 0x800, cp = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 3, min = 0x10000, cp = b & 0x07u;
    } else {
      return false;
    }
    for (size_t k = 1; k <= n; ++k) {
      // A sequence cut off by the end of the text fails.
      if (i + k >= s.size()) return false;
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// A high surrogate followed by a low one is a pair and is skipped over; any other surrogate unit
// counts as lone. UTF-8 cannot encode such a unit, but UTF-16 can.
bool HasLoneSurrogate(std::u16string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

// Utf16Le writes each unit low byte first, with no mark; MarkOf supplies the mark separately.
std::string EncodeText(std::u16string_view text, PrivateProfile::Form form) {
  switch (form) {
    case PrivateProfile::Form::Utf16Le: {
      std::string out;
      out.reserve(text.size() * 2);
      for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
      }
      return out;
    }
    case PrivateProfile::Form::Ansi:
      return AnsiEncode(text);
    case PrivateProfile::Form::Utf8:
    case PrivateProfile::Form::Utf8Bom:
      break;
  }
  return Utf16ToUtf8(text);
}

// Only the mark is returned here. Plain UTF-8 and ANSI files start straight with their text.
std::string_view MarkOf(PrivateProfile::Form form) {
  switch (form) {
    case PrivateProfile::Form::Utf16Le:
      return kUtf16LeMark;
    case PrivateProfile::Form::Utf8Bom:
      return kUtf8Mark;
    case PrivateProfile::Form::Utf8:
    case PrivateProfile::Form::Ansi:
      break;
  }
  return {};
}

}  // namespace

// --- Reading --------------------------------------------------------------------------------

bool PrivateProfile::Load(const std::filesystem::path& file, std::string* error) {
  std::string bytes;
  const FileReadStatus status = ReadFileBytes(file, bytes, error);
  // A failed read still parses the empty buffer, so the profile is reset to an empty UTF-8 one.
  Parse(bytes);  // empty unless read
  return status != FileReadStatus::kFailed;
}

void PrivateProfile::Parse(std::string_view bytes) {
  // All state is reset first, so a profile can be parsed again. sections_ starts with just the
  // preamble section, which takes the lines before any header.
  form_ = Form::Utf8;
  defaultEol_.clear();
  sections_.assign(1, Section());
  sectionIndex_.clear();
  oddTail_.clear();

  // The UTF-16LE mark decides the form on its own; no validity check follows.
  if (bytes.substr(0, 2) == kUtf16LeMark) {
    form_ = Form::Utf16Le;
    bytes.remove_prefix(2);
    // An odd last byte cannot form a unit. It is set aside and written back after the lines.
    if (bytes.size() % 2 != 0) {
      oddTail_ = std::string(bytes.substr(bytes.size() - 1));
      bytes.remove_suffix(1);
    }
    // Lines end at each LF unit (0A 00), tested only at even offsets, so a 0A byte inside another
    // unit is not a line end. Example: after the mark, 61 00 0D 00 0A 00 gives the text "a", the
    // end "\r\n" and those six bytes as raw.
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = start;
      while (end < bytes.size() && !(bytes[end] == '\n' && bytes[end + 1] == '\0')) end += 2;
      const bool hasLf = end < bytes.size();
      const size_t stop = hasLf ? end + 2 : end;
      std::u16string text;
      text.reserve((end - start) / 2);
      for (size_t i = start; i < end; i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
      }
      std::u16string eol;
      if (hasLf) {
        eol = u"\n";
        if (!text.empty() && text.back() == u'\r') {
          text.pop_back();
          eol = u"\r\n";
        }
      }
      AddLine(std::move(text), std::move(eol), std::string(bytes.substr(start, stop - start)), true);
      start = stop;
    }
    return;
  }

  // A UTF-8 mark counts only when the rest is valid UTF-8. Otherwise, or with no mark, the whole
  // buffer is tested, and anything that is not valid UTF-8 is read as the ANSI code page. Pure
  // ASCII and an empty file read as Utf8.
  if (bytes.substr(0, 3) == kUtf8Mark && IsValidUtf8(bytes.substr(3))) {
    form_ = Form::Utf8Bom;
    bytes.remove_prefix(3);
  } else {
    form_ = IsValidUtf8(bytes) ? Form::Utf8 : Form::Ansi;
  }
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    // Each line's raw bytes run through its LF. The last line may have none, and then its eol
    // stays empty.
    const size_t stop = lf == std::string_view::npos ? bytes.size() : lf + 1;
    size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    std::u16string eol;
    if (lf != std::string_view::npos) {
      eol = u"\n";
      if (end > start && bytes[end - 1] == '\r') {
        --end;
        eol = u"\r\n";
      }
    }
    std::string_view content = bytes.substr(start, end - start);
    std::u16string text = form_ == Form::Ansi ? AnsiDecode(content) : Utf8ToUtf16(content);
    AddLine(std::move(text), std::move(eol), std::string(bytes.substr(start, stop - start)), true);
    start = stop;
  }
}

void PrivateProfile::AddLine(std::u16string text, std::u16string eol, std::string raw, bool hasRaw) {
  // The first line end seen becomes the end used for every line written later.
  if (defaultEol_.empty() && !eol.empty()) defaultEol_ = eol;
  const ParsedLine parsed = ParseLine(text);
  // A header line opens a new section and becomes its lines[0]. A later section with the same name
  // is kept and written back but not indexed, so lookups never reach it.
  if (parsed.kind == ParsedLine::kSection) {
    const std::u16string folded = Fold(parsed.name);
    sections_.emplace_back();
    sectionIndex_.emplace(folded, sections_.size() - 1);  // keeps the first of a name
  }
  // `parsed` points into `text`: take what is needed before the text moves into the line.
  const std::u16string foldedKey = parsed.kind == ParsedLine::kEntry ? Fold(parsed.name) : u"";
  Section& section = sections_.back();
  const bool blank = Trim(text).empty();
  // Blank lines wait in trailingBlank. If the section ends there, they stay after any key added
  // later.
  if (blank) {
    section.trailingBlank.push_back(Line{std::move(text), std::move(eol), std::move(raw), hasRaw});
    return;
  }
  // Blank lines followed by more of the section belong to its body.
  for (Line& l : section.trailingBlank) section.lines.push_back(std::move(l));
  section.trailingBlank.clear();
  section.lines.push_back(Line{std::move(text), std::move(eol), std::move(raw), hasRaw});
  if (parsed.kind == ParsedLine::kEntry) {
    section.keys.emplace(foldedKey, section.lines.size() - 1);  // keeps the first
  }
}

// --- Looking up -----------------------------------------------------------------------------

const PrivateProfile::Section* PrivateProfile::FindSection(std::u16string_view name) const {
  // Names are trimmed and folded the same way AddLine stored them, so " lists " finds "[Lists]".
  auto it = sectionIndex_.find(Fold(Trim(name)));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

std::optional<std::u16string> PrivateProfile::Find(std::u16string_view section,
                                                   std::u16string_view key) const {
  const Section* s = FindSection(section);
  if (s == nullptr) return std::nullopt;
  auto it = s->keys.find(Fold(Trim(key)));
  if (it == s->keys.end()) return std::nullopt;
  // The value is taken by parsing the stored line again, so an entry rewritten by WriteString
  // reads back exactly as its new text.
  std::u16string_view value = ParseLine(s->lines[it->second].text).value;
  // Text held in memory stops at its first NUL.
  return std::u16string(value.substr(0, value.find(u'\0')));
}

std::u16string PrivateProfile::GetString(std::u16string_view section, std::u16string_view key,
                                         std::u16string_view fallback) const {
  std::optional<std::u16string> v = Find(section, key);
  return v ? *v : std::u16string(fallback);
}

int32_t PrivateProfile::GetInt(std::u16string_view section, std::u16string_view key,
                               int32_t fallback) const {
  std::optional<std::u16string> v = Find(section, key);
  if (!v) return fallback;
  // An empty value gives nullopt from ParseLeadingInt and so the fallback. A value without a
  // leading digit, such as "abc", gives 0.
  return ParseLeadingInt(*v).value_or(fallback);
}

size_t PrivateProfile::EntryCount(std::u16string_view section) const {
  const Section* s = FindSection(section);
  return s == nullptr ? 0 : s->keys.size();
}

std::optional<int32_t> PrivateProfile::ParseLeadingInt(std::u16string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (text[0] == u'-' || text[0] == u'+') {
    negative = text[0] == u'-';
    ++i;
  }
  // Digits accumulate in 64 bits and stop rising at 2^31, the one magnitude int32 holds only as a
  // negative. Example: "-99999999999" saturates at 2147483648 and becomes -2147483648;
  // "99999999999" is clamped to 2147483647; "12ab" gives 12; "-" gives 0.
  int64_t n = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    n = n * 10 + (text[i] - u'0');
    if (n > kLimit) n = kLimit;  // saturate: a huge number must not wrap into a small one
  }
  if (negative) n = -n;
  if (n > std::numeric_limits<int32_t>::max()) n = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(n);
}

// --- Writing --------------------------------------------------------------------------------

std::u16string PrivateProfile::DefaultEol() const { return defaultEol_.empty() ? u"\n" : defaultEol_; }

PrivateProfile::Section& PrivateProfile::SectionForWrite(std::u16string_view name) {
  std::u16string trimmed(Trim(name));
  auto it = sectionIndex_.find(Fold(trimmed));
  if (it != sectionIndex_.end()) return sections_[it->second];

  // A new section goes to the end of the file, after one blank line when the file has content.
  Section& last = sections_.back();
  // Only a section that has lines but no trailing blank gets the separating blank. The preamble of
  // an empty file has no lines, so a first new section starts at the top.
  if (!last.lines.empty() && last.trailingBlank.empty()) {
    last.trailingBlank.push_back(Line{u"", DefaultEol(), {}, false});
  }
  sections_.emplace_back();
  sectionIndex_.emplace(Fold(trimmed), sections_.size() - 1);
  Section& s = sections_.back();
  s.lines.push_back(Line{u"[" + trimmed + u"]", DefaultEol(), {}, false});
  return s;
}

void PrivateProfile::WriteString(std::u16string_view section, std::u16string_view key,
                                 std::u16string_view value) {
  // The value stops at its first NUL, as Find reads it, so the comparison below sees the value as
  // it would read back.
  std::u16string clean(value.substr(0, value.find(u'\0')));
  for (char16_t& c : clean) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  if (std::optional<std::u16string> current = Find(section, key); current && *current == clean) {
    return;  // already reads as this value: leave the line exactly as it stands
  }
  Section& s = SectionForWrite(section);
  const std::u16string folded = Fold(Trim(key));
  const std::u16string valueText = QuoteForFile(clean);
  auto it = s.keys.find(folded);
  if (it != s.keys.end()) {
    // Its raw bytes are dropped so that Serialize encodes the new text and CanHold checks it.
    Line& line = s.lines[it->second];
    // Keep the key as the file spells it.
    std::u16string newText(ParseLine(line.text).name);
    newText += u'=';
    newText += valueText;
    line.text = std::move(newText);
    line.hasRaw = false;
    line.raw.clear();
    return;
  }
  // A new entry goes at the end of lines, which places it before the section's trailing blanks.
  std::u16string newText(Trim(key));
  newText += u'=';
  newText += valueText;
  s.lines.push_back(Line{std::move(newText), DefaultEol(), {}, false});
  s.keys.emplace(folded, s.lines.size() - 1);
}

void PrivateProfile::WriteInt(std::u16string_view section, std::u16string_view key, int32_t value) {
  // to_string yields only ASCII digits and "-", which widen one to one.
  const std::string digits = std::to_string(value);
  WriteString(section, key, std::u16string(digits.begin(), digits.end()));
}

void PrivateProfile::DeleteKey(std::u16string_view section, std::u16string_view key) {
  auto it = sectionIndex_.find(Fold(Trim(section)));
  if (it == sectionIndex_.end()) return;
  Section& s = sections_[it->second];
  const std::u16string folded = Fold(Trim(key));
  if (s.keys.find(folded) == s.keys.end()) return;
  // The lines are rebuilt without every matching entry. All keys are then re-indexed, because the
  // removal shifts line positions.
  std::vector<Line> kept;
  kept.reserve(s.lines.size());
  for (Line& line : s.lines) {
    const ParsedLine parsed = ParseLine(line.text);
    if (parsed.kind == ParsedLine::kEntry && Fold(parsed.name) == folded) continue;
    kept.push_back(std::move(line));
  }
  s.lines = std::move(kept);
  s.keys.clear();
  for (size_t i = 0; i < s.lines.size(); ++i) {
    const ParsedLine parsed = ParseLine(s.lines[i].text);
    if (parsed.kind == ParsedLine::kEntry) s.keys.emplace(Fold(parsed.name), i);
  }
}

// --- Serializing ----------------------------------------------------------------------------

bool PrivateProfile::CanHold(Form form) const {
  // UTF-16 can store any code unit, lone surrogates included.
  if (form == Form::Utf16Le) return true;
  // Lines still holding their original bytes are written as they were when the form stays;
  // when it changes, every line is encoded from its text.
  const bool sameForm = form == form_;
  for (const Section& s : sections_) {
    for (const std::vector<Line>* lines : {&s.lines, &s.trailingBlank}) {
      for (const Line& line : *lines) {
        if (sameForm && line.hasRaw) continue;
        if (form == Form::Ansi) {
          bool lossy = false;
          AnsiEncode(line.text, &lossy);
          if (lossy) return false;
        } else if (HasLoneSurrogate(line.text)) {
          return false;
        }
      }
    }
  }
  return true;
}

// Example: an ANSI file into which a character outside the code page was written moves to UTF-8;
// only text with a lone surrogate moves on to UTF-16LE.
PrivateProfile::Form PrivateProfile::WriteForm() const {
  if (CanHold(form_)) return form_;
  if (CanHold(Form::Utf8)) return Form::Utf8;
  return Form::Utf16Le;
}

std::string PrivateProfile::Serialize() const {
  const Form form = WriteForm();
  const bool sameForm = form == form_;
  // Lines are flattened in file order, each section's trailing blanks after its body, so the
  // line-end rule below can see whether more follow.
  std::vector<const Line*> all;
  for (const Section& s : sections_) {
    for (const Line& l : s.lines) all.push_back(&l);
    for (const Line& l : s.trailingBlank) all.push_back(&l);
  }
  const std::string defaultEol = EncodeText(DefaultEol(), form);
  std::string out(MarkOf(form));
  // Example: "[s]\na=1" with no final end, after WriteString(u"s", u"b", u"2"), is written as
  // "[s]\n" and "a=1" from raw, then the default "\n", then "b=2\n".
  for (size_t i = 0; i < all.size(); ++i) {
    const Line& line = *all[i];
    if (sameForm && line.hasRaw) {
      out += line.raw;
    } else {
      out += EncodeText(line.text, form);
      out += EncodeText(line.eol, form);
    }
    // A line that was the last of the file, without a line end, needs one when more follow.
    if (line.eol.empty() && i + 1 < all.size()) out += defaultEol;
  }
  // oddTail_ is set only for UTF-16LE input, which can always be written as UTF-16LE again, so the
  // byte returns in that case.
  if (sameForm) out += oddTail_;
  return out;
}

bool PrivateProfile::Save(const std::filesystem::path& file, std::string* error) const {
  // The whole file is built in memory before the write begins.
  return WriteFileAtomically(file, Serialize(), error);
}
