#include "core/BlockTextReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/AnsiCodePage.h"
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

BlockRead StreamUtf8Blocks(int fd, const BlockTextSink& take, BlockReadInfo& info, int* error, bool forcedUtf8,
                           bool requireWellFormed, std::size_t block) {
  info = BlockReadInfo{};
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
    if (info.nulPosition == std::u16string::npos && ready.find('\0') != std::string_view::npos)
      info.nulPosition = info.units + piece.find(u'\0');
    info.units += piece.size();
    if (!take(piece)) return BlockRead::Stopped;
    total += ready.size();
    if (atEnd) break;
    kept = filled - whole;
    std::memmove(b, b + whole, kept);
  }
  // Pure ASCII is read through the code page, which maps it to itself, unless an escape makes
  // the detection take it for JIS; a file of fewer than 2 bytes has no encoding of its own.
  if ((!high && escape && !forcedUtf8) || total < 2) return BlockRead::NotForMe;
  info.encoding = high || forcedUtf8 ? Utf8 : Ansi;
  return BlockRead::Done;
}

BlockRead StreamCodePageBlocks(int fd, TextEncoding encoding, const BlockTextSink& take, BlockReadInfo& info,
                               int* error, std::size_t block) {
  info = BlockReadInfo{};
  // No trail byte is this low: a byte below it always ends a character.
  const auto standsAlone = static_cast<unsigned char>(encoding == Euc ? 0x80 : 0x40);
  std::string window;  // what the last cut left over, then the block read after it
  std::size_t total = 0;
  for (;;) {
    const std::size_t kept = window.size();
    if (kept > block) return BlockRead::NotForMe;  // a whole block with no place to cut
    window.resize(kept + block);
    ssize_t got;
    do got = ::read(fd, window.data() + kept, block);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
      if (error) *error = errno;
      return BlockRead::Failed;
    }
    window.resize(kept + static_cast<std::size_t>(got));
    const bool atEnd = got == 0;
    std::size_t whole = window.size();
    if (!atEnd)
      while (whole > 0 && static_cast<unsigned char>(window[whole - 1]) >= standsAlone) --whole;
    const std::string_view ready(window.data(), whole);
    std::size_t lost = 0;
    const std::u16string piece = encoding == Euc ? DecodeEuc(ready, &lost) : AnsiDecode(ready, &lost);
    info.lost += lost;
    if (info.nulPosition == std::u16string::npos)
      if (const std::size_t nul = piece.find(u'\0'); nul != std::u16string::npos) info.nulPosition = info.units + nul;
    info.units += piece.size();
    if (!take(piece)) return BlockRead::Stopped;
    total += whole;
    window.erase(0, whole);
    if (atEnd) break;
  }
  if (total < 2) return BlockRead::NotForMe;  // too short to have an encoding of its own
  info.encoding = encoding;
  return BlockRead::Done;
}

namespace {

// A sink gathering the pieces into out.text, which is made room for first: every unit takes at
// least one byte, so the text is never longer than the file.
BlockTextSink Gather(BlockReadText& out, std::size_t sizeHint) {
  out = BlockReadText{};
  out.text.reserve(sizeHint);
  AdviseHugePages(out.text.data(), sizeHint * sizeof(char16_t));
  return [&out](std::u16string_view piece) {
    out.text += piece;
    return true;
  };
}

BlockRead Gathered(BlockRead read, const BlockReadInfo& info, BlockReadText& out) {
  out.encoding = info.encoding;
  out.nulPosition = info.nulPosition;
  out.lost = info.lost;
  return read;
}

}  // namespace

BlockRead ReadUtf8InBlocks(int fd, std::size_t sizeHint, BlockReadText& out, int* error, bool forcedUtf8,
                           bool requireWellFormed, std::size_t block) {
  BlockReadInfo info;
  const BlockTextSink take = Gather(out, sizeHint);
  return Gathered(StreamUtf8Blocks(fd, take, info, error, forcedUtf8, requireWellFormed, block), info, out);
}

BlockRead ReadCodePageInBlocks(int fd, TextEncoding encoding, std::size_t sizeHint, BlockReadText& out,
                               int* error, std::size_t block) {
  BlockReadInfo info;
  const BlockTextSink take = Gather(out, sizeHint);
  return Gathered(StreamCodePageBlocks(fd, encoding, take, info, error, block), info, out);
}

namespace {

// The checks and the way back of the regular-file readers below: `read` is called with the
// chosen encoding (Auto or Utf8 for the UTF-8 reader, else a code page) and the bytes left in
// the file; the file is put back where it stood when it gives up or is stopped.
template <class Read>
BlockRead ReadRegular(int fd, bool requireWellFormed, int* error, Read read) {
  const TextEncoding forced = GetForcedOpenEncoding();
  const bool codePage = (forced == Ansi || forced == Euc) && !requireWellFormed;
  struct stat st {};
  if ((forced != Auto && forced != Utf8 && !codePage) || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return BlockRead::NotForMe;
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at < 0) return BlockRead::NotForMe;
  const std::size_t size = st.st_size > at ? static_cast<std::size_t>(st.st_size - at) : 0;
  const BlockRead got = read(forced, size);
  if ((got == BlockRead::NotForMe || got == BlockRead::Stopped) && ::lseek(fd, at, SEEK_SET) != at) {
    if (error) *error = errno;
    return BlockRead::Failed;
  }
  return got;
}

}  // namespace

BlockRead ReadRegularFileInBlocks(int fd, BlockReadText& out, int* error, bool requireWellFormed) {
  const BlockRead read = ReadRegular(fd, requireWellFormed, error, [&](TextEncoding forced, std::size_t size) {
    return forced == Ansi || forced == Euc ? ReadCodePageInBlocks(fd, forced, size, out, error)
                                           : ReadUtf8InBlocks(fd, size, out, error, forced == Utf8, requireWellFormed);
  });
  if (read == BlockRead::NotForMe) out = BlockReadText{};
  return read;
}

BlockRead StreamRegularFileBlocks(int fd, const BlockTextSink& take, BlockReadInfo& info, int* error,
                                  bool requireWellFormed, std::size_t block) {
  return ReadRegular(fd, requireWellFormed, error, [&](TextEncoding forced, std::size_t) {
    return forced == Ansi || forced == Euc
               ? StreamCodePageBlocks(fd, forced, take, info, error, block)
               : StreamUtf8Blocks(fd, take, info, error, forced == Utf8, requireWellFormed, block);
  });
}
