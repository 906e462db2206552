#pragma once
// The subject of the regular-expression benchmark: mixed Japanese and ASCII prose, built
// deterministically so that every run and every machine measures the same text.

#include <cstddef>
#include <string>

namespace qmbench {

// At least `units` UTF-16 code units of whole LF-ended lines. Two literals the prose never
// contains, "Quokka" and "の秘密基地", turn up once every half million units. Only code
// units of the Basic Multilingual Plane occur, and LF is the only line end, so the peers'
// notions of "one character" and "line end" agree with the engine's code units.
std::u16string MakeBenchText(std::size_t units);

}  // namespace qmbench
