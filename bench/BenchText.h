#pragma once
// Japanese-like text for the benchmarks, made in memory: sentences of hiragana, kanji,
// katakana, punctuation and some ASCII words, about 40 characters a line, CR LF or LF. Every
// character is in JIS X 0208, so each encoding (ISO-2022-JP included) can hold the text.

#include <cstddef>
#include <string>

// About `units` UTF-16 code units of text; the same seed gives the same text.
std::u16string MakeJapaneseText(size_t units, unsigned seed = 1);
