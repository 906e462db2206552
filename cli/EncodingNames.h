#pragma once
// The encoding names qmorph accepts on its command line.

#include <optional>
#include <string>
#include <string_view>

#include "core/TextEncoding.h"

// auto, utf16be, utf16le, utf8bom, utf8, ansi (or sjis, cp932), euc, jis; case does not matter.
std::optional<TextEncoding> ParseEncodingName(std::string_view name);
// The list for help texts and error messages.
const char* EncodingNameList();
// Reads a whole file, or standard input for "-"; returns 0 or an errno.
int ReadInput(const std::string& path, std::string& bytes);
