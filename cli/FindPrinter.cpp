/*
 * Builds, in buffer_, the output for one file: each of Match, Json, Lines, Count and Name appends
 * whole lines that begin with the file name, and Colored alone decides whether a part is wrapped
 * in SGR sequences. Json escapes the name once into jsonName_ and adds offset_ to every start and
 * end, so SetOffset must come before the calls whose text is a window of the file. Nothing is
 * written out here; the caller takes the text through Buffer().
 */
#include "cli/FindPrinter.h"

#include <algorithm>
#include <string_view>

#include "cli/JsonText.h"
#include "core/Utf.h"

namespace {

constexpr const char* kNameColor = "35";
constexpr const char* kPlaceColor = "32";
constexpr const char* kSeparatorColor = "36";
constexpr const char* kMatchColor = "01;31";

}  // namespace

void FindPrinter::Colored(const char* sgr, std::string_view text) {
  if (!color_) {
    buffer_ += text;
    return;
  }
  // Line by line: the colour is closed before each line end and opened again after it.
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) {
      buffer_ += "\33[";
      buffer_ += sgr;
      buffer_ += "m\33[K";
      buffer_ += text.substr(at, end - at);
      buffer_ += "\33[m\33[K";
    }
    if (end == text.size()) break;
    buffer_ += '\n';
    at = end + 1;
  }
}

void FindPrinter::Separator() { Colored(kSeparatorColor, ":"); }

void FindPrinter::Match(const std::u16string& text, const FindHit& hit, std::size_t line,
                        std::size_t column) {
  Colored(kNameColor, name_);
  Separator();
  Colored(kPlaceColor, std::to_string(line));
  Separator();
  Colored(kPlaceColor, std::to_string(column));
  Separator();
  // The match is cut from text by its UTF-16 start and end and converted to UTF-8; line and column
  // are printed as the caller gives them.
  Colored(kMatchColor, Utf16ToUtf8(std::u16string_view(text).substr(
                           hit.match.start, hit.match.end - hit.match.start)));
  buffer_ += '\n';
}

void FindPrinter::Json(const std::u16string& text, const FindHit& hit, std::size_t line,
                       std::size_t column) {
  const std::u16string_view all(text);
  const auto slice = [&all](FindSpan s) { return all.substr(s.start, s.end - s.start); };
  if (jsonName_.empty()) AppendJsonString(jsonName_, Utf8ToUtf16(name_));
  buffer_ += "{\"file\":" + jsonName_;
  // Offsets count UTF-16 units, and pattern is the index of the query that found the match.
  buffer_ += ",\"line\":" + std::to_string(line) + ",\"column\":" + std::to_string(column) +
             ",\"start\":" + std::to_string(offset_ + hit.match.start) + ",\"end\":" +
             std::to_string(offset_ + hit.match.end) + ",\"pattern\":" + std::to_string(hit.query) +
             ",\"text\":";
  AppendJsonString(buffer_, slice(hit.match));
  buffer_ += ",\"groups\":[";
  for (std::size_t i = 0; i < hit.groups.size(); ++i) {
    const auto& [number, span] = hit.groups[i];
    if (i > 0) buffer_ += ',';
    buffer_ += "{\"group\":" + std::to_string(number) + ",\"start\":" + std::to_string(offset_ + span.start) +
               ",\"end\":" + std::to_string(offset_ + span.end) + ",\"text\":";
    AppendJsonString(buffer_, slice(span));
    buffer_ += '}';
  }
  buffer_ += "]}\n";
}

void FindPrinter::Lines(const std::u16string& text, std::size_t firstLine, std::size_t start,
                        std::size_t end, const std::vector<FindSpan>& spans) {
  // What the matches cover, as disjoint spans: matches of two patterns may overlap.
  std::vector<FindSpan> covered;
  // Needs spans sorted by start. A span that starts at or before the last covered end, touching
  // included, extends it: [2,5), [4,8) and [8,10) become [2,10).
  for (const FindSpan& s : spans) {
    if (!covered.empty() && s.start <= covered.back().end) covered.back().end = std::max(covered.back().end, s.end);
    else covered.push_back(s);
  }
  const std::u16string_view all(text);
  std::size_t next = 0;  // the first covered span that may still reach into a line
  for (std::size_t lineStart = start, line = firstLine;; ++line) {
    std::size_t lineEnd = all.find(u'\n', lineStart);
    if (lineEnd == std::u16string_view::npos || lineEnd > end) lineEnd = end;
    Colored(kNameColor, name_);
    Separator();
    Colored(kPlaceColor, std::to_string(line));
    Separator();
    std::size_t at = lineStart;
    // next is kept across lines, and a span that runs past lineEnd breaks out without advancing,
    // so the next line colours its rest. For "abc\ndef" and [1,6): line one colours "bc", and line
    // two starts at 4 and colours "de".
    for (; next < covered.size() && covered[next].start < lineEnd; ++next) {
      const std::size_t from = std::max(covered[next].start, at), to = std::min(covered[next].end, lineEnd);
      if (from < to) {
        buffer_ += Utf16ToUtf8(all.substr(at, from - at));
        Colored(kMatchColor, Utf16ToUtf8(all.substr(from, to - from)));
        at = to;
      }
      if (covered[next].end > lineEnd) break;  // it goes on on the next line
    }
    buffer_ += Utf16ToUtf8(all.substr(at, lineEnd - at));
    buffer_ += '\n';
    // Stops once the line reached end; otherwise the next line starts just after the '\n', which
    // is never coloured.
    if (lineEnd >= end) break;
    lineStart = lineEnd + 1;
  }
}

void FindPrinter::Count(std::size_t count) {
  Colored(kNameColor, name_);
  Separator();
  buffer_ += std::to_string(count);
  buffer_ += '\n';
}

void FindPrinter::Name() {
  Colored(kNameColor, name_);
  buffer_ += '\n';
}
