#pragma once
// The fixed lead of a compiled pattern: what the first units of every match are, unit by unit,
// as far as the pattern begins with one path of steps of known width. Each unit of the lead
// is in a set (a class, a bracket list, "."), is one given unit (a literal), or repeats an
// earlier unit of the lead (a back-reference to a group captured inside it).
//
// The matcher tests the lead before it sets up an attempt: where a match plainly cannot begin,
// a few loads replace the walk of the program. For (\j\j)\1 only the places where a kana pair
// is repeated get an attempt, instead of every kana.
//
// Invariants after Build: at most kMaxUnits units; a unit that repeats an earlier one names a
// smaller offset; no set holds NUL, so a test that passes at offset i leaves offset i + 1
// inside the text, and the tests, made in order, never read past the terminating NUL.

#include <cstdint>
#include <vector>

#include "regex/RegProgram.h"
#include "regex/UnitMap.h"

namespace qmregex {

class FixedLead {
public:
  static constexpr std::size_t kMaxUnits = 16;

  FixedLead() = default;
  FixedLead(const FixedLead&) = delete;  // the units point into the maps it owns
  FixedLead& operator=(const FixedLead&) = delete;

  // Reads the lead of the program; a program that begins with alternatives, a loop or a step
  // of varying width has a short lead or none.
  void Build(const Word* prog);
  void Clear();
  // Whether testing the lead tells more than the first unit alone: two units or more, or a
  // repeated unit.
  bool Useful() const { return units_.size() >= 2 || repeats_; }
  std::size_t Size() const { return units_.size(); }

  // Whether a match can begin at p (a position up to and including the NUL), by the lead.
  bool Fits(const char16_t* p) const { return FitsFrom(p, 0); }
  // The first position at or after p that fits the lead, or the terminating NUL.
  const char16_t* Find(const char16_t* p) const;

private:
  struct Unit {
    const std::uint64_t* bits = nullptr;  // the unit is in this map, or
    char16_t unit = 0;                    // (bits null, same < 0) it is this unit, or
    int same = -1;                        // it equals the unit at this smaller offset
    bool lineUnit = false;                // (set by Add) the map is that of IsLineUnit
  };

  // Inline: the search tests the lead at every candidate, and most leads are two or three units.
  bool FitsFrom(const char16_t* p, std::size_t from) const {
    for (std::size_t i = from; i < units_.size(); ++i) {
      const Unit& u = units_[i];
      const char16_t c = p[i];
      if (u.bits != nullptr) {
        if (u.lineUnit ? !IsLineUnit(c) : !InUnitMap(u.bits, c)) return false;
      } else if (u.same >= 0) {
        if (c != p[u.same]) return false;  // p[same] passed its test: not NUL
      } else if (c != u.unit) {
        return false;
      }
    }
    return true;
  }
  bool Add(const Unit& unit);
  const std::uint64_t* OwnMap(const Word* list, bool negate);
  const std::uint64_t* AnyUnitMap();

  std::vector<Unit> units_;
  bool repeats_ = false;
  // Maps built here (bracket lists, a single "."); a vector's buffer stays where it is when
  // the vector moves, so the pointers in units_ stay valid.
  std::vector<std::vector<std::uint64_t>> maps_;
};

}  // namespace qmregex
