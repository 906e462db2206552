#include "core/BlockUtf8Reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/HugePages.h"
#include "core/TextDecoder.h"
#include "core/TextRoundTrip.h"

namespace {

std::size_t SequenceLength(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where to end the part of a block that is checked and decoded now: before a character the
// block cuts, whose rest comes with the next block. Returns npos when the bytes before that
// character end in a sequence cut short: the UTF-8 test of the whole file fails there (the
// character's lead is no continuation byte), while a part ending there would pass it.
std::size_t CompleteEnd(std::string_view bytes) {
  std::size_t lead = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back)
    if (!IsContinuation(bytes[bytes.size() - back])) {
      lead = bytes.size() - back;
      break;
    }
  if (lead == bytes.size() || lead + SequenceLength(static_cast<unsigned char>(bytes[lead])) <= bytes.size())
    return bytes.size();  // nothing cut (or only continuation bytes, which the test refuses)
  std::size_t before = lead;
  while (before > 0 && lead - before < 4 && IsContinuation(bytes[before - 1])) --before;
  if (before == 0) return lead;  // the block began with continuation bytes: the test says no
  --before;
  return before + SequenceLength(static_cast<unsigned char>(bytes[before])) == lead ? lead
                                                                                    : std::string_view::npos;
}

}  // namespace

BlockRead ReadUtf8InBlocks(int fd, std::size_t sizeHint, BlockReadText& out, int* error, bool forcedUtf8,
                           bool requireWellFormed, std::size_t block) {
  out = BlockReadText{};
  // Every unit takes at least one byte: the text is never longer than the file.
  out.text.reserve(sizeHint);
  AdviseHugePages(out.text.data(), sizeHint * sizeof(char16_t));
  const std::unique_ptr<char[]> buffer(new char[block + 4]);
  std::u16string piece;  // one block's text, on its way into out.text
  char* const b = buffer.get();
  std::size_t kept = 0;  // bytes of a character cut by the previous block, at b[0, kept)
  bool high = false, escape = false;
  std::size_t total = 0;
  for (;;) {
    ssize_t got;
    do got = ::read(fd, b + kept, block);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
      if (error) *error = errno;
      return BlockRead::Failed;
    }
    const std::size_t filled = kept + static_cast<std::size_t>(got);
    const bool atEnd = got == 0;
    const std::string_view bytes(b, filled);
    // The window holds the file's first bytes until a block was consumed.
    if (total == 0 && !forcedUtf8 && (filled >= 3 || atEnd) && bytes.starts_with("\xEF\xBB\xBF"))
      return BlockRead::NotForMe;
    const std::size_t whole = atEnd ? filled : CompleteEnd(bytes);
    if (whole == std::string_view::npos) return BlockRead::NotForMe;
    const std::string_view ready = bytes.substr(0, whole);
    bool multiByte = false;
    if (!DecodeIfUtf8(ready, piece, &multiByte)) return BlockRead::NotForMe;
    if (requireWellFormed && !IsWellFormedUtf8(ready)) return BlockRead::NotForMe;
    high = high || multiByte;
    escape = escape || ready.find('\x1B') != std::string_view::npos;
    if (out.nulPosition == std::u16string::npos && ready.find('\0') != std::string_view::npos)
      out.nulPosition = out.text.size() + piece.find(u'\0');
    out.text += piece;
    total += ready.size();
    if (atEnd) break;
    kept = filled - whole;
    std::memmove(b, b + whole, kept);
  }
  // Pure ASCII is read through the code page, which maps it to itself, unless an escape makes
  // the detection take it for JIS; a file of fewer than 2 bytes has no encoding of its own.
  if ((!high && escape && !forcedUtf8) || total < 2) return BlockRead::NotForMe;
  out.encoding = high || forcedUtf8 ? Utf8 : Ansi;
  return BlockRead::Done;
}

BlockRead ReadRegularFileInBlocks(int fd, BlockReadText& out, int* error, bool requireWellFormed) {
  const TextEncoding forced = GetForcedOpenEncoding();
  struct stat st {};
  if ((forced != Auto && forced != Utf8) || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return BlockRead::NotForMe;
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at < 0) return BlockRead::NotForMe;
  const std::size_t size = st.st_size > at ? static_cast<std::size_t>(st.st_size - at) : 0;
  const BlockRead read = ReadUtf8InBlocks(fd, size, out, error, forced == Utf8, requireWellFormed);
  if (read == BlockRead::NotForMe) {
    out = BlockReadText{};
    if (::lseek(fd, at, SEEK_SET) != at) {
      if (error) *error = errno;
      return BlockRead::Failed;
    }
  }
  return read;
}
