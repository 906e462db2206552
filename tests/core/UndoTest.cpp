/*
 * Tests the document's undo history through a fixture that edits the text store directly and then
 * records each step with RecordStep, as a view would. A listener captures the caret, removal,
 * insertion and selection notices that Undo sends. Cases cover each step kind, in-place undo
 * keeping colours and bookmarks, a thirty-step limit, redo cleared by a new edit, whole-text
 * steps, and steps that no longer fit the text.
 */
#include "core/ScribewrenDoc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records what the view would be told.
class RecordingListener : public IUndoListener {
public:
  void SetCaret(int32_t caret) override { events.push_back("caret " + std::to_string(caret)); }
  void OnRemoved(int32_t pos, int32_t count) override {
    events.push_back("removed " + std::to_string(pos) + "," + std::to_string(count));
  }
  void OnInserted(int32_t pos, int32_t count) override {
    events.push_back("inserted " + std::to_string(pos) + "," + std::to_string(count));
  }
  void OnSelectionCleared() override { events.push_back("selection cleared"); }
  // Notices in the order they arrive; tests clear it right before Undo so only that call's notices
  // are compared.
  std::vector<std::string> events;
};

// A document holding `start` after opening; edits are made as a view makes them.
class UndoTest : public testing::Test {
public:
  void Start(const std::u16string& start) {
    doc.OnNewDocument();
    doc.text.Assign(start);
    doc.RecordStep(kUndoInsert, 0, 0, u"");  // re-base on the starting text
    doc.ClearHistory();
    doc.CheckPoint();
    // The listener is attached last, so nothing from the setup reaches events.
    doc.SetUndoListener(&listener);
  }
  void Type(int32_t pos, const std::u16string& s) {
    doc.text.Insert(pos, s);
    doc.RecordStep(kUndoInsert, pos, static_cast<int32_t>(s.size()), u"", pos);
  }
  void Delete(int32_t pos, int32_t count) {
    // The removed text is read before Erase because the delete step must carry it to put it back;
    // GetText takes an end position, not a count.
    std::u16string gone = doc.text.GetText(pos, pos + count);
    doc.text.Erase(pos, count);
    doc.RecordStep(kUndoDelete, pos, 0, gone, pos);
  }
  void Replace(int32_t pos, int32_t count, const std::u16string& s) {
    std::u16string old = doc.text.GetText(pos, pos + count);
    doc.text.Erase(pos, count);
    doc.text.Insert(pos, s);
    // A replace step keeps the new length and the old text: undoing Replace(0, 2, "long") removes
    // 0,4 and then inserts 0,2.
    doc.RecordStep(kUndoReplace, pos, static_cast<int32_t>(s.size()), old, pos);
  }
  void ReplaceWhole(const std::u16string& s) {
    // The whole text is recorded before Assign, unlike the other edits, so the step holds the text
    // as it was.
    doc.RecordWholeText();
    doc.text.Assign(s);
  }
  std::u16string Text() const { return doc.text.Text(); }

  CScribewrenDoc doc;
  RecordingListener listener;
};

TEST_F(UndoTest, EachKindUndoesAndRedoes) {
  struct Case {
    const char* name;
    std::function<void(UndoTest&)> edit;
    std::u16string after;
    std::vector<std::string> undoEvents;
  } cases[] = {
      {"insertion", [](UndoTest& t) { t.Type(2, u"XYZ"); }, u"abXYZc\r\nd",
       {"caret 2", "removed 2,3"}},
      {"deletion", [](UndoTest& t) { t.Delete(1, 3); }, u"a\nd", {"caret 1", "inserted 1,3"}},
      {"replacement", [](UndoTest& t) { t.Replace(0, 2, u"long"); }, u"longc\r\nd",
       {"caret 0", "removed 0,4", "inserted 0,2"}},
      {"whole text", [](UndoTest& t) { t.ReplaceWhole(u"new\ntext\r\n"); }, u"new\ntext\r\n",
       {"caret 0", "selection cleared"}},
  };
  // Every case starts again from "abc\r\nd".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(u"abc\r\nd");
    c.edit(*this);
    EXPECT_EQ(Text(), c.after);
    listener.events.clear();
    doc.Undo();
    EXPECT_EQ(Text(), u"abc\r\nd");
    EXPECT_EQ(listener.events, c.undoEvents);
    std::string problem;
    // The line index must match the text after the store is changed back.
    EXPECT_TRUE(doc.text.CheckLines(&problem)) << problem;
    doc.Redo();
    EXPECT_EQ(Text(), c.after);
    EXPECT_TRUE(doc.text.CheckLines(&problem)) << problem;
    doc.Undo();
    EXPECT_EQ(Text(), u"abc\r\nd");
  }
}

