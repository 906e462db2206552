// The matcher's scans over NUL-terminated text, on each instruction-set path, against a
// one-unit-at-a-time reference: the stop at every offset from every alignment of the start,
// strings that end at the last unit of a readable page, and a randomized sweep.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>

#include "regex/UnitScan.h"
#include "tests/support/SimdPaths.h"

using namespace qmregex;

namespace {

const char16_t* ReferenceUnitOrNul(const char16_t* p, char16_t c) {
  while (*p != c && *p != 0) ++p;
  return p;
}

const char16_t* ReferenceLineEndOrNul(const char16_t* p) {
  while (*p != u'\n' && *p != u'\r' && *p != 0) ++p;
  return p;
}

const char16_t* ReferenceWithin(const char16_t* p, char16_t c, size_t limit) {
  const char16_t* stop = ReferenceLineEndOrNul(p);
  const char16_t* unit = ReferenceUnitOrNul(p, c);
  const char16_t* first = std::min(stop, unit);
  return static_cast<size_t>(first - p) <= limit ? first : nullptr;
}

// Units that share a byte with the ones the scans stop at, or differ from them in the sign bit.
constexpr char16_t kNearMisses[] = {u'\u0A00', u'\u0D0D', u'\u010A', u'\u8000', u'\u800D', u'\u3042', u'\uFFFF'};

class RegexUnitScanPaths : public SimdPathTest {};
QM_INSTANTIATE_FOR_SIMD_PATHS(RegexUnitScanPaths);

// A field of one near miss, started at every unit of a 64-byte line, with the stop (the unit, a
// line end or the NUL) at every offset of the next blocks.
TEST_P(RegexUnitScanPaths, StopsAtEveryOffsetFromEveryAlignment) {
  constexpr size_t kUnits = 256;
  alignas(64) char16_t buffer[kUnits];
  struct Stop {
    char16_t unit;
    bool endsUnitScan;  // searching for u'\u3000'
    bool endsLine;
  } const stops[] = {{u'\u3000', true, false}, {u'\n', false, true}, {u'\r', false, true}, {u'\0', true, true}};
  for (char16_t field : kNearMisses) {
    for (const Stop& stop : stops) {
      for (size_t start = 0; start < 32; ++start) {
        for (size_t at = start; at < start + 100; ++at) {
          std::fill(buffer, buffer + kUnits, field);
          buffer[kUnits - 1] = 0;
          buffer[at] = stop.unit;
          SCOPED_TRACE(testing::Message() << std::hex << "field " << unsigned(field) << " stop " << unsigned(stop.unit)
                                          << std::dec << " start " << start << " at " << at);
          const char16_t* p = buffer + start;
          ASSERT_EQ(FindUnitOrNul(p, u'\u3000') - buffer, stop.endsUnitScan ? at : kUnits - 1);
          ASSERT_EQ(FindLineEndOrNul(p) - buffer, stop.endsLine ? at : kUnits - 1);
          // Bounded just before, at and after the stop.
          for (size_t limit : {at - start - (at > start ? 1 : 0), at - start, at - start + 9}) {
            ASSERT_EQ(FindUnitOrLineEndWithin(p, u'\u3000', limit), ReferenceWithin(p, u'\u3000', limit))
                << "limit " << limit;
          }
        }
      }
    }
  }
}

// The scans read whole blocks past the NUL; a page that cannot be read right after the string
// shows that they never reach beyond the page holding it.
TEST_P(RegexUnitScanPaths, StringsEndingAtAPageEndAreReadWithinIt) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  void* map = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  ASSERT_EQ(::mprotect(static_cast<char*>(map) + page, page, PROT_NONE), 0);
  auto* units = static_cast<char16_t*>(map);
  const size_t count = page / sizeof(char16_t);
  std::fill(units, units + count, u'a');
  units[count - 1] = 0;
  for (size_t length = 0; length < 100; ++length) {
    const char16_t* p = units + count - 1 - length;
    EXPECT_EQ(FindUnitOrNul(p, u'\n'), units + count - 1) << length;
    EXPECT_EQ(FindLineEndOrNul(p), units + count - 1) << length;
    EXPECT_EQ(FindUnitOrNul(p, u'a'), length == 0 ? units + count - 1 : p) << length;
    EXPECT_EQ(FindUnitOrLineEndWithin(p, u'\n', 200), units + count - 1) << length;
  }
  ::munmap(map, 2 * page);
}

TEST_P(RegexUnitScanPaths, RandomTextAgreesWithTheReference) {
  std::mt19937 rng(1414);
  static const char16_t kUnits[] = {u'\n', u'\r', u'x', u'\u0A0D', u'\u3042', u'\u8000'};
  for (int round = 0; round < 400; ++round) {
    std::u16string text(rng() % 300, u' ');
    for (char16_t& c : text) c = rng() % 8 == 0 ? kUnits[rng() % std::size(kUnits)] : u'\u65E5';
    const char16_t* s = text.c_str();
    for (size_t from = 0; from <= text.size(); from += 1 + rng() % 7) {
      for (char16_t c : kUnits)
        ASSERT_EQ(FindUnitOrNul(s + from, c), ReferenceUnitOrNul(s + from, c)) << round << " from " << from;
      ASSERT_EQ(FindLineEndOrNul(s + from), ReferenceLineEndOrNul(s + from)) << round << " from " << from;
      const size_t limit = rng() % 40;
      ASSERT_EQ(FindUnitOrLineEndWithin(s + from, u'x', limit), ReferenceWithin(s + from, u'x', limit))
          << round << " from " << from << " limit " << limit;
    }
  }
}

}  // namespace
