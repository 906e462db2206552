#include "cli/LiteralLines.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "cli/UnchangedTextCheck.h"
#include "core/ByteSearch.h"
#include "core/Utf.h"
#include "core/Utf8Counts.h"

namespace {

// Lines with the literal this close to the previous ones are handed on with them: one call for
// a few more bytes decoded is cheaper than two.
constexpr std::size_t kJoinGap = 512;

std::size_t LineStart(std::string_view bytes, std::size_t at) {
  const void* feed = at == 0 ? nullptr : ::memrchr(bytes.data(), '\n', at);
  return feed == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char*>(feed) - bytes.data()) + 1;
}
std::size_t LineEnd(std::string_view bytes, std::size_t at) {
  const std::size_t feed = bytes.find('\n', at);
  return feed == std::string_view::npos ? bytes.size() : feed + 1;
}

}  // namespace

bool LiteralLines::Usable(std::u16string_view literal) {
  return !literal.empty() && std::none_of(literal.begin(), literal.end(), [](char16_t c) {
    return c == u'\0' || c == u'\n' || (c >= 0xD800 && c <= 0xDFFF);
  });
}

LiteralLines::LiteralLines(std::u16string_view literal) : needle_(Utf16ToUtf8(std::u16string(literal))) {}

// The lines of chunk, which is whole lines of well-formed text, that hold the literal; line and
// offset are those of the chunk's start, and are moved to its end.
bool LiteralLines::VisitLines(std::string_view chunk, const Visit& visit, std::size_t& line,
                              std::size_t& offset) const {
  std::size_t counted = 0;  // line and offset are those of this byte
  auto countTo = [&](std::size_t to) {
    const Utf8Counts counts = CountUtf8(chunk.substr(counted, to - counted));
    line += counts.lineFeeds;
    offset += counts.units;
    counted = to;
  };
  for (std::size_t found = FindBytes(chunk, needle_); found != std::string_view::npos;) {
    const std::size_t start = LineStart(chunk, found);
    std::size_t end = LineEnd(chunk, found + needle_.size());
    for (found = FindBytes(chunk, needle_, end); found != std::string_view::npos && found - end < kJoinGap;
         found = FindBytes(chunk, needle_, end))
      end = LineEnd(chunk, found + needle_.size());
    countTo(start);
    if (!visit(chunk.substr(start, end - start), line, offset)) return false;
    countTo(end);
  }
  countTo(chunk.size());
  return true;
}

LiteralLines::Outcome LiteralLines::Scan(int fd, const Visit& visit, std::size_t block) const {
  Outcome outcome;
  // buffer[0, kept) holds the last chunk's unfinished line, and the next block is read after it.
  std::size_t capacity = 2 * block, kept = 0;
  std::unique_ptr<char[]> buffer(new char[capacity]);
  std::size_t line = 1, offset = 0;
  UnchangedTextCheck check;
  for (;;) {
    if (capacity - kept < block) {  // a line longer than the blocks read so far
      capacity = 2 * (kept + block);
      std::unique_ptr<char[]> bigger(new char[capacity]);
      std::memcpy(bigger.get(), buffer.get(), kept);
      buffer = std::move(bigger);
    }
    ssize_t got;
    do got = ::read(fd, buffer.get() + kept, block);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
      outcome.error = errno;
      return outcome;
    }
    const std::string_view window(buffer.get(), kept + static_cast<std::size_t>(got));
    const bool atEnd = got == 0;
    // The chunk ends after its last line feed: its bytes end a character there, and no match
    // goes past it.
    const std::size_t feed = atEnd ? std::string_view::npos : window.rfind('\n');
    const std::size_t end = atEnd ? window.size() : feed == std::string_view::npos ? 0 : feed + 1;
    const std::string_view chunk = window.substr(0, end);
    // What would make the decoder read the file otherwise ends the search here.
    if (!check.Take(chunk)) return outcome;
    if (!VisitLines(chunk, visit, line, offset)) {
      outcome.stopped = true;
      return outcome;
    }
    kept = window.size() - end;
    std::memmove(buffer.get(), buffer.get() + end, kept);
    if (atEnd) break;
  }
  outcome.applies = check.Holds();
  return outcome;
}
