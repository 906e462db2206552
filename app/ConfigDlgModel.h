#pragma once
// The configuration dialog's values and how they reach the settings, without a window.

#include <cstdint>
#include <optional>
#include <string_view>

struct QuillmorphSettings;

// The tab stop box takes at most this many digits, so no stored width can overflow the
// view's pixel arithmetic.
inline constexpr int kTabStopDigits = 3;

struct ConfigValues {
  bool showSpace = false;
  bool showFullSpace = false;
  bool showTab = false;
  int32_t tabStop = 1;
};

ConfigValues ConfigFromSettings(const QuillmorphSettings& settings);

// The tab stop typed: nothing when the text is not a whole number of at most kTabStopDigits
// digits (blanks around it allowed); 0 becomes 1.
std::optional<int32_t> ParseTabStop(std::u16string_view text);

// OK: the three marks and the tab stop into the settings. The line-end mode is not among
// them: its radio buttons set it the moment they are clicked.
void StoreConfig(const ConfigValues& values, QuillmorphSettings& settings);
