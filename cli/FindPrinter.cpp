#include "cli/FindPrinter.h"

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
  buffer_ += ",\"line\":" + std::to_string(line) + ",\"column\":" + std::to_string(column) +
             ",\"start\":" + std::to_string(hit.match.start) + ",\"end\":" +
             std::to_string(hit.match.end) + ",\"pattern\":" + std::to_string(hit.query) +
             ",\"text\":";
  AppendJsonString(buffer_, slice(hit.match));
  buffer_ += ",\"groups\":[";
  for (std::size_t i = 0; i < hit.groups.size(); ++i) {
    const auto& [number, span] = hit.groups[i];
    if (i > 0) buffer_ += ',';
    buffer_ += "{\"group\":" + std::to_string(number) + ",\"start\":" + std::to_string(span.start) +
               ",\"end\":" + std::to_string(span.end) + ",\"text\":";
    AppendJsonString(buffer_, slice(span));
    buffer_ += '}';
  }
  buffer_ += "]}\n";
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
