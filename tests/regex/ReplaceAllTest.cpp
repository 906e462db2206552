// ReplaceAll: the counting run and the writing run, the pre-check, and the scan rules
// (no overlap, empty matches, the end of the text).

#include <gtest/gtest.h>

#include "core/MessageSink.h"
#include "regex/RegEngine.h"
#include "TestUtil.h"

namespace {

// Both runs, as the lists apply a rule: count, allocate exactly, write.
std::u16string TwoRuns(CRegEngine& engine, const std::u16string& text, const std::u16string& pattern,
                       const std::u16string& tmpl, std::int64_t* count = nullptr) {
  const std::int64_t length = engine.ReplaceAll(text.c_str(), nullptr, pattern.c_str(), tmpl.c_str());
  if (count != nullptr) *count = length;
  if (length < 0) return u"<" + std::u16string(1, static_cast<char16_t>(u'0' - length)) + u">";
  std::u16string out(static_cast<std::size_t>(length) + 1, u'#');
  const std::int64_t written =
      engine.ReplaceAll(text.c_str(), out.data(), out.size(), pattern.c_str(), tmpl.c_str());
  EXPECT_EQ(written, length);
  EXPECT_EQ(out.back(), u'\0');
  out.pop_back();
  return out;
}

TEST(ReplaceAllTest, CountingAndWritingRunsAgree) {
  struct Row {
    int line;
    std::u16string pattern, tmpl, text, expected;
  };
  const Row rows[] = {
      {__LINE__, u"x*", u"-", u"ab", u"-a-b"},
      {__LINE__, u"x*", u"-", u"", u"-"},         // an empty text gets one expansion
      {__LINE__, u"b*", u"-", u"abb", u"-a-"},
      {__LINE__, u"$", u"!", u"ab\ncd", u"ab!\ncd!"},
      {__LINE__, u"^", u"> ", u"ab\ncd", u"> ab\n> cd"},
      {__LINE__, u"a|ab", u"[\\0]", u"abab", u"[a]b[a]b"},  // leftmost first, not longest
      {__LINE__, u"aa", u"b", u"aaaaa", u"bba"},           // no overlap
      {__LINE__, u"\\n", u" ", u"a\r\nb\nc\rd", u"a b c d"},
      {__LINE__, u"a", u"\\C{1,%02d}", u"banana", u"b01n02n03"},  // the count run does not advance the writing run's counter
      {__LINE__, u"z", u"y", u"abc", u"abc"},
      // Former bug: the writing run wrote the line end \b takes back before taking it back,
      // one unit past a buffer sized by the counting run.
      {__LINE__, u"a", u"\\b", u"x\r\na", u"x"},
      {__LINE__, u"a", u"\\b&", u"x\r\na", u"xa"},
      {__LINE__, u"a", u"\\b", u"xya", u"x"},
      {__LINE__, u"(a", u"y", u"abc", u"<1>"},  // refused by the pre-check
      {__LINE__, u"a{2}{3}", u"y", u"aaaaaa", u"aaaaaa"},  // passes the check, fails to compile
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "line " << r.line);
    RecordingMessageSink sink;
    CRegEngine engine;
    EXPECT_EQ(N(TwoRuns(engine, r.text, r.pattern, r.tmpl)), N(r.expected));
  }
}

TEST(ReplaceAllTest, RejectedPatternShowsItsMessageOnce) {
  RecordingMessageSink sink;
  CRegEngine engine;
  std::int64_t count = 0;
  TwoRuns(engine, u"abc", u"*a", u"x", &count);
  EXPECT_EQ(count, CRegEngine::kReplaceRejected);
  ASSERT_EQ(sink.entries.size(), 1u);
  EXPECT_EQ(N(sink.entries[0].text), "Regexpression have err");
  const auto result = engine.ReplaceAllText(u"abc", u"a**", u"x");
  EXPECT_EQ(result.status, CRegEngine::kReplaceRejected);
}

TEST(ReplaceAllTest, WritingRunNeverPassesItsBuffer) {
  CRegEngine engine;
  std::u16string out(10, u'#');
  // Told the buffer holds 4 units: too small for "xxxxxx".
  EXPECT_EQ(engine.ReplaceAll(u"aaa", out.data(), 4, u"a", u"xx"), CRegEngine::kReplaceAborted);
  EXPECT_EQ(out[0], u'\0');  // an empty result: the caller keeps its text
  EXPECT_EQ(out.substr(4), u"######");
}

TEST(ReplaceAllTest, NullArguments) {
  CRegEngine engine;
  EXPECT_EQ(engine.ReplaceAll(nullptr, nullptr, u"a", u"x"), CRegEngine::kReplaceAborted);
  EXPECT_EQ(engine.ErrorCode(), qmregex::kRegNullSubject);
  EXPECT_EQ(engine.ReplaceAll(u"a", nullptr, u"a", nullptr), CRegEngine::kReplaceAborted);
  RecordingMessageSink sink;
  EXPECT_EQ(engine.ReplaceAll(u"a", nullptr, nullptr, u"x"), CRegEngine::kReplaceRejected);
}

TEST(ReplaceAllTest, ReplacedCount) {
  CRegEngine engine;
  const auto result = engine.ReplaceAllText(u"a1b22c333", u"\\d+", u"#");
  EXPECT_EQ(N(result.text), "a#b#c#");
  EXPECT_EQ(result.replaced, 3);
}

}  // namespace
