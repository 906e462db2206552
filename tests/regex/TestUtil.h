#pragma once
// Helpers shared by the engine's tests: UTF-8 literals in, UTF-8 out, so that failure
// messages are readable.

#include <string>

#include "core/Utf.h"

inline std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }
inline std::string N(const std::u16string& s) { return Utf16ToUtf8(s); }
