/*
 * Tests UnifiedDiff two ways: small cases must give the exact expected text, and for random text
 * pairs, patching the old text with the produced diff must give the new one. The local Patch
 * helper splits both texts into lines that keep their line feeds. It skips the two header lines,
 * then walks the hunks: it copies the untouched old lines, checks each context and removed line,
 * and appends each added line.
 */
#include "batch/UnifiedDiff.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

namespace {

// Applies a unified diff to `old` the way patch does, checking every context and removed line;
// returns "<bad diff>" when the diff does not fit.
std::string Patch(const std::string& old, const std::string& diff) {
  std::vector<std::string> lines;
  for (std::size_t s = 0; s < old.size();) {
    std::size_t e = old.find('\n', s);
    // A last line without a line feed runs to the end of the text and stays its own element.
    e = e == std::string::npos ? old.size() : e + 1;
    lines.push_back(old.substr(s, e - s));
    s = e;
  }
  std::vector<std::string> d;
  for (std::size_t s = 0; s < diff.size();) {
    std::size_t e = diff.find('\n', s);
    e = e == std::string::npos ? diff.size() : e + 1;
    d.push_back(diff.substr(s, e - s));
    s = e;
  }
  std::string out;
  std::size_t pos = 0;  // next old line not yet copied
  char lastMark = ' ';  // the line a "No newline" marker refers to
  // Starting at 2 skips the "---" and "+++" header lines.
  for (std::size_t i = 2; i < d.size(); ++i) {
    const std::string& l = d[i];
    if (l.rfind("@@ -", 0) == 0) {
      std::size_t start = std::stoul(l.substr(4));
      std::size_t count = 1;
      std::size_t comma = l.find(',');
      // The comma counts only if it comes before the space that ends the old range; otherwise it
      // belongs to the new range, as in "+1,3".
      if (comma != std::string::npos && comma < l.find(' ', 4)) count = std::stoul(l.substr(comma + 1));
      // A range of zero old lines names the line after which the hunk inserts, so "-0,0" gives
      // first 0; otherwise start is 1-based, so "-2,7" gives first 1.
      std::size_t first = count == 0 ? start : start - 1;
      if (first < pos || first > lines.size()) return "<bad diff>";
      while (pos < first) out += lines[pos++];
      continue;
    }
    if (l.rfind("\\ No newline", 0) == 0) {
      // Removed and context lines were compared without their line end already.
      if (lastMark == '+') {
        // An added line followed by this marker must drop the line feed its body carried.
        if (out.empty() || out.back() != '\n') return "<bad diff>";
        out.pop_back();
      }
      continue;
    }
    lastMark = l[0];
    std::string body = l.substr(1);
    if (l[0] == ' ' || l[0] == '-') {
      if (pos >= lines.size()) return "<bad diff>";
      std::string expect = lines[pos];
      // A diff line always ends in a line feed, so an old last line without one gets it for the
      // comparison.
      if (expect.empty() || expect.back() != '\n') expect += '\n';
      if (body != expect) return "<bad diff>";
      if (l[0] == ' ') out += lines[pos];
      ++pos;
    } else if (l[0] == '+') {
      out += body;
    } else {
      return "<bad diff>";
    }
  }
  while (pos < lines.size()) out += lines[pos++];
  return out;
}

TEST(UnifiedDiff, SmallCasesReadAsDiffUsersExpect) {
  struct Case {
    int line;
    std::string a, b, expected;
  };
  const Case cases[] = {
      {__LINE__, "same\n", "same\n", ""},
      {__LINE__, "a cat\n", "a dog\n", "--- f\n+++ f\n@@ -1 +1 @@\n-a cat\n+a dog\n"},
      {__LINE__, "x", "y", "--- f\n+++ f\n@@ -1 +1 @@\n-x\n\\ No newline at end of file\n+y\n\\ No newline at end of file\n"},
      {__LINE__, "", "new\n", "--- f\n+++ f\n@@ -0,0 +1 @@\n+new\n"},
      {__LINE__, "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nfive\n6\n7\n8\n9\n",
       "--- f\n+++ f\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(UnifiedDiff(c.a, c.b, "f", "f"), c.expected);
  }
}

TEST(UnifiedDiff, PatchingTheOldTextGivesTheNewOne) {
  std::mt19937 rng(7);
  auto text = [&](std::size_t lines) {
    std::string s;
    for (std::size_t i = 0; i < lines; ++i) s += std::string(1, static_cast<char>('a' + rng() % 4)) + "\n";
    // About one text in three loses its final line feed, which exercises the "No newline" marker.
    if (rng() % 3 == 0 && !s.empty()) s.pop_back();
    return s;
  };
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    std::string a = text(rng() % 30), b = text(rng() % 30);
    std::string diff = UnifiedDiff(a, b, "f", "f");
    if (a == b) {
      EXPECT_EQ(diff, "");
      continue;
    }
    EXPECT_EQ(Patch(a, diff), b) << diff;
  }
  // Far apart texts take the bounded path and still patch correctly.
  std::string a, b;
  for (int i = 0; i < 6000; ++i) {
    a += std::to_string(i) + "\n";
    b += std::to_string(i * 7) + "\n";
  }
  EXPECT_EQ(Patch(a, UnifiedDiff(a, b, "f", "f")), b);
}

}  // namespace
