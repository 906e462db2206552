#pragma once
// CColorString: the text store of one document. It holds the whole text as one UTF-16 string
// (line ends as they were: CR LF or LF), the index of line starts, one foreground and one
// background colour per code unit, and the state the colouring and search-hit passes keep.
//
// Positions and counts are 32-bit code-unit offsets. Only LF ends a line; a CR before it is an
// ordinary character of its line. The text never holds U+0000: every way in stops at the first
// NUL.
//
// Line index invariants, once built (CheckLines verifies them):
//   - entry 0 starts at 0, and there is one more entry per LF, starting just after that LF;
//   - starts ascend strictly, so the line count is the number of LF plus one (the empty text
//     has one line; a text ending in LF has an empty last line starting at the text's length);
//   - a line runs from its start up to, not including, the LF that ends it;
//   - both colour arrays are exactly as long as the text.
// Before the first build the index is empty and every operation treats it as the single line 0.
// Inside a BeginUpdate/EndUpdate batch the index may be stale; the outermost EndUpdate rebuilds.
//
// Locks: the store itself is the text lock (recursive; guards text, index and the colour pass
// fields); each colour array has its own lock. Order: text lock first, then at most one colour
// lock; nothing takes a colour lock and then the text lock.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ColorArray.h"
#include "core/HighlightEntries.h"
#include "core/ThreadLock.h"

struct LineEntry {
  uint16_t state = 0;  // bit 0: bookmarked; other bits 0
  int32_t start = 0;   // offset of the line's first code unit
};

inline constexpr uint16_t kLineBookmark = 1;
inline constexpr uint32_t kDefaultForeColor = 0x000000;
inline constexpr uint32_t kDefaultBackColor = 0xFFFFFF;
inline constexpr int kKeywordBucketCount = 113;

class CColorString : public CThreadLock {
public:
  CColorString();
  virtual ~CColorString();
  CColorString(const CColorString&) = delete;
  CColorString& operator=(const CColorString&) = delete;

  // A batch of changes: the line index is rebuilt when the outermost EndUpdate closes it.
  virtual void BeginUpdate();
  virtual void EndUpdate();
  int32_t updateDepth() const { return updateDepth_; }

  // Replaces the whole text (up to its first NUL) inside BeginUpdate/EndUpdate; the colours go
  // back to the defaults on the rebuild. False, with nothing changed, for a text longer than an
  // offset can address.
  bool Assign(std::u16string_view text);
  bool Assign(const char16_t* text);
  bool Assign(std::u16string&& text);

  // Inserts str (up to its first NUL) at pos, 0 <= pos <= length, with default colours, and
  // updates the index. False, with nothing changed, for a position out of range or a text that
  // would grow too long. An empty string changes nothing.
  bool Insert(int32_t pos, std::u16string_view str);
  bool Insert(int32_t pos, const char16_t* str);
  bool InsertChar(int32_t pos, char16_t ch);
  // Removes count units from pos (cut at the end of the text). False for pos out of range.
  bool Erase(int32_t pos, int32_t count);

  int32_t GetLength() const;
  // The last line whose start is <= pos; reads the index without the lock.
  int32_t LineFromPos(int32_t pos) const;
  int32_t LineStart(int32_t line) const;  // 0 for a line out of range
  int32_t LineCount() const;              // 1 for an empty index
  uint16_t LineState(int32_t line) const;
  void SetLineState(int32_t line, uint16_t state);
  // Clears every line's flags (bookmarks); a text newly read starts without any.
  void ClearLineStates();
  // The index itself, for views that walk it; hold the text lock while reading.
  const std::vector<LineEntry>& Lines() const { return lines_; }
  void RebuildLines();

  // Reads. GetChar and GetText take no lock (the user-interface thread is the only writer).
  char16_t GetChar(int32_t pos) const;  // 0 for a position out of range
  std::u16string GetLine(int32_t line) const;  // without its LF, with its CR
  std::u16string GetText(int32_t from, int32_t to) const;  // cut at the end; empty if from > length
  // The text itself; hold the text lock while using it. NUL-terminated.
  const std::u16string& Text() const { return text_; }

  // Checks the invariants above; on failure describes the first broken one in *problem.
  bool CheckLines(std::string* problem = nullptr) const;

  void ClearHighlightDefinition();

  // Colours, one per code unit, each array with its own lock.
  CColorArray foreColors;
  CColorArray backColors;
  const uint32_t defaultFore = kDefaultForeColor;
  const uint32_t defaultBack = kDefaultBackColor;

  // Found by the last full rebuild; the view corrects it when it measures a wider line.
  int32_t longestLine = 0;

  // The current highlight definition, owned by the store.
  std::array<std::vector<std::unique_ptr<CKeywordInfo>>, kKeywordBucketCount> keywordBuckets;
  std::vector<std::unique_ptr<CCommentInfo>> comments;
  std::vector<std::unique_ptr<CQuoteInfo>> quotes;
  bool hasComments = false;

  // Search-hit highlighting: 0 off, 1 regular expression, 2 plain text.
  int32_t searchMode = 0;
  std::u16string searchText;
  // searchRegex (the compiled form of searchText in mode 1) joins here once the regular
  // expression engine is available; the store only makes and releases it.

  // The colouring pass's window and progress (written by the view and the pass).
  int32_t colorFromLine = 0;
  int32_t colorToLine = 0;
  int32_t colorFrontier = 0;  // written under the text lock
  int32_t coloredFrom = 0;
  int32_t coloredTo = 0;
  int32_t colorScrollKind = 0;

private:
  bool AssignLocked(std::u16string&& text);
  void UpdateLines(int32_t pos, const char16_t* str, int32_t count);
  bool InsertChecked(int32_t pos, std::u16string_view str);

  std::u16string text_;
  std::vector<LineEntry> lines_;
  int32_t updateDepth_ = 0;
};
