#pragma once
// Conversions between UTF-16 and UTF-8 for text that crosses the program's edges (the command
// line, standard streams, file names). File contents go through the text codecs instead.

#include <string>
#include <string_view>

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// Invalid bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view bytes);
