#pragma once
// UTF-8 to UTF-16 with AVX2, for Utf8Decode in TextDecoder.cpp: the same lenient decoding and,
// with kCheck, the same IsUtf8 test on the way (false at the first byte that fails it;
// *multiByte then tells whether a multi-byte sequence was seen). Only where CpuHasAvx2().

#include <string>
#include <string_view>

#include "core/CpuFeatures.h"

#if QM_AVX2_PATHS
template <bool kCheck>
__attribute__((target("avx2"))) bool Utf8DecodeAvx2(std::string_view bytes, std::u16string& out, bool* multiByte);
#endif
