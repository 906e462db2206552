/*
 * Keeps the document text, its two colour arrays and the line-start index in step. Assign, Insert
 * and Erase edit the text and both colour arrays under the text lock, taking each colour lock only
 * inside it. They then fix the index: Assign through a full RebuildLines in the outermost
 * EndUpdate, and Insert and Erase through UpdateLines, which shifts only the entries after the
 * edit. RebuildLines also resets both colour arrays to the defaults and carries line states over
 * by line number. All input is cut at its first NUL, and a change is refused when the text would
 * outgrow an int32_t offset.
 */
#include "core/ColorString.h"

#include "core/UnitScan.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

using Guard = std::lock_guard<const CThreadLock>;

// Offsets and counts are int32_t, so the text may hold at most this many units.
constexpr size_t kMaxLength = static_cast<size_t>(std::numeric_limits<int32_t>::max());

std::u16string_view UpToNul(std::u16string_view text) {
  return text.substr(0, FindUnit(text.data(), 0, text.size(), u'\0'));
}

// Inserts units (which must not point into text) into text at `at`.
void InsertUnits(std::u16string& text, size_t at, std::u16string_view units) {
  const size_t old = text.size();
  // The string grows first, then its tail moves right by the inserted length before the units are
  // copied in. The resize may move the buffer, which is why units must not point into text.
  text.resize(old + units.size());
  char16_t* d = text.data();
  std::memmove(d + at + units.size(), d + at, (old - at) * sizeof(char16_t));
  std::memcpy(d + at, units.data(), units.size() * sizeof(char16_t));
}

// Holds a colour array's lock for a scope, inside the text lock.
class ColorGuard {
public:
  explicit ColorGuard(const CColorArray& a) : a_(a) { a_.Lock(); }
  ~ColorGuard() { a_.Unlock(); }
  ColorGuard(const ColorGuard&) = delete;
  ColorGuard& operator=(const ColorGuard&) = delete;

private:
  const CColorArray& a_;
};

}  // namespace

CColorString::CColorString() = default;

CColorString::~CColorString() { ClearHighlightDefinition(); }

void CColorString::BeginUpdate() {
  Guard g(*this);
  // A depth below zero counts as no batch open, so this one becomes the outermost.
  updateDepth_ = updateDepth_ < 0 ? 1 : updateDepth_ + 1;
}

void CColorString::EndUpdate() {
  Guard g(*this);
  // Only the outermost close rebuilds; a nested batch only counts down.
  if (--updateDepth_ == 0) RebuildLines();
}

bool CColorString::AssignLocked(std::u16string&& text) {
  // The text is cut at its first NUL before the length check, so units after it are not counted.
  text.resize(FindUnit(text.data(), 0, text.size(), u'\0'));
  if (text.size() > kMaxLength) return false;
  BeginUpdate();
  {
    Guard g(*this);
    text_ = std::move(text);
    {
      ColorGuard c(foreColors);
      // Only the new length matters here. When EndUpdate closes the outermost batch, the rebuild
      // resets both arrays to the default colours.
      foreColors.Resize(text_.size(), 0);
    }
    {
      ColorGuard c(backColors);
      backColors.Resize(text_.size(), 0);
    }
  }
  EndUpdate();
  return true;
}

bool CColorString::Assign(std::u16string_view text) {
  text = UpToNul(text);
  if (text.size() > kMaxLength) return false;
  return AssignLocked(std::u16string(text));
}

bool CColorString::Assign(const char16_t* text) {
  // A null pointer is taken as the empty text.
  return Assign(text ? std::u16string_view(text) : std::u16string_view());
}

bool CColorString::Assign(std::u16string&& text) { return AssignLocked(std::move(text)); }

bool CColorString::InsertChecked(int32_t pos, std::u16string_view str) {
  str = UpToNul(str);
  // A piece of the store's own text changes under the insert: work from a copy.
  std::u16string own;
  // The range test includes one past the end of the text as well as every unit inside it.
  if (!str.empty() && str.data() >= text_.data() && str.data() <= text_.data() + text_.size()) {
    own.assign(str);
    str = own;
  }
  // An empty insert changes nothing; it only reports whether pos is in range.
  if (str.empty()) {
    Guard g(*this);
    return pos >= 0 && static_cast<size_t>(pos) <= text_.size();
  }
  {
    Guard g(*this);
    if (pos < 0 || static_cast<size_t>(pos) > text_.size()) return false;
    // Written as a subtraction so the sum cannot overflow. With the text already at kMaxLength,
    // any non-empty str is refused.
    if (str.size() > kMaxLength - text_.size()) return false;
    // The depth is raised around the edit, so it counts as inside a batch while the text and the
    // colour arrays briefly differ in length.
    ++updateDepth_;
    InsertUnits(text_, static_cast<size_t>(pos), str);
    {
      ColorGuard c(foreColors);
      // New units get the default colours. Each colour lock is taken inside the text lock, as the
      // lock order requires.
      foreColors.Insert(static_cast<size_t>(pos), str.size(), defaultFore);
    }
    {
      ColorGuard c(backColors);
      backColors.Insert(static_cast<size_t>(pos), str.size(), defaultBack);
    }
    --updateDepth_;
  }
  // The index is fixed after the text lock is released, and UpdateLines takes it again. str still
  // points at the inserted units (the copy in own if one was made), which UpdateLines scans for
  // LF.
  UpdateLines(pos, str.data(), static_cast<int32_t>(str.size()));
  return true;
}