TEST_F(UndoTest, StepsInPlaceLeaveTheRestOfTheTextAsItWas) {
  // Undoing an edit in place keeps the colours and bookmarks of the text it did not touch (no
  // pass over the whole text); the line index follows the edit.
  Start(u"one\ntwo\nthree\nfour\n");
  doc.text.foreColors.Set(14, 3, 0x0000FF);  // "fou" coloured
  doc.text.SetLineState(3, kLineBookmark);
  // Six units with two line feeds at 4 push the bookmarked line from 3 to 5; deleting "one\n" then
  // brings it to 4.
  Type(4, u"2a\n2b\n");
  Delete(0, 4);
  EXPECT_EQ(doc.text.LineState(4), kLineBookmark);
  doc.Undo();
  doc.Undo();
  EXPECT_EQ(Text(), u"one\ntwo\nthree\nfour\n");
  EXPECT_EQ(doc.text.foreColors.Get(14), 0x0000FFu);
  EXPECT_EQ(doc.text.LineState(3), kLineBookmark);
  std::string problem;
  EXPECT_TRUE(doc.text.CheckLines(&problem)) << problem;
  doc.Redo();
  // Redo repeats only the insertion, so the coloured "f" moves from 14 to 20.
  EXPECT_EQ(doc.text.foreColors.Get(20), 0x0000FFu);
  EXPECT_TRUE(doc.text.CheckLines(&problem)) << problem;
}

TEST_F(UndoTest, ThirtyStepsCanBeUndone) {
  Start(u"");
  // Each x goes at the end, so every step is a separate insertion.
  for (int i = 0; i < 31; ++i) Type(i, u"x");
  EXPECT_EQ(doc.UndoListSize(), 31u);
  for (int i = 0; i < 30; ++i) doc.Undo();
  EXPECT_EQ(Text(), u"x");  // the first step fell out of the history
  EXPECT_FALSE(doc.CanUndo());
  doc.Undo();
  EXPECT_EQ(Text(), u"x");
  EXPECT_EQ(doc.RedoListSize(), 30u);
  // The thirty undone steps come back in order, giving all 31 x.
  for (int i = 0; i < 30; ++i) doc.Redo();
  EXPECT_EQ(Text(), std::u16string(31, u'x'));
  EXPECT_FALSE(doc.CanRedo());
}

TEST_F(UndoTest, ANewEditEmptiesTheRedoList) {
  Start(u"abc");
  Type(3, u"d");
  doc.Undo();
  EXPECT_TRUE(doc.CanRedo());
  // A new edit after Undo drops the redo list, so the Redo below changes nothing and the text
  // stays "zabc".
  Type(0, u"z");
  EXPECT_FALSE(doc.CanRedo());
  doc.Redo();
  EXPECT_EQ(Text(), u"zabc");
}

TEST_F(UndoTest, UndoRightAfterOpeningKeepsTheText) {
  Start(u"as read\n");
  doc.Undo();
  EXPECT_EQ(Text(), u"as read\n");
  EXPECT_EQ(doc.text.LineCount(), 2);
  EXPECT_TRUE(listener.events.empty());
}

TEST_F(UndoTest, WholeTextStepsKeepLineEndsExactly) {
  Start(u"one\r\ntwo\nthree\r\n");
  ReplaceWhole(u"1\n2\n3");
  ReplaceWhole(u"");
  doc.Undo();
  EXPECT_EQ(Text(), u"1\n2\n3");
  doc.Undo();
  EXPECT_EQ(Text(), u"one\r\ntwo\nthree\r\n");
  doc.Redo();
  doc.Redo();
  EXPECT_EQ(Text(), u"");
}

TEST_F(UndoTest, AStepThatNoLongerFitsTheTextChangesNothing) {
  Start(u"abc");
  doc.RecordStep(kUndoDelete, 50, 0, u"zz");  // a position beyond the text
  doc.Undo();
  EXPECT_EQ(Text(), u"abc");
  // On "abc", an insertion of 40 at 2 is clipped on undo to the one unit that exists, leaving
  // "ab".
  doc.RecordStep(kUndoInsert, 2, 40, u"");  // a length past the end: only the tail goes
  doc.Undo();
  EXPECT_EQ(Text(), u"ab");
  doc.Redo();
  EXPECT_EQ(Text(), u"abc");
}

}  // namespace
