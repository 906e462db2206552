#pragma once
// A pair of texts: side A and side B. One pair of a plain replace list (the file's first and
// second column) or one rule of a regular-expression list (pattern, template).

#include <string>
#include <utility>

class CMaterialSet {
public:
  CMaterialSet() = default;
  CMaterialSet(std::u16string a, std::u16string b) : sideA(std::move(a)), sideB(std::move(b)) {}

  std::u16string sideA;
  std::u16string sideB;
};
