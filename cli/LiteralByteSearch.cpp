#include "cli/LiteralByteSearch.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "cli/UnchangedTextCheck.h"
#include "core/ByteSearch.h"
#include "core/Utf8Counts.h"
#include "core/Utf.h"

namespace {

// How many bytes at the end of text begin a UTF-8 character that is not complete there (at
// most three): its check waits for the rest of it.
std::size_t IncompleteTail(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto c = static_cast<unsigned char>(text[text.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

LiteralByteSearch::LiteralByteSearch(std::u16string_view literal)
    : needle_(Utf16ToUtf8(std::u16string(literal))) {}

bool LiteralByteSearch::Applies(std::string_view bytes) {
  UnchangedTextCheck check;
  return check.Take(bytes) && check.Holds();
}

// Line and column at a byte offset, moved forward over the bytes passed. Counting is additive
// over any split of the bytes (a line feed resets the column to count from the byte after it),
// so the bytes may arrive in blocks that cut characters anywhere.
void LiteralByteSearch::Place::Pass(const char* p, const char* q) {
  const Utf8Counts counts = CountUtf8(std::string_view(p, static_cast<std::size_t>(q - p)));
  if (counts.lineFeeds == 0) {
    column += counts.characters;
    return;
  }
  line += counts.lineFeeds;
  p = static_cast<const char*>(::memrchr(p, '\n', static_cast<std::size_t>(q - p))) + 1;
  column = 1 + CountUtf8(std::string_view(p, static_cast<std::size_t>(q - p))).characters;
}

void LiteralByteSearch::Search(std::string_view bytes,
                               const std::function<bool(std::size_t, std::size_t)>& visit) const {
  Place place;
  std::size_t placed = 0;  // place is that of this offset
  for (std::size_t from = 0; from + needle_.size() <= bytes.size();) {
    const std::size_t at = FindBytes(bytes, needle_, from);
    if (at == std::string_view::npos) return;
    place.Pass(bytes.data() + placed, bytes.data() + at);
    placed = at;
    if (!visit(place.line, place.column)) return;
    from = at + needle_.size();
  }
}

LiteralByteSearch::FileOutcome LiteralByteSearch::SearchFile(int fd, std::size_t keep, std::size_t block) const {
  FileOutcome outcome;
  // The window holds the file's bytes from offset `base` on: what is left of the previous block
  // (the start of a match, or of a character the block cut) and the block read after it.
  const std::size_t tail = std::max<std::size_t>(needle_.size(), 4);
  const std::unique_ptr<char[]> window(new char[block + tail]);
  char* const w = window.get();
  std::size_t base = 0, filled = 0;  // w[0, filled) holds file bytes [base, base + filled)
  std::size_t searchFrom = 0;        // the next search starts at this offset ...
  std::size_t checkFrom = 0;         // ... and the UTF-8 check, which waits for cut characters
  std::size_t placed = 0;            // place is that of this offset
  Place place;
  UnchangedTextCheck check;
  for (;;) {
    ssize_t got;
    do got = ::read(fd, w + filled, block);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
      outcome.error = errno;
      return outcome;
    }
    const std::string_view fresh(w + filled, static_cast<std::size_t>(got));
    filled += fresh.size();
    const bool atEnd = got == 0;
    const std::size_t end = base + filled;
    // Anything that would make the decoder read the file otherwise ends the search here.
    const std::size_t checkTo = atEnd ? end : end - IncompleteTail(std::string_view(w, filled));
    if (!check.Take(std::string_view(w + (checkFrom - base), checkTo - checkFrom))) return outcome;
    checkFrom = checkTo;

    for (;;) {
      const std::size_t from = searchFrom - base;
      if (from + needle_.size() > filled) break;
      const std::size_t at = FindBytes(std::string_view(w, filled), needle_, from);
      if (at == std::string_view::npos) break;
      place.Pass(w + (placed - base), w + at);
      placed = base + at;
      if (outcome.count++ < keep) outcome.places.push_back(place);
      searchFrom = placed + needle_.size();
    }
    if (atEnd) break;
    // A match may still begin in the last needle-1 bytes, a character in the last three.
    const std::size_t keepFrom = std::max(searchFrom, end - std::min(end, needle_.size() - 1));
    place.Pass(w + (placed - base), w + (keepFrom - base));
    placed = searchFrom = keepFrom;
    const std::size_t dropTo = std::min(keepFrom, checkFrom);
    std::memmove(w, w + (dropTo - base), end - dropTo);
    filled = end - dropTo;
    base = dropTo;
  }
  outcome.applies = check.Holds();
  return outcome;
}