bool CColorString::Insert(int32_t pos, std::u16string_view str) { return InsertChecked(pos, str); }

bool CColorString::Insert(int32_t pos, const char16_t* str) {
  return InsertChecked(pos, str ? std::u16string_view(str) : std::u16string_view());
}

bool CColorString::InsertChar(int32_t pos, char16_t ch) {
  return InsertChecked(pos, std::u16string_view(&ch, 1));
}

bool CColorString::Erase(int32_t pos, int32_t count) {
  {
    Guard g(*this);
    if (pos < 0 || static_cast<size_t>(pos) > text_.size()) return false;
    if (count <= 0) return true;
    // The count is cut at the end of the text. For example, pos 4 with count 10 on a 6-unit text
    // removes 2 units; at pos equal to the length nothing is removed.
    count = static_cast<int32_t>(std::min(static_cast<size_t>(count), text_.size() - static_cast<size_t>(pos)));
    if (count == 0) return true;
    ++updateDepth_;
    text_.erase(static_cast<size_t>(pos), static_cast<size_t>(count));
    {
      ColorGuard c(foreColors);
      foreColors.Erase(static_cast<size_t>(pos), static_cast<size_t>(count));
    }
    {
      ColorGuard c(backColors);
      backColors.Erase(static_cast<size_t>(pos), static_cast<size_t>(count));
    }
    --updateDepth_;
  }
  // A null str tells UpdateLines that units were removed rather than inserted.
  UpdateLines(pos, nullptr, count);
  return true;
}

int32_t CColorString::GetLength() const {
  Guard g(*this);
  return static_cast<int32_t>(text_.size());
}

int32_t CColorString::LineFromPos(int32_t pos) const {
  const size_t n = lines_.size();
  if (pos <= 0 || n < 2) return 0;
  if (pos >= lines_[n - 1].start) return static_cast<int32_t>(n - 1);
  // The last entry whose start is <= pos: an offset at a line's start belongs to that line, the
  // offset of an LF to the line it ends.
  auto it = std::upper_bound(lines_.begin(), lines_.end(), pos,
                             [](int32_t p, const LineEntry& e) { return p < e.start; });
  return static_cast<int32_t>(it - lines_.begin()) - 1;
}

int32_t CColorString::LineStart(int32_t line) const {
  Guard g(*this);
  if (line < 0 || static_cast<size_t>(line) >= lines_.size()) return 0;
  return lines_[static_cast<size_t>(line)].start;
}

int32_t CColorString::LineCount() const {
  Guard g(*this);
  // Before the first build, the empty index still counts as one line.
  return lines_.empty() ? 1 : static_cast<int32_t>(lines_.size());
}

uint16_t CColorString::LineState(int32_t line) const {
  Guard g(*this);
  if (line < 0 || static_cast<size_t>(line) >= lines_.size()) return 0;
  return lines_[static_cast<size_t>(line)].state;
}

void CColorString::SetLineState(int32_t line, uint16_t state) {
  Guard g(*this);
  if (line >= 0 && static_cast<size_t>(line) < lines_.size())
    lines_[static_cast<size_t>(line)].state = state;
}

void CColorString::ClearLineStates() {
  Guard g(*this);
  for (LineEntry& e : lines_) e.state = 0;
}

void CColorString::RebuildLines() {
  Guard g(*this);
  longestLine = 0;
  // Line states are saved by position before the index is cleared. The colour reset below makes
  // colouring start over.
  std::vector<uint16_t> states;
  states.reserve(lines_.size());
  for (const LineEntry& e : lines_) states.push_back(e.state);
  lines_.clear();
  {
    ColorGuard c(foreColors);
    foreColors.Reset(text_.size(), defaultFore);
  }
  {
    ColorGuard c(backColors);
    backColors.Reset(text_.size(), defaultBack);
  }
  lines_.push_back({0, 0});
  const char16_t* p = text_.data();
  const size_t n = text_.size();
  int64_t previousLf = -1;
  int64_t longest = -1;
  for (size_t i = FindUnit(p, 0, n, u'\n'); i < n; i = FindUnit(p, i + 1, n, u'\n')) {
    int64_t measure = static_cast<int64_t>(i) - previousLf;
    if (measure > longest) {
      longest = measure;
      longestLine = static_cast<int32_t>(lines_.size() - 1);
    }
    lines_.push_back({0, static_cast<int32_t>(i + 1)});
    previousLf = static_cast<int64_t>(i);
  }
  int64_t lastMeasure = static_cast<int64_t>(n) - previousLf;
  if (lastMeasure > longest) longestLine = static_cast<int32_t>(lines_.size() - 1);
  // Bookmarks stay with their line numbers, whatever text those lines now hold.
  for (size_t k = 0; k < std::min(states.size(), lines_.size()); ++k) lines_[k].state = states[k];
}

