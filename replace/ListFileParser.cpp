/*
 * Splits the text into lines, drops empty lines, '#' lines and blank-only lines, and reads at most
 * two fields from each remaining line. ReadField consumes from a view it shares with
 * ParseListText, so the second call starts where the first stopped. HasListContent looks only at
 * the raw text and does not parse it.
 */
#include "replace/ListFileParser.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Reads one field from `rest`, leaving `rest` after it.
std::u16string ReadField(std::u16string_view& rest) {
  std::size_t i = 0;
  while (i < rest.size() && IsBlank(rest[i])) ++i;
  rest.remove_prefix(i);
  std::u16string field;
  if (rest.empty()) return field;
  char16_t quote = rest.front();
  // A quoted field: a doubled quote gives one quote character, and a missing closing quote takes
  // the rest of the line. For example, 'it''s' gives it's.
  if (quote == u'\'' || quote == u'"') {
    std::size_t j = 1;
    while (j < rest.size()) {
      if (rest[j] == quote) {
        if (j + 1 < rest.size() && rest[j + 1] == quote) {
          field.push_back(quote);
          j += 2;
          continue;
        }
        ++j;  // the closing quote
        break;
      }
      field.push_back(rest[j++]);
    }
    rest.remove_prefix(j);
    return field;
  }
  std::size_t j = 0;
  while (j < rest.size() && rest[j] != u' ' && rest[j] != u'\t') ++j;
  field.assign(rest.substr(0, j));
  rest.remove_prefix(j);
  return field;
}

}  // namespace

ListPairs ParseListText(std::u16string_view text) {
  ListPairs pairs;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", pos);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view line = text.substr(pos, end - pos);
    // Only the one line-end character found is skipped. In a CRLF pair, the LF then starts an
    // empty line.
    pos = end + 1;
    // Empty lines, including the one between CR and LF, end here.
    if (line.empty() || line.front() == u'#') continue;
    std::size_t last = line.size();
    while (last > 0 && IsBlank(line[last - 1])) --last;
    line = line.substr(0, last);
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (first == line.size()) continue;
    std::u16string_view rest = line.substr(first);
    std::u16string a = ReadField(rest);
    // When the line holds one field, this call finds `rest` empty and returns an empty string.
    std::u16string b = ReadField(rest);
    pairs.emplace_back(std::move(a), std::move(b));
  }
  return pairs;
}

bool HasListContent(std::u16string_view text) {
  return text.find_first_not_of(u"\r\n") != std::u16string_view::npos;
}
