#include "core/Utf8CheckAvx2.h"

#if QM_AVX2_PATHS
#include <immintrin.h>

#include <cstdint>
#include <cstring>

// Every fault of UTF-8 shows in a pair of neighbouring bytes, except a missing or surplus third
// or fourth byte. The pair faults are found with three table lookups per byte: the high nibble
// of the byte before, its low nibble, and the high nibble of the byte itself each give the set
// of faults they are part of, and a fault is there where all three agree. The third and fourth
// bytes are checked apart: a continuation byte after a continuation byte must be one, and a
// byte two after a three- or four-byte lead, or three after a four-byte lead, must be one.

namespace {

// The faults a pair of bytes (the one before, this one) can show, a bit each.
constexpr uint8_t kTooShort = 1 << 0;     // a lead or ASCII where a continuation byte is due
constexpr uint8_t kTooLong = 1 << 1;      // a continuation byte after ASCII
constexpr uint8_t kOverlong3 = 1 << 2;    // E0 80..9F
constexpr uint8_t kTooLarge = 1 << 3;     // F4 90..BF, F5..FF followed by 90..BF
constexpr uint8_t kSurrogate = 1 << 4;    // ED A0..BF
constexpr uint8_t kOverlong2 = 1 << 5;    // C0 or C1 as a lead
constexpr uint8_t kTooLarge1000 = 1 << 6; // F5..FF followed by 80..8F
constexpr uint8_t kOverlong4 = 1 << 6;    // F0 80..8F; shares the bit: its lead's low nibble tells
constexpr uint8_t kTwoConts = 1 << 7;     // a continuation byte after one: right only as 3rd/4th
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;  // faults any low nibble takes part in

// Indexed by the high nibble of the byte before.
alignas(16) constexpr uint8_t kByte1High[16] = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,  // ASCII
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,                                      // 8..B
    kTooShort | kOverlong2,                                                          // C
    kTooShort,                                                                       // D
    kTooShort | kOverlong3 | kSurrogate,                                             // E
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};                             // F
// Indexed by the low nibble of the byte before.
alignas(16) constexpr uint8_t kByte1Low[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,                           // 0
    kCarry | kOverlong2,                                                     // 1
    kCarry, kCarry,                                                          // 2, 3
    kCarry | kTooLarge,                                                      // 4
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,  // 5, 6
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,  // 7, 8
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,  // 9, A
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,  // B, C
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate,                         // D
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000};  // E, F
// Indexed by the high nibble of the byte itself.
alignas(16) constexpr uint8_t kByte2High[16] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,  // ASCII
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,             // 8
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,                              // 9
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                              // A
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                              // B
    kTooShort, kTooShort, kTooShort, kTooShort};                                             // C..F

__attribute__((target("avx2"))) inline __m256i Lookup(const uint8_t (&table)[16], __m256i nibbles) {
  const __m128i t = _mm_load_si128(reinterpret_cast<const __m128i*>(table));
  return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(t), nibbles);
}

__attribute__((target("avx2"))) inline __m256i HighNibbles(__m256i v) {
  return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

// The bytes one, two and three places before each byte of `cur`, `prev` being the block before.
template <int kBack>
__attribute__((target("avx2"))) inline __m256i Before(__m256i cur, __m256i prev) {
  // The 32 bytes ending kBack before cur's end, lane by lane: the upper lane of prev then cur's.
  const __m256i joined = _mm256_permute2x128_si256(prev, cur, 0x21);
  return _mm256_alignr_epi8(cur, joined, 16 - kBack);
}

__attribute__((target("avx2"))) inline __m256i PairFaults(__m256i cur, __m256i before1) {
  const __m256i byte1High = Lookup(kByte1High, HighNibbles(before1));
  const __m256i byte1Low = Lookup(kByte1Low, _mm256_and_si256(before1, _mm256_set1_epi8(0x0F)));
  const __m256i byte2High = Lookup(kByte2High, HighNibbles(cur));
  return _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);
}

// The faults of block cur after block prev: nonzero where there is one.
__attribute__((target("avx2"))) inline __m256i BlockFaults(__m256i cur, __m256i prev) {
  const __m256i pairs = PairFaults(cur, Before<1>(cur, prev));
  // Bytes whose lead two or three places back makes them a third or fourth byte get the top bit.
  const __m256i third = _mm256_subs_epu8(Before<2>(cur, prev), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i fourth = _mm256_subs_epu8(Before<3>(cur, prev), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i due = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  // kTwoConts is right exactly where a third or fourth byte is due; every other bit is a fault.
  return _mm256_xor_si256(due, pairs);
}

}  // namespace

__attribute__((target("avx2"))) bool IsWellFormedUtf8Avx2(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  __m256i prev = _mm256_setzero_si256();
  __m256i faults = _mm256_setzero_si256();
  bool prevAscii = true;  // the block before was ASCII: a block of ASCII after it needs no test
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i cur = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const bool ascii = _mm256_movemask_epi8(cur) == 0;
    if (!(ascii && prevAscii)) faults = _mm256_or_si256(faults, BlockFaults(cur, prev));
    prevAscii = ascii;
    prev = cur;
    // Now and then, so that a fault early in a long text ends the test soon.
    if ((i & 0xFFF) == 0 && !_mm256_testz_si256(faults, faults)) return false;
  }
  // The rest, padded with NUL: a sequence the end cuts meets an ASCII byte where its next byte
  // is due, which is the fault it is. The padding is a block of its own when nothing is left,
  // for the sequence that the last whole block cut.
  alignas(32) unsigned char last[32] = {};
  std::memcpy(last, p + i, n - i);
  const __m256i cur = _mm256_load_si256(reinterpret_cast<const __m256i*>(last));
  faults = _mm256_or_si256(faults, BlockFaults(cur, prev));
  return _mm256_testz_si256(faults, faults) != 0;
}

#endif
