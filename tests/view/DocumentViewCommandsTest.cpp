// The document view's commands on a document, with a host that runs the work at once: the
// replace operations on a stream, a box and the whole text, case conversion, bookmarks, find
// with its hit marking, and the character code at the caret.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "core/MessageSink.h"
#include "core/ScribewrenDoc.h"
#include "replace/RegexpManager.h"
#include "settings/QuillmorphSettings.h"
#include "view/ReplaceHost.h"
#include "view/ScribewrenView.h"

namespace {

// Runs the work at once on the calling thread; `cancelled` makes it look stopped by the user.
class ImmediateHost : public IReplaceHost {
public:
  RegexpManager& Lists() override { return lists; }
  const SearchReplaceRuleSet& RuleSet() const override { return ruleSet; }
  bool RunWork(std::u16string_view, const std::function<void(const std::atomic<bool>&)>& work) override {
    const std::atomic<bool> cancel{cancelled};
    work(cancel);
    if (afterWork) afterWork();
    ++runs;
    return !cancelled;
  }
  void ReportElapsed(double seconds) override { elapsed.push_back(seconds); }

  RegexpManager lists;
  SearchReplaceRuleSet ruleSet;
  bool cancelled = false;
  std::function<void()> afterWork;  // what happens to the document while the work runs
  int runs = 0;
  std::vector<double> elapsed;
};

class DocumentViewCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QuillmorphSettings s = DefaultSettings();
    host_.lists.SetLists(s.plainLists, s.regexLists);
  }
  void Make(const std::u16string& text, TextEncoding encoding = Utf8) {
    view_.reset();
    doc_ = std::make_unique<CScribewrenDoc>();
    doc_->OnNewDocument();
    doc_->text.Assign(text);
    doc_->encoding = encoding;
    ViewSettings settings;
    settings.tabSize = 4;
    settings.font = QFont(QStringLiteral("DejaVu Sans Mono"));
    settings.font.setPixelSize(14);
    view_ = std::make_unique<CScribewrenView>(settings, doc_.get());
    view_->resize(480, 360);
    view_->OnDocumentReloaded();
    view_->SetReplaceHost(&host_);
  }
  void TearDown() override {
    view_.reset();
    doc_.reset();
  }
  void DefineRegexList(int index, const char* lines) {
    const std::string path = dir_.filePath(QStringLiteral("r%1.txt").arg(index)).toStdString();
    std::ofstream(path) << lines;
    host_.lists.SetRegexList(static_cast<size_t>(index),
                             MakeListDescriptor(index + 1, ListKind::Regex, std::u16string(path.begin(), path.end()), u""));
  }
  void Box(int top, int bottom, int left, int right) {
    CSelection& sel = view_->Selection();
    sel.boxMode = true;
    sel.boxTop = top;
    sel.boxBottom = bottom;
    sel.boxLeft = left;
    sel.boxRight = right;
    sel.anchor = doc_->text.LineStart(top) + left;
    sel.selEnd = doc_->text.LineStart(bottom) + right;
  }
  std::u16string Text() const { return doc_->text.Text(); }

  QTemporaryDir dir_;
  ImmediateHost host_;
  std::unique_ptr<CScribewrenDoc> doc_;
  std::unique_ptr<CScribewrenView> view_;
  RecordingMessageSink messages_;
};

TEST_F(DocumentViewCommandsTest, BoxSelectionRewritesOnlyItsPieces) {
  Make(u"abcb\nabcb\nab\nabcb");
  const size_t steps = doc_->UndoListSize();
  Box(0, 3, 1, 3);
  // "bc" of each line, "b" of the short one; the b after the box stays.
  EXPECT_TRUE(view_->doQuillmorph(u"b", u"X"));
  EXPECT_EQ(Text(), u"aXcb\naXcb\naX\naXcb");
  EXPECT_TRUE(view_->Selection().boxMode);
  EXPECT_EQ(doc_->UndoListSize(), steps + 1);
  view_->Undo();
  EXPECT_EQ(Text(), u"abcb\nabcb\nab\nabcb");
  // A rule that would reach across lines sees each piece alone.
  Make(u"ab\nab");
  Box(0, 1, 1, 2);
  EXPECT_FALSE(view_->doQuillmorph(u"b\\nb", u"Z"));
  EXPECT_EQ(Text(), u"ab\nab");
}

TEST_F(DocumentViewCommandsTest, ScopesAndWhatTheyLeave) {
  struct Case {
    int line;
    const char16_t* text;
    int anchor, selEnd;
    const char16_t* expected;
    bool changed;
  } cases[] = {
      {__LINE__, u"one two one", 0, 0, u"1 two 1", true},
      {__LINE__, u"one two one", 8, 11, u"one two 1", true},
      {__LINE__, u"one two one", 3, 7, u"one two one", false},
      {__LINE__, u"o", 0, 0, u"o", false},           // under two units: left alone
      {__LINE__, u"oneone", 2, 3, u"oneone", false},  // a one-unit selection too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Make(c.text);
    view_->SetSelection(c.anchor, c.selEnd, c.selEnd);
    const size_t steps = doc_->UndoListSize();
    EXPECT_EQ(view_->doReplace(u"one", u"1"), c.changed);
    EXPECT_EQ(Text(), c.expected);
    EXPECT_EQ(doc_->UndoListSize(), steps + (c.changed ? 1 : 0));
    EXPECT_EQ(doc_->IsModified(), c.changed);
  }
  EXPECT_EQ(host_.elapsed.size(), std::size(cases));  // every run reports its time
}

