#pragma once
// The decoded text of a command's input: a named file or standard input ("-"). A regular
// file of UTF-8 or ASCII text is read a block at a time (BlockTextReader.h), so its bytes are
// never held whole; anything else is read whole and decoded, detected or in the forced open
// encoding, as the editor opens it.

#include <cstddef>
#include <string>

#include "core/TextEncoding.h"

struct InputText {
  std::u16string text;
  TextEncoding encoding = Auto;  // as CTextDecoder reports it
  std::size_t nulPosition = std::u16string::npos;
  std::size_t lost = 0;  // as CTextDecoder::lost reports it
  bool readInBlocks = false;  // then, if asked for, its bytes come back from text and encoding
  std::string bytes;          // the bytes, when read whole
};

// 0, or the errno of a failure to open or read the input. With needComesBack a file is read
// in blocks only when its bytes come back from its text (see BytesComeBack).
int ReadInputText(const std::string& path, InputText& out, bool needComesBack);
