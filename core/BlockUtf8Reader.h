#pragma once
// Reading a UTF-8 (or plain ASCII) file into its UTF-16 text a block at a time, so that its
// bytes are never held whole: for a big file that is as much fresh memory saved as the file is
// long, and fresh memory is much of the cost of reading it.
//
// It gives exactly what CTextDecoder gives for the same bytes, but only for text the decoder
// takes for UTF-8 (with no mark) or for ASCII with no escape (which could make it JIS). For
// anything else it gives up and the caller reads the file the usual way, from its start.

#include <cstddef>
#include <string>

#include "core/TextEncoding.h"

struct BlockReadText {
  std::u16string text;
  TextEncoding encoding = Auto;                   // Utf8, or Ansi for pure ASCII
  std::size_t nulPosition = std::u16string::npos;  // the first U+0000, as CTextDecoder reports it
};

enum class BlockRead {
  Done,        // out holds the text
  NotForMe,    // the file is other text: read it the usual way
  Failed,      // reading failed: *error holds the errno
};

// Reads the open file `fd` from where it stands to its end. sizeHint, the file's size if known,
// saves regrowing the text. With forcedUtf8 the text is read as UTF-8 was chosen for it (the
// encoding is then Utf8 even for ASCII, and an escape changes nothing). With
// requireWellFormed it also gives up on bytes that are not well-formed UTF-8 (see
// IsWellFormedUtf8): what it then reads always comes back from its text.
BlockRead ReadUtf8InBlocks(int fd, std::size_t sizeHint, BlockReadText& out, int* error,
                           bool forcedUtf8 = false, bool requireWellFormed = false,
                           std::size_t block = std::size_t{1} << 20);

// ReadUtf8InBlocks for a regular file open at fd when the open encoding (see
// GetForcedOpenEncoding) is Auto or Utf8. Otherwise, or when the file is not for it, NotForMe
// with the file back where it stood.
BlockRead ReadRegularFileInBlocks(int fd, BlockReadText& out, int* error, bool requireWellFormed);
