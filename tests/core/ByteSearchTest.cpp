/*
 * Tests FindBytes against a one-place-at-a-time scan, once for each SIMD path that the fixture's
 * instantiation sets up. Fixed cases cover decoys and edges, random inputs from a four-byte
 * alphabet compare every result with the scan, and a text placed flush against an unreadable page
 * makes any read past its end fault.
 */
#include "core/ByteSearch.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

#include "tests/support/SimdPaths.h"

namespace {

class ByteSearchPaths : public SimdPathTest {};
QM_INSTANTIATE_FOR_SIMD_PATHS(ByteSearchPaths);

// The first occurrence one place at a time.
std::size_t FindByTheDefinition(const std::string& hay, const std::string& needle, std::size_t from) {
  // The bound is written as an addition, so it cannot underflow. It stops at the last start where
  // the whole needle still fits, which makes a needle longer than the rest of the text give npos.
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i)
    if (hay.compare(i, needle.size(), needle) == 0) return i;
  return std::string::npos;
}

TEST_P(ByteSearchPaths, FindsTheFirstOccurrence) {
  // Each case gives a start offset and the expected index. For example, 33 'a' followed by "axxb"
  // puts "ayyb" at 33 + 4 = 37, just after a decoy whose first and last bytes match.
  struct Case {
    const char* name;
    std::string hay, needle;
    std::size_t from, at;
  } cases[] = {
      {"at the start", "abcdef", "ab", 0, 0},
      {"ending the text", std::string(40, 'x') + "yz", "yz", 0, 40},
      {"first and last bytes agree, middle not", std::string(33, 'a') + "axxb" + "ayyb", "ayyb", 0, 37},
      {"from past the only one", "ab" + std::string(50, '-'), "ab", 1, std::string::npos},
      {"longer than the text", "abc", "abcd", 0, std::string::npos},
      {"one byte", std::string(70, 'q') + "r", "r", 0, 70},
      {"kana, whose lead byte is everywhere", "\xE3\x81\x82\xE3\x81\x84\xE3\x83\x95\xE3\x82\xA1", "\xE3\x83\x95", 0, 6},
      {"from the end", "abc", "c", 3, std::string::npos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindBytes(c.hay, c.needle, c.from), c.at);
  }
}

TEST_P(ByteSearchPaths, AgreesWithTheDefinitionOnRandomBytes) {
  // A small alphabet, so that first and last bytes agree often where the needle is not.
  std::mt19937 rng(2026);
  for (int round = 0; round < 4000; ++round) {
    std::string hay(rng() % 200, '\0'), needle(1 + rng() % 12, '\0');
    for (char& c : hay) c = "ab\xE3\x81"[rng() % 4];
    for (char& c : needle) c = "ab\xE3\x81"[rng() % 4];
    // Half the rounds plant the needle at a random place where it fits, so that matches are common
    // rather than left to chance.
    if (rng() % 2 && hay.size() >= needle.size()) hay.replace(rng() % (hay.size() - needle.size() + 1), needle.size(), needle);
    // The start runs up to hay.size() + 1, so one start past the end is exercised, and there npos
    // is expected.
    const std::size_t from = rng() % (hay.size() + 2);
    ASSERT_EQ(FindBytes(hay, needle, from), from > hay.size() ? std::string::npos : FindByTheDefinition(hay, needle, from))
        << testing::PrintToString(hay) << " " << testing::PrintToString(needle) << " from " << from;
  }
}

// The bytes are read where they lie: nothing past the end may be touched.
TEST_P(ByteSearchPaths, ReadsNothingPastTheText) {
  // Two pages are mapped and the second is made inaccessible, so end is the first byte that faults
  // and each hay ends exactly at the boundary.
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* map = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  ASSERT_EQ(::mprotect(static_cast<char*>(map) + page, page, PROT_NONE), 0);
  char* const end = static_cast<char*>(map) + page;
  for (std::size_t length = 0; length <= 100; ++length) {
    std::memset(end - length, 'a', length);
    const std::string_view hay(end - length, length);
    EXPECT_EQ(FindBytes(hay, "ab"), std::string::npos) << length;
    if (length >= 2) {
      // A 'b' in the last byte puts the only match at length - 2, the last possible start, so the
      // search must reach the very end without reading beyond it.
      end[-1] = 'b';
      EXPECT_EQ(FindBytes(hay, "ab"), length - 2) << length;
    }
  }
  ::munmap(map, 2 * page);
}

}  // namespace
