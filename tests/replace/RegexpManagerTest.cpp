/*
 * Exercises RegexpManager with list files written to a temporary directory. SetUp fills every
 * plain and regex slot with a descriptor that has no file, and the Define helpers write a file and
 * put it in slot number - 1. ResetLoaded comes before each application so that the manager checks
 * the files again. Results are compared directly, while reports of missing, unreadable or rejected
 * lists are read back from the recording sink as text.
 */
#include "replace/RegexpManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "core/MessageSink.h"
#include "core/Utf.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::u16string U(const fs::path& p) { return Utf8ToUtf16(p.string()); }

class RegexpManagerTest : public ::testing::Test {
protected:
  // Slots must exist before SetPlainList or SetRegexList can replace them; lists that no test
  // defines stay without a file, which the undefined-list report relies on.
  void SetUp() override {
    for (int i = 1; i <= kListsPerKind; ++i) {
      manager.AddPlainList(MakeListDescriptor(i, ListKind::Plain, {}, {}));
      manager.AddRegexList(MakeListDescriptor(i, ListKind::Regex, {}, {}));
    }
  }
  // Writes a list file and makes it plain (or regular-expression) list `number`.
  fs::path DefinePlain(int number, const std::string& content, std::u16string name = {}) {
    fs::path p = dir.Write("plain" + std::to_string(number) + ".txt", content);
    manager.SetPlainList(static_cast<std::size_t>(number - 1),
                         MakeListDescriptor(number, ListKind::Plain, U(p), std::move(name)));
    return p;
  }
  fs::path DefineRegex(int number, const std::string& content) {
    fs::path p = dir.Write("regex" + std::to_string(number) + ".txt", content);
    manager.SetRegexList(static_cast<std::size_t>(number - 1),
                         MakeListDescriptor(number, ListKind::Regex, U(p), {}));
    return p;
  }
  // Kind 1 applies a plain list, as kind 2 applies a regex list in the tests below; value_or turns
  // a missing result into a visible mismatch instead of an exception.
  std::u16string Plain(int list, std::u16string_view text) {
    manager.ResetLoaded();
    std::optional<std::u16string> out = manager.ApplyList(1, list, text);
    EXPECT_TRUE(out);
    return out.value_or(u"<none>");
  }
  std::vector<std::u16string> Messages() const {
    std::vector<std::u16string> texts;
    for (const auto& e : sink.entries) texts.push_back(e.text);
    return texts;
  }
  void SetTime(const fs::path& p, int secondsAgo) {
    fs::last_write_time(p, start - std::chrono::seconds(secondsAgo));
  }
  // Taken when the fixture is built, so SetTime with the same offset always writes the same time.
  const fs::file_time_type start = fs::file_time_type::clock::now();

  TempDir dir;
  RecordingMessageSink sink;
  RegexpManager manager;
};

TEST_F(RegexpManagerTest, LoadsPairsAndAppliesInBothDirections) {
  DefinePlain(1, "cat chat\n# x y\n\ndog 'big dog'\n");
  EXPECT_EQ(Plain(0, u"a cat, a dog"), u"a chat, a big dog");
  EXPECT_EQ(manager.PlainTable(0).Pairs(),
            (ListPairs{{u"cat", u"chat"}, {u"dog", u"big dog"}}));
  DefinePlain(2, "ab X\nabc Y\n");
  // The longer key wins at the first position: "abc" gives Y, and the remaining "ab" gives X, two
  // replacements.
  EXPECT_EQ(Plain(1, u"abcab"), u"YX");
  EXPECT_EQ(manager.LastReplacements(), 2u);
  // Direction 1 reads the value side as the key, turning "YX" back into "abcab".
  manager.SetDirection(1);
  EXPECT_EQ(Plain(1, u"YX"), u"abcab");
  EXPECT_EQ(manager.PlainTable(0).Size(), 2u);  // loading list 2 left list 1 alone
  EXPECT_TRUE(sink.entries.empty());
}

TEST_F(RegexpManagerTest, ReportsUndefinedAndUnreadableLists) {
  // List 3 has no file at all, so its message carries no error number. The two files that cannot
  // be opened do carry ENOENT, shown with the list's name or else the file name.
  EXPECT_EQ(Plain(2, u"text"), u"text");
  manager.SetPlainList(0, MakeListDescriptor(1, ListKind::Plain, U(dir.path() / "gone.txt"), u"Kana"));
  EXPECT_EQ(Plain(0, u"text"), u"text");
  manager.SetPlainList(1, MakeListDescriptor(2, ListKind::Plain, U(dir.path() / "gone.txt"), {}));
  EXPECT_EQ(Plain(1, u"text"), u"text");
  manager.ResetLoaded();
  // Kind 2, list 4 is regex list 5, which has no file: no result and the NoRules status.
  EXPECT_FALSE(manager.ApplyList(2, 4, u"text"));
  EXPECT_EQ(manager.LastStatus(), ApplyStatus::NoRules);
  const std::u16string enoent = Utf8ToUtf16(std::to_string(ENOENT));
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{
                            u"the Replace3 not exist",
                            u"the Replace1[Kana] not exist" + enoent,
                            u"the Replace2[gone.txt] not exist" + enoent,
                            u"the Quillmorph5 not exist",
                        }));
  EXPECT_TRUE(manager.PlainListFailed(2));
  EXPECT_TRUE(manager.RegexListFailed(4));
  EXPECT_FALSE(manager.PlainListFailed(3));
}

