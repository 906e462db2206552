#pragma once
// Whether a file's bytes come back unchanged when its decoded text is encoded again: text that
// would not is never rewritten, and a search of a tree passes it over. Most text is ASCII or
// well-formed UTF-8, which always comes back, so those are recognised from the bytes alone and
// only the rest is encoded again and compared.

#include <string>
#include <string_view>

#include "core/TextEncoding.h"

// True when no byte has its high bit set.
bool IsAscii(std::string_view bytes);

// True when `bytes` are UTF-8 as the standard defines it: no overlong form, no surrogate,
// nothing past U+10FFFF, no sequence cut short. Such bytes decode and encode back unchanged.
bool IsWellFormedUtf8(std::string_view bytes);

// True when `text`, decoded from `bytes` as `encoding`, encodes back to exactly `bytes` with
// no character lost (the encoding's mark, if the bytes begin with one, included).
bool BytesComeBack(std::string_view bytes, std::u16string_view text, TextEncoding encoding);