// Fixes the index after one edit of count units at pos. A non-null str means those units were
// inserted and are scanned for LF; a null str means they were removed. A count of 0 changes
// nothing.
void CColorString::UpdateLines(int32_t pos, const char16_t* str, int32_t count) {
  if (count == 0) return;
  {
    Guard g(*this);
    if (str) {
      // An index that was never built gains its entry 0, so the insert has a line to work from.
      if (lines_.empty()) lines_.push_back({0, 0});
      int32_t line = LineFromPos(pos);
      std::vector<LineEntry> added;
      for (int32_t i = 0; i < count; ++i)
        if (str[i] == u'\n') added.push_back({0, pos + i + 1});
      auto at = lines_.begin() + line + 1;
      // The new entries go right after the line holding pos, and the iterator is moved past them
      // so only the old entries shift. For example, inserting "x\ny" at 1 in "ab\ncde" (starts
      // {0,3}) adds 3 and moves the old 3 to 6, matching "ax\nyb\ncde".
      at = lines_.insert(at, added.begin(), added.end()) + static_cast<ptrdiff_t>(added.size());
      for (auto it = at; it != lines_.end(); ++it) it->start += count;
    } else if (!lines_.empty()) {
      int32_t a = LineFromPos(pos);
      int32_t b = LineFromPos(pos + count);
      // Entries a+1 through b started just after an LF inside the removed range, so they go. For
      // example, removing "b\n" (pos 1, count 2) from "ab\ncde" gives a = 0 and b = 1, leaving one
      // line for "acde".
      if (b > a) lines_.erase(lines_.begin() + a + 1, lines_.begin() + b + 1);
      for (auto it = lines_.begin() + a + 1; it != lines_.end(); ++it) it->start -= count;
    }
    // A colouring window past the new last line is pulled back to that line, with its frontier at
    // the line's start.
    if (!lines_.empty() && colorFromLine > static_cast<int32_t>(lines_.size()) - 1) {
      colorFromLine = static_cast<int32_t>(lines_.size()) - 1;
      colorFrontier = lines_.back().start;
    }
  }
}

char16_t CColorString::GetChar(int32_t pos) const {
  if (pos < 0 || static_cast<size_t>(pos) >= text_.size()) return 0;
  return text_[static_cast<size_t>(pos)];
}

std::u16string CColorString::GetLine(int32_t line) const {
  Guard g(*this);
  if (lines_.empty()) return line == 0 ? text_ : std::u16string();
  if (line < 0 || static_cast<size_t>(line) >= lines_.size()) return {};
  size_t from = static_cast<size_t>(lines_[static_cast<size_t>(line)].start);
  // A line ends just before the next line's start, that is at its LF. The last line runs to the
  // end of the text.
  size_t to = static_cast<size_t>(line) + 1 < lines_.size()
                  ? static_cast<size_t>(lines_[static_cast<size_t>(line) + 1].start) - 1
                  : text_.size();
  if (from > text_.size()) return {};
  // The min calls keep the length non-negative and inside the text, even while the index is stale
  // within a batch.
  return text_.substr(from, std::min(to, text_.size()) - std::min(from, to));
}

std::u16string CColorString::GetText(int32_t from, int32_t to) const {
  if (from < 0 || static_cast<size_t>(from) > text_.size() || to <= from) return {};
  return text_.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

bool CColorString::CheckLines(std::string* problem) const {
  Guard g(*this);
  auto fail = [problem](std::string what) {
    if (problem) *problem = std::move(what);
    return false;
  };
  // This is checked even before the first build, since the colour arrays must always match the
  // text's length.
  if (foreColors.size() != text_.size() || backColors.size() != text_.size())
    return fail("colour arrays differ in length from the text");
  if (lines_.empty()) return true;
  if (lines_[0].start != 0) return fail("line 0 does not start at 0");
  size_t line = 1;
  // Each LF must be followed by the next entry starting right after it, and no entries may be left
  // over at the end.
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] != u'\n') continue;
    if (line >= lines_.size()) return fail("fewer entries than LF + 1");
    if (lines_[line].start != static_cast<int32_t>(i + 1))
      return fail("line " + std::to_string(line) + " starts at " + std::to_string(lines_[line].start) +
                  ", not after the LF at " + std::to_string(i));
    ++line;
  }
  if (line != lines_.size()) return fail("more entries than LF + 1");
  for (const LineEntry& e : lines_)
    if (e.state & ~kLineBookmark) return fail("a line has flags other than the bookmark");
  return true;
}

void CColorString::ClearHighlightDefinition() {
  // Also run by the destructor. Clearing the vectors destroys the entries their unique_ptrs own.
  hasComments = false;
  for (auto& bucket : keywordBuckets) bucket.clear();
  comments.clear();
  quotes.clear();
}