TEST_F(RegexpManagerTest, RereadsAFileOnlyWhenItsTimeChanges) {
  fs::path p = DefinePlain(1, "a 1\n");
  SetTime(p, 100);
  EXPECT_EQ(Plain(0, u"a"), u"1");
  dir.Write("plain1.txt", "a 2\n");
  SetTime(p, 100);  // same time as loaded: the table is current
  EXPECT_EQ(Plain(0, u"a"), u"1");
  SetTime(p, 50);
  // A different time makes the next application read the file again.
  EXPECT_EQ(Plain(0, u"a"), u"2");

  // A file of line ends only records no time, so it is read at every application.
  fs::path q = DefinePlain(2, "\n\r\n");
  SetTime(q, 100);
  EXPECT_EQ(Plain(1, u"b"), u"b");
  dir.Write("plain2.txt", "b 3\n");
  SetTime(q, 100);
  EXPECT_EQ(Plain(1, u"b"), u"3");
}

TEST_F(RegexpManagerTest, AppliesRegexListsRuleAfterRule) {
  DefineRegex(1, "a b\nb c\n");
  struct Case {
    int line;
    int rule;
    std::u16string text;
    std::optional<std::u16string> expected;
  };
  // Rule -1 runs every rule in order, so a becomes b and then c; a rule number picks one rule;
  // rule 2 is past the two rules and gives no result.
  const Case cases[] = {
      {__LINE__, -1, u"a", u"c"},
      {__LINE__, 0, u"a", u"b"},
      {__LINE__, 1, u"a", u"a"},
      {__LINE__, 1, u"ab", u"ac"},
      {__LINE__, 2, u"a", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    manager.ResetLoaded();
    EXPECT_EQ(manager.ApplyList(2, 0, c.text, c.rule), c.expected);
  }
}

TEST_F(RegexpManagerTest, RejectedRuleStopsTheListWithOneMessage) {
  DefineRegex(2, "a b\n*x y\nb c\n");
  manager.ResetLoaded();
  // The second line does not compile: the list gives no result and one message.
  EXPECT_FALSE(manager.ApplyList(2, 1, u"a"));
  EXPECT_EQ(manager.LastStatus(), ApplyStatus::Rejected);
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Regexpression have err"});

  SearchReplaceRuleSet set;
  set.isRegex = true;
  set.search[0] = u"+a";
  // The rejected rule set adds its own message, making two.
  EXPECT_FALSE(manager.ApplyRuleSet(set, u"a"));
  EXPECT_EQ(sink.entries.size(), 2u);
}

TEST_F(RegexpManagerTest, TemplatesLookUpPlainListsLoadedOnDemand) {
  DefinePlain(1, "cat chat\n");
  DefinePlain(2, "dog chien\n");
  struct Case {
    int line;
    int direction;
    std::u16string pattern, tmpl, text, expected;
  };
  // \T{&} looks the match up in plain list 1 and \T2 in list 2; a word missing from the list
  // expands to nothing, leaving only the space; direction 1 looks up by value.
  const Case cases[] = {
      {__LINE__, 0, u"[a-z]+", u"\\T{&}", u"cat dog", u"chat "},
      {__LINE__, 0, u"[a-z]+", u"\\T2{&}", u"cat dog", u" chien"},
      {__LINE__, 1, u"[a-z]+", u"\\T{&}", u"chat cat", u"cat "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    manager.SetDirection(c.direction);
    manager.ResetLoaded();
    EXPECT_EQ(manager.ApplyRule(2, c.pattern, c.tmpl, c.text), c.expected);
  }
  // A changed list reaches the lookups of the next application.
  fs::path p = dir.path() / "plain1.txt";
  dir.Write("plain1.txt", "cat gato\n");
  SetTime(p, 10);
  manager.SetDirection(0);
  manager.ResetLoaded();
  // After ResetLoaded the changed time makes the lookup read the new pair.
  EXPECT_EQ(manager.ApplyRule(2, u"cat", u"\\T{&}", u"cat"), u"gato");
  EXPECT_TRUE(sink.entries.empty());
}

TEST_F(RegexpManagerTest, AppliesPlainRulesAndTheRowsInUseOfTheRuleSet) {
  // An empty search leaves the text unchanged; "aa" over "aaaaa" replaces two non-overlapping
  // pairs and leaves the last a.
  EXPECT_EQ(manager.ApplyRule(1, u"", u"x", u"abc"), u"abc");
  EXPECT_EQ(manager.ApplyRule(1, u"aa", u"b", u"aaaaa"), u"bba");
  EXPECT_EQ(manager.LastReplacements(), 2u);

  SearchReplaceRuleSet set;
  set.search[0] = u"row0";
  set.search[1] = u"a";
  set.replace[1] = u"b";
  set.search[2] = u"b";
  set.replace[2] = u"c";
  set.search[4] = u"c";  // after the empty row 3: not used
  set.replace[4] = u"d";
  set.advanced = true;
  // In advanced mode rows 1 and 2 run in order, a to b to c, while "row0" stays.
  EXPECT_EQ(manager.ApplyRuleSet(set, u"a row0"), u"c row0");
  set.advanced = false;
  set.replace[0] = u"R";
  // Not advanced, row 0 replaces "row0" and the a stays.
  EXPECT_EQ(manager.ApplyRuleSet(set, u"a row0"), u"a R");
  set.advanced = true;
  set.isRegex = true;
  set.search[1] = u"(a)";
  set.replace[1] = u"<\\1>";
  EXPECT_EQ(manager.ApplyRuleSet(set, u"ab"), u"<a>c");
}

TEST_F(RegexpManagerTest, CancellationStopsARuleWithNothingApplied) {
  std::atomic<bool> cancel{true};
  manager.Engine().SetCancelFlag(&cancel);
  // The flag is set before the call, so the rule gives no result and the Interrupted status.
  EXPECT_FALSE(manager.ApplyRule(2, u"(a|aa)*(b|c)", u"x", std::u16string(5000, u'a')));
  EXPECT_EQ(manager.LastStatus(), ApplyStatus::Interrupted);
  cancel = false;
  // The engine reads the flag through the pointer, so clearing it is enough for the next rule to
  // run.
  EXPECT_EQ(manager.ApplyRule(2, u"a", u"b", u"aa"), u"bb");
}

TEST_F(RegexpManagerTest, AdoptedListsAreTheOnesReadByTheOtherManager) {
  DefinePlain(1, "cat chat\n");
  fs::path rules = DefineRegex(2, "'(\\w+)' '<\\T{\\1}>'\n");
  manager.ResetLoaded();
  ASSERT_EQ(manager.ApplyList(2, 1, u"cat"), u"<chat>");
  RegexpManager worker;
  // The worker takes the lists as the first manager read them: the regex list and the plain list
  // its \T lookups use.
  worker.AdoptLists(manager);
  // What the files say now is not what the run read.
  dir.Write("plain1.txt", "cat gato\n");
  dir.Write("regex2.txt", "cat dog\n");
  SetTime(rules, 10);
  EXPECT_EQ(worker.ApplyList(2, 1, u"cat"), u"<chat>");
  EXPECT_EQ(worker.ApplyList(1, 0, u"cat"), u"chat");
  EXPECT_TRUE(sink.entries.empty());
  worker.ResetLoaded();  // a new application checks the files again
  // The rules file now has a new time, so it is read again and cat becomes dog.
  EXPECT_EQ(worker.ApplyList(2, 1, u"cat"), u"dog");
}

// --- former bugs ---

// A NUL in a list file cut the list there without a word: the later rules were lost.
TEST_F(RegexpManagerTest, AListFileHoldingANulIsRefused) {
  DefinePlain(1, "cat chat\n");
  EXPECT_EQ(Plain(0, u"cat dog"), u"chat dog");
  // The explicit length keeps the embedded NUL, which the literal alone would cut at.
  fs::path p = DefinePlain(1, std::string("cat chat\0dog puppy\n", 20));
  EXPECT_EQ(Plain(0, u"cat dog"), u"chat dog");  // the list as it was before
  EXPECT_TRUE(manager.PlainListFailed(0));
  ASSERT_EQ(sink.entries.size(), 1u);
  EXPECT_NE(sink.entries[0].text.find(U(p)), std::u16string::npos);
  EXPECT_NE(sink.entries[0].text.find(u"NUL"), std::u16string::npos);
  DefineRegex(1, std::string("a b\0c d\n", 9));
  manager.ResetLoaded();
  EXPECT_EQ(manager.ApplyList(2, 0, u"ac"), std::nullopt);  // no rules were ever loaded
  EXPECT_TRUE(manager.RegexListFailed(0));
}

}  // namespace
