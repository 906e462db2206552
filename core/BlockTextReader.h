#pragma once
// Reading a file into its UTF-16 text a block at a time, so that its bytes are never held
// whole: for a big file that is as much fresh memory saved as the file is long, and fresh
// memory is much of the cost of reading it.
//
// It gives exactly what CTextDecoder gives for the same bytes, but only where no test needs
// the whole file: text the decoder takes for UTF-8 (with no mark) or for ASCII with no escape
// (which could make it JIS), and text in a code page the user chose. For anything else it gives
// up and the caller reads the file the usual way, from its start.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/TextEncoding.h"

struct BlockReadText {
  std::u16string text;
  TextEncoding encoding = Auto;                   // Utf8, or Ansi for pure ASCII
  std::size_t nulPosition = std::u16string::npos;  // the first U+0000, as CTextDecoder reports it
  std::size_t lost = 0;                            // as CTextDecoder::lost reports it
};

enum class BlockRead {
  Done,        // out holds the text
  NotForMe,    // the file is other text: read it the usual way
  Failed,      // reading failed: *error holds the errno
  Stopped,     // the sink asked to stop (the streaming readers below)
};

// Reads the open file `fd` from where it stands to its end. sizeHint, the file's size if known,
// saves regrowing the text. With forcedUtf8 the text is read as UTF-8 was chosen for it (the
// encoding is then Utf8 even for ASCII, and an escape changes nothing). With
// requireWellFormed it also gives up on bytes that are not well-formed UTF-8 (see
// IsWellFormedUtf8): what it then reads always comes back from its text.
BlockRead ReadUtf8InBlocks(int fd, std::size_t sizeHint, BlockReadText& out, int* error,
                           bool forcedUtf8 = false, bool requireWellFormed = false,
                           std::size_t block = std::size_t{1} << 20);

// Shift-JIS (through the ANSI code page) or EUC-JP read in blocks, for a file the user said is
// in that encoding: no detection needs the whole file then. A block is cut after its last byte
// that no trail byte can be (below 0x40 in Shift-JIS, below 0x80 in EUC-JP), so each
// character is decoded whole, as in one pass over the file.
BlockRead ReadCodePageInBlocks(int fd, TextEncoding encoding, std::size_t sizeHint, BlockReadText& out,
                               int* error, std::size_t block = std::size_t{1} << 20);

// For a regular file open at fd: ReadUtf8InBlocks when the open encoding (see
// GetForcedOpenEncoding) is Auto or Utf8, ReadCodePageInBlocks when it is Ansi or Euc (not
// with requireWellFormed). Otherwise, or when the file is not for it, NotForMe with the file
// back where it stood.
BlockRead ReadRegularFileInBlocks(int fd, BlockReadText& out, int* error, bool requireWellFormed);

// The streaming forms of the readers above, for callers that use the text as it comes and keep
// none of it: each block's text is handed to `take` (false stops the reading), and what the
// whole-text forms put beside the text is in info. The verdict comes only at the end: pieces
// handed over before NotForMe are not the file's text and must be thrown away.
using BlockTextSink = std::function<bool(std::u16string_view piece)>;

struct BlockReadInfo {
  TextEncoding encoding = Auto;
  std::size_t nulPosition = std::u16string::npos;
  std::size_t units = 0;  // the length of the text handed over
  std::size_t lost = 0;   // as CTextDecoder::lost reports it
};

BlockRead StreamUtf8Blocks(int fd, const BlockTextSink& take, BlockReadInfo& info, int* error,
                           bool forcedUtf8 = false, bool requireWellFormed = false,
                           std::size_t block = std::size_t{1} << 20);
BlockRead StreamCodePageBlocks(int fd, TextEncoding encoding, const BlockTextSink& take, BlockReadInfo& info,
                               int* error, std::size_t block = std::size_t{1} << 20);
// ReadRegularFileInBlocks streamed; after NotForMe or Stopped the file is back where it stood.
BlockRead StreamRegularFileBlocks(int fd, const BlockTextSink& take, BlockReadInfo& info, int* error,
                                  bool requireWellFormed, std::size_t block = std::size_t{1} << 20);
