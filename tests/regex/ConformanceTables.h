#pragma once
// Helpers shared by the tests that run other engines' conformance tables (tests/regex/data):
// reading a table, splitting its rows, counting rows run and skipped by reason, and telling
// whether a Perl-syntax pattern means the same in our language.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace conformance {

inline std::vector<std::string> ReadLines(const std::string& relative) {
  std::ifstream in(std::string(QM_SOURCE_DIR) + "/tests/regex/data/" + relative);
  EXPECT_TRUE(in) << relative;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

struct Tally {
  int ran = 0;
  std::map<std::string, int> skipped;
  void Print(const char* table) const {
    std::cout << table << ": " << ran << " rows ran";
    for (const auto& [reason, count] : skipped) std::cout << "; " << count << " skipped: " << reason;
    std::cout << "\n";
  }
};

inline bool Contains(const std::string& s, const char* part) {
  return s.find(part) != std::string::npos;
}

// Why a Perl pattern means something else in our language, or nullptr when it means the same.
inline const char* PerlPatternDifference(const std::string& p) {
  if (p.empty()) return nullptr;
  if (p.front() == '\'' || p.front() == '/') return "pattern with modifiers";
  if (Contains(p, "(?")) return "extended groups (?...)";
  if (Contains(p, "<") || Contains(p, ">")) return "< and > are word boundaries in our language";
  if (Contains(p, "[:") || Contains(p, "[=") || Contains(p, "[.")) return "POSIX bracket classes";
  if (Contains(p, "*?") || Contains(p, "+?") || Contains(p, "??") || Contains(p, "}?") ||
      Contains(p, "*+") || Contains(p, "++") || Contains(p, "?+") || Contains(p, "}+")) {
    return "lazy or possessive operators (ours: {-min,max})";
  }
  if (Contains(p, "){") || Contains(p, "]{") || Contains(p, "{,") || Contains(p, "{-")) {
    return "counted repetition of a group, or Perl's brace forms";
  }
  if (Contains(p, "$") && p.find('$') != p.size() - 1) return "$ inside the pattern";
  bool inBracket = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '[' && !inBracket) {
      inBracket = true;
      if (i + 1 < p.size() && p[i + 1] == '^') ++i;
      if (i + 1 < p.size() && p[i + 1] == ']') ++i;
      continue;
    }
    if (c == ']' && inBracket) {
      inBracket = false;
      continue;
    }
    if (c != '\\' || i + 1 >= p.size()) continue;
    const char e = p[++i];
    if (inBracket) {
      if (e != '\\' && e != ']' && e != '-') return "escapes inside brackets";
      continue;
    }
    if (e >= '1' && e <= '9') {
      if (i + 1 < p.size() && p[i + 1] >= '0' && p[i + 1] <= '9') return "back-references above 9";
      continue;
    }
    if (e == 'd' || e == 'w' || e == 's') continue;  // same sets on ASCII subjects
    if (std::string("\\.()[]{}*+?|^$/-").find(e) != std::string::npos) continue;
    return "escape with another meaning (\\b \\S \\x \\n ...)";
  }
  return nullptr;
}

}  // namespace conformance
