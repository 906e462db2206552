// The keyword.ini that ships with the program: it loads without a skipped line, and a file of
// each kind its modes are written for comes out coloured.

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "core/ColorString.h"
#include "highlight/ColorPass.h"
#include "highlight/HighlightDefinitions.h"
#include "highlight/HighlightMode.h"

namespace {

constexpr uint32_t kGreen = 0x008000;       // comments
constexpr uint32_t kDarkRed = 0x1515A3;     // strings
constexpr uint32_t kBlue = 0xCD0000;        // keywords
constexpr uint32_t kTeal = 0x808000;        // types and built-ins
constexpr uint32_t kPurple = 0x800080;      // preprocessor, values, commands
constexpr uint32_t kBrown = 0x004080;       // back quotes, CDATA, entities
constexpr uint32_t kAttention = 0x0000C0;   // TODO and its kind
constexpr uint32_t kMixed = 0xFFFFFFFF;

const HighlightDefinitions& Shipped() {
  static const HighlightDefinitions defs = [] {
    HighlightDefinitions d;
    d.LoadHighlightDefinitions(std::filesystem::path(QM_SOURCE_DIR) / "data" / "keyword.ini");
    return d;
  }();
  return defs;
}

// The text colour of the first occurrence of `what` in `text` coloured in `mode`, or kMixed
// when its characters differ.
uint32_t ColorOf(int mode, const std::u16string& text, const std::u16string& what) {
  CColorString store;
  store.Assign(text);
  LoadDefinitionIntoStore(store, Shipped().Definition(mode));
  store.colorFromLine = 0;
  store.colorToLine = store.LineCount() - 1;
  store.colorScrollKind = 5;
  CColorPass(store).ColorWindow(1);
  const size_t at = text.find(what);
  if (at == std::u16string::npos) return kMixed;
  const uint32_t first = store.foreColors.Get(at);
  for (size_t i = at; i < at + what.size(); ++i)
    if (store.foreColors.Get(i) != first) return kMixed;
  return first;
}

TEST(ShippedKeywordFile, LoadsWithoutASkippedLine) {
  const auto path = std::filesystem::path(QM_SOURCE_DIR) / "data" / "keyword.ini";
  HighlightDefinitions defs;
  ASSERT_TRUE(defs.LoadHighlightDefinitions(path)) << defs.loadError();
  for (const auto& p : defs.problems()) ADD_FAILURE() << "line " << p.line << ": " << p.reason;
  for (int mode = 1; mode < kHighlightModeCount; ++mode) {
    const HighlightDefinition& d = defs.Definition(mode);
    EXPECT_FALSE(d.comments.empty() && d.quotes.empty() && d.keywords.empty()) << "mode " << mode;
    // A blank kept at a delimiter's end would make it miss its text.
    for (const auto& c : d.comments) {
      EXPECT_EQ(c.startText.find_last_of(u" \t"), std::u16string::npos) << "mode " << mode;
      EXPECT_TRUE(c.endText == u"\n" || c.endText.find_last_of(u" \t") == std::u16string::npos);
    }
    for (const auto& q : d.quotes)
      EXPECT_EQ((q.startText + q.endText).find_last_of(u" \t"), std::u16string::npos) << "mode " << mode;
    for (const auto& k : d.keywords) EXPECT_FALSE(k.word.empty());
  }
}

// A sample file per mode and what some of its pieces must look like.
struct Sample {
  int mode;
  std::u16string text;
  std::vector<std::pair<std::u16string, uint32_t>> pieces;  // the first occurrence of each
};

TEST(ShippedKeywordFile, AFileOfEachModeComesOutColoured) {
  const Sample samples[] = {
      {1,
       u"#include <stdio.h>\n"
       u"/* A block\n   comment */\n"
       u"int main(void) { // line\n"
       u"  return printf(\"%d\\n\", 'x') ? NULL : 0;\n"
       u"}\n",
       {{u"#include", kPurple}, {u"/* A block\n   comment */", kGreen}, {u"// line\n", kGreen},
        {u"int", kTeal}, {u"void", kTeal}, {u"return", kBlue}, {u"\"%d\\n\"", kDarkRed},
        {u"'x'", kDarkRed}, {u"NULL", kPurple}, {u"printf", 0}, {u"main", 0}}},
      {2, u"# settings\nenabled = true\nname = \"x\" TODO\n",
       {{u"# settings\n", kGreen}, {u"true", kBlue}, {u"\"x\"", kDarkRed}, {u"TODO", kAttention}}},
      {3, u"#!/bin/sh\nif [ -n \"$1\" ]; then\n  echo 'hi' `date` # greet\nfi\n",
       {{u"#!/bin/sh\n", kGreen}, {u"if", kBlue}, {u"then", kBlue}, {u"fi", kBlue}, {u"\"$1\"", kDarkRed},
        {u"'hi'", kDarkRed}, {u"`date`", kBrown}, {u"echo", kPurple}, {u"# greet\n", kGreen}}},
      {4, u"def f(x):\n    return 'a' if x else None  # c\n",
       {{u"def", kBlue}, {u"'a'", kDarkRed}, {u"None", kPurple}, {u"# c\n", kGreen}}},
      {5, u"const s = `t`; // c\nfunction f() { return null; /* x */ }\n",
       {{u"const", kBlue}, {u"`t`", kDarkRed}, {u"// c\n", kGreen}, {u"function", kBlue},
        {u"null", kPurple}, {u"/* x */", kGreen}}},
      {6, u"<!DOCTYPE html>\n<div class=\"a\">&nbsp;<!-- a\n note --><![CDATA[x<y]]></div>\n",
       {{u"DOCTYPE", kPurple}, {u"div", kBlue}, {u"\"a\"", kDarkRed}, {u"nbsp", kBrown},
        {u"<!-- a\n note -->", kGreen}, {u"<![CDATA[x<y]]>", kBrown}}},
      {7, u"# a comment line\ncat chat\n'big dog' \"x y\"\n",
       {{u"# a comment line\n", kGreen}, {u"'big dog'", kDarkRed}, {u"\"x y\"", kDarkRed}, {u"cat", 0}}},
  };
  for (const Sample& sample : samples) {
    for (const auto& [piece, color] : sample.pieces) {
      SCOPED_TRACE(testing::Message() << "mode " << sample.mode << ": " << std::string(piece.begin(), piece.end()));
      EXPECT_EQ(ColorOf(sample.mode, sample.text, piece), color);
    }
  }
}

}  // namespace
