#pragma once
// Writing a decoded text out again in an encoding. A text that cannot lose a character in its
// encoding goes out a slice at a time, so its encoded bytes never exist whole: for a big text
// that is as much fresh memory saved as the output is long.

#include <cstdio>
#include <string_view>

#include "core/TextEncoding.h"

// False for the encodings every code unit can be written in (UTF-8 and UTF-16, with or without
// mark); true for those where a character may have no bytes (Shift-JIS, EUC-JP, JIS).
bool CanLoseCharacters(TextEncoding encoding);

// Writes text to out in the encoding (its mark first when withBom is set), a slice at a time,
// never splitting a surrogate pair. False when writing failed. Only for encodings that cannot
// lose a character: a caller with another encoding encodes the whole text first and checks it.
bool WriteEncodedInSlices(std::FILE* out, std::u16string_view text, TextEncoding encoding, bool withBom);
