#pragma once
// The text of a template counter (\C{start,format,step}). Formats come from list files, so
// no format ever reaches printf: this formats the integer itself.
//
// A format is literal text with %% for a percent sign and at most one integer conversion:
// %[flags -+ #0][width][.precision][length hh h l ll j z t][d i u x X o]. A format with any
// other conversion (%s, %n, %*d, %f, a lone %) or with two conversions is taken as literal
// text exactly as written. The empty format means %d. The result is cut to
// kCounterTextMax code units (the size of a counter's text in list files written so far).

#include <cstdint>
#include <string>
#include <string_view>

namespace qmregex {

inline constexpr std::size_t kCounterTextMax = 127;

std::u16string FormatCounter(std::u16string_view format, std::int32_t value);

}  // namespace qmregex
