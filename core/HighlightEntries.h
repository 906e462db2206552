#pragma once
// The entries of a highlight definition, as a document's text store holds them. The colouring
// pass reads them; the store owns them and deletes them with the definition.

#include <cstdint>
#include <string>

struct CKeywordInfo {
  std::u16string word;
  uint32_t color = 0;  // COLORREF 0x00BBGGRR
};

struct CQuoteInfo {
  std::u16string startText;  // the opening delimiter
  std::u16string endText;    // the closing delimiter
  uint32_t color = 0;
};

// An endText of a single LF makes a line comment; anything else a block comment.
struct CCommentInfo {
  std::u16string startText;
  std::u16string endText;
  uint32_t color = 0;
};