// Characters typed just before a run are a step of their own: the first Undo takes back the
// run, the second the typing, and nothing typed is lost on the way.
TEST_F(DocumentViewCommandsTest, PendingTypingStaysItsOwnStep) {
  for (const bool selection : {false, true}) {
    SCOPED_TRACE(selection);
    Make(u"one two");
    view_->SetSelection(7, 7, 7);
    QTest::keyClicks(view_.get(), QStringLiteral(" one"));
    ASSERT_EQ(Text(), u"one two one");
    if (selection) view_->SetSelection(0, 11, 11);
    EXPECT_TRUE(view_->doReplace(u"one", u"1"));
    EXPECT_EQ(Text(), u"1 two 1");
    view_->Undo();
    EXPECT_EQ(Text(), u"one two one");
    view_->Undo();
    EXPECT_EQ(Text(), u"one two");
  }
}

TEST_F(DocumentViewCommandsTest, CancelledWorkChangesNothing) {
  Make(u"one two one");
  view_->SetSelection(0, 7, 7);
  host_.cancelled = true;
  EXPECT_FALSE(view_->doReplace(u"one", u"1"));
  EXPECT_EQ(Text(), u"one two one");
  EXPECT_EQ(view_->Selection().From(), 0);
  EXPECT_EQ(view_->Selection().To(), 7);
  EXPECT_FALSE(doc_->IsModified());
  std::u16string description;
  DefineRegexList(0, "one 1\n");
  EXPECT_EQ(view_->StepRule(0, description), 0);  // a stopped step does not move on
  EXPECT_TRUE(description.empty());
}

