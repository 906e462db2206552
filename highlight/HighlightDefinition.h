#pragma once
// One highlight mode's definition as read from the definition file: its keywords, comment
// rules and quote rules, in file order. Documents take copies of the entries into their text
// store when they switch to the mode (HighlightMode.h).

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/HighlightEntries.h"

inline constexpr int kHighlightModeCount = 8;  // 0 "non" .. 7 "Customize4"

// Colours (0x00BBGGRR) of entries whose line gives none or an unreadable one.
inline constexpr uint32_t kDefaultKeywordColor = 0xCD0000;
inline constexpr uint32_t kDefaultQuoteColor = 0xC8C800;
inline constexpr uint32_t kDefaultCommentColor = 0x007800;

// Search hits: text colour and cell colour.
inline constexpr uint32_t kRegexHitFore = 0x00C8C8;
inline constexpr uint32_t kRegexHitBack = 0xC8C800;
inline constexpr uint32_t kPlainHitFore = 0x006464;
inline constexpr uint32_t kPlainHitBack = 0xFF9696;

struct HighlightDefinition {
  int32_t id = 0;  // the mode, 0..7
  std::vector<CKeywordInfo> keywords;
  std::vector<CCommentInfo> comments;
  std::vector<CQuoteInfo> quotes;
};

// The bucket of a keyword among the store's 113: the sum of its code units.
inline int KeywordBucket(std::u16string_view word) {
  uint32_t sum = 0;
  for (char16_t c : word) sum += c;
  return static_cast<int>(sum % 113u);
}

// A comment rule whose end is a single line feed runs to the end of its line.
inline bool IsLineComment(const CCommentInfo& c) { return c.endText == u"\n"; }
