#pragma once
// Numbers in brace counts and counter tokens: optional white space and sign, then 0x/0X for
// hexadecimal, a leading 0 for octal, else decimal; reading stops at the first unit that does
// not fit and no digits give 0. Values beyond the 32-bit range saturate at its ends.

#include <cstdint>
#include <string_view>

namespace qmregex {

std::int32_t ReadNumber(std::u16string_view text);

}  // namespace qmregex