// Results made from a text that changed while the work ran would overwrite the change (and a
// box's pieces would point past its end): they are dropped.
TEST_F(DocumentViewCommandsTest, TextChangedDuringTheRunIsKept) {
  struct Case {
    int line;
    int anchor, selEnd;
    bool box;
  } cases[] = {
      {__LINE__, 0, 0, false},
      {__LINE__, 0, 7, false},
      {__LINE__, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Make(u"one one\none one\none one");
    if (c.box)
      Box(0, 2, 0, 3);
    else
      view_->SetSelection(c.anchor, c.selEnd, c.selEnd);
    host_.afterWork = [this] { doc_->text.Assign(u"one"); };
    const size_t steps = doc_->UndoListSize();
    EXPECT_FALSE(view_->doReplace(u"one", u"1"));
    EXPECT_EQ(Text(), u"one");
    EXPECT_EQ(doc_->UndoListSize(), steps);
  }
  host_.afterWork = nullptr;
}

TEST_F(DocumentViewCommandsTest, StepOnAnUndefinedListChangesNothing) {
  Make(u"abc");
  std::u16string description;
  EXPECT_EQ(view_->StepRule(0, description), 0);
  EXPECT_EQ(Text(), u"abc");
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_EQ(messages_.entries[0].text, u"the Quillmorph1 not exist");
}

TEST_F(DocumentViewCommandsTest, RuleSetWithARejectedRowLeavesTheText) {
  Make(u"abc abc");
  host_.ruleSet.isRegex = true;
  host_.ruleSet.search[0] = u"+a";
  host_.ruleSet.replace[0] = u"x";
  EXPECT_FALSE(view_->doQuillmorph(CScribewrenView::kRuleSetList));
  EXPECT_EQ(Text(), u"abc abc");
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_EQ(messages_.entries[0].text, u"Regexpression have err");
}

TEST_F(DocumentViewCommandsTest, CaseConversion) {
  struct Case {
    int line;
    const char16_t* text;
    int anchor, selEnd;
    bool upper;
    const char16_t* expected;
  } cases[] = {
      {__LINE__, u"abc \u00e4\uff41 xyz", 0, 6, true, u"ABC \u00e4\uff41 xyz"},  // only ASCII letters
      {__LINE__, u"ABC DEF", 6, 2, false, u"ABc deF"},
      {__LINE__, u"abc", 0, 0, true, u"abc"},  // nothing selected
      {__LINE__, u"ABC", 0, 3, true, u"ABC"},  // nothing to change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Make(c.text);
    view_->SetSelection(c.anchor, c.selEnd, c.selEnd);
    const size_t steps = doc_->UndoListSize();
    const bool changed = std::u16string_view(c.text) != c.expected;
    EXPECT_EQ(view_->ConvertCase(c.upper), changed);
    EXPECT_EQ(Text(), c.expected);
    EXPECT_EQ(view_->Selection().anchor, c.anchor);
    EXPECT_EQ(view_->Selection().selEnd, c.selEnd);
    EXPECT_EQ(view_->Caret(), c.selEnd);
    EXPECT_EQ(doc_->UndoListSize(), steps + (changed ? 1 : 0));
    EXPECT_EQ(doc_->IsModified(), changed);
    if (changed) {
      view_->Undo();
      EXPECT_EQ(Text(), c.text);
    }
  }
}

TEST_F(DocumentViewCommandsTest, CaseConversionOfABoxKeepsBookmarks) {
  Make(u"abcd\nabcd\nabcd");
  for (int line : {0, 1, 2}) doc_->text.SetLineState(line, kLineBookmark);
  Box(0, 2, 1, 3);
  EXPECT_TRUE(view_->ConvertCase(true));
  EXPECT_EQ(Text(), u"aBCd\naBCd\naBCd");
  EXPECT_TRUE(view_->Selection().boxMode);
  for (int line : {0, 1, 2}) EXPECT_EQ(doc_->text.LineState(line), kLineBookmark) << line;
  view_->Undo();
  EXPECT_EQ(Text(), u"abcd\nabcd\nabcd");
}

TEST_F(DocumentViewCommandsTest, Bookmarks) {
  Make(u"l0\nl1\nl2\nl3\nl4");
  EXPECT_FALSE(view_->HasBookmark());
  view_->SetSelection(7, 7, 7);  // line 2
  view_->ToggleBookmark();
  view_->ToggleBookmark();
  EXPECT_FALSE(view_->HasBookmark());  // twice: no bookmark
  view_->ToggleBookmark();
  view_->SetSelection(12, 13, 13);  // line 4, the last, with a selection
  view_->ToggleBookmark();
  EXPECT_FALSE(view_->NextBookmark());
  EXPECT_TRUE(view_->PrevBookmark());
  EXPECT_EQ(view_->Caret(), 6);
  // The selection stays where it was while the caret moves.
  EXPECT_EQ(view_->Selection().anchor, 12);
  EXPECT_EQ(view_->Selection().selEnd, 13);
  EXPECT_FALSE(view_->PrevBookmark());  // none above line 2, and no going round
  view_->SetSelection(0, 0, 0);
  EXPECT_FALSE(view_->PrevBookmark());
  EXPECT_TRUE(view_->NextBookmark());
  EXPECT_EQ(view_->Caret(), 6);
  EXPECT_TRUE(view_->NextBookmark());
  EXPECT_EQ(view_->Caret(), 12);
}

TEST_F(DocumentViewCommandsTest, FindSelectsAndMarksHits) {
  Make(u"cat dog cat");
  EXPECT_EQ(view_->Find(u"cat", false, false), CScribewrenView::FindResult::Found);
  EXPECT_EQ(view_->Caret(), 0);
  EXPECT_EQ(view_->Selection().From(), 0);
  EXPECT_EQ(view_->Selection().To(), 3);
  EXPECT_EQ(doc_->text.searchMode, 2);
  EXPECT_EQ(doc_->text.searchText, u"cat");
  EXPECT_EQ(view_->Find(u"cat", false, false), CScribewrenView::FindResult::Found);
  EXPECT_EQ(view_->Caret(), 8);
  EXPECT_EQ(view_->Find(u"cat", false, false), CScribewrenView::FindResult::Wrapped);
  EXPECT_EQ(view_->Caret(), 0);
  EXPECT_EQ(view_->Find(u"d.g", true, false), CScribewrenView::FindResult::Found);
  EXPECT_EQ(view_->Selection().From(), 4);
  EXPECT_EQ(doc_->text.searchMode, 1);
  EXPECT_EQ(view_->Find(u"cow", false, true), CScribewrenView::FindResult::NotFound);
  EXPECT_EQ(view_->Selection().From(), 4);  // nothing found: the selection stays
  EXPECT_EQ(view_->Find(u"*x", true, false), CScribewrenView::FindResult::Refused);
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_EQ(messages_.entries[0].text, u"Regexpression have err");
  EXPECT_EQ(view_->Find(u"", false, false), CScribewrenView::FindResult::Searched);
  EXPECT_EQ(doc_->UndoListSize(), 1u);  // finding never edits
}

TEST_F(DocumentViewCommandsTest, CharacterCodeAtTheCaret) {
  struct Case {
    int line;
    const char16_t* text;
    TextEncoding encoding;
    int caret;
    int code;  // -1: none
  } cases[] = {
      {__LINE__, u"\u3042", Utf8, 0, 0x3042},
      {__LINE__, u"\u3042", Auto, 0, 0x82A0},  // Shift-JIS, lead byte high
      {__LINE__, u"A", Auto, 0, 0x41},
      {__LINE__, u"\u00e9", Auto, 0, 0x3F},  // no form in the code page: "?"
      {__LINE__, u"ab", Utf16Le, 2, -1},     // at the end
      {__LINE__, u"", Utf16Le, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Make(c.text, c.encoding);
    view_->SetSelection(c.caret, c.caret, c.caret);
    const std::optional<uint32_t> code = view_->CharCodeAtCaret();
    if (c.code < 0) {
      EXPECT_FALSE(code.has_value());
    } else {
      ASSERT_TRUE(code.has_value());
      EXPECT_EQ(*code, static_cast<uint32_t>(c.code));
    }
  }
}

}  // namespace
