/*
 * Moves the dialog's values to and from the settings, where the marks are integers: any nonzero
 * value reads as shown, and a shown mark is stored as 1. The tab stop is clamped to at least 1 in
 * both parsing and storing.
 */
#include "app/ConfigDlgModel.h"

#include <algorithm>

#include "settings/QuillmorphSettings.h"

ConfigValues ConfigFromSettings(const QuillmorphSettings& s) {
  return {s.showSpace != 0, s.showFullSpace != 0, s.showTab != 0, s.tabSize};
}

std::optional<int32_t> ParseTabStop(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  // Only ASCII blanks are trimmed. For example, " 012 " gives 12, "0" gives 1, and "1000" is
  // refused, so the result never exceeds 999.
  if (text.empty() || text.size() > static_cast<std::size_t>(kTabStopDigits)) return std::nullopt;
  int32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return std::max(value, 1);
}

void StoreConfig(const ConfigValues& values, QuillmorphSettings& s) {
  s.showSpace = values.showSpace ? 1 : 0;
  s.showFullSpace = values.showFullSpace ? 1 : 0;
  s.showTab = values.showTab ? 1 : 0;
  s.tabSize = std::max(values.tabStop, 1);
}
