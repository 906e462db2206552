// The editing core without a window: a start text and caret, a sequence of keys and commands,
// then the text, caret, selection and the undo history, read back by undoing step by step
// (and redoing everything again). After every operation the layout's caches must match the
// text and the store's line index must hold.

#include "view/EditModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MessageSink.h"
#include "core/ScribewrenDoc.h"
#include "view/ColorStringSource.h"
#include "view/FormatSelection.h"
#include "view/LayoutModel.h"

namespace {

struct Editor {
  CScribewrenDoc doc;
  ColorStringSource source{doc.text};
  CLayoutModel layout;
  CEditModel edit{layout, source};
  std::u16string clipboard;

  explicit Editor(const std::u16string& text, bool crlf = true, bool wrap = false) {
    doc.OnNewDocument();
    doc.text.Assign(text);
    layout.crlfMode = crlf;
    layout.wrapLines = wrap;
    layout.SetCellSize(8, 16);
    layout.SetTabSize(4);
    layout.leftMargin = 12;
    layout.topMargin = 20;
    layout.pageColumns = 10;
    layout.pageLines = 10;
    layout.clientWidth = 12 + 11 * 8;
    layout.clientHeight = 20 + 10 * 16;
    layout.OnTextReplaced(source);
    edit.SetDocument(&doc);
  }
  std::u16string Text() const { return doc.text.Text(); }
  ::testing::AssertionResult Consistent() const {
    std::string problem;
    if (!doc.text.CheckLines(&problem)) return ::testing::AssertionFailure() << "line index: " << problem;
    if (!layout.Check(source)) return ::testing::AssertionFailure() << "layout caches out of step";
    const int32_t n = source.Length();
    if (layout.caret < 0 || layout.caret > n || edit.sel.anchor < 0 || edit.sel.anchor > n || edit.sel.selEnd < 0 ||
        edit.sel.selEnd > n)
      return ::testing::AssertionFailure() << "caret or selection outside the text";
    return ::testing::AssertionSuccess();
  }
};

// One operation of a case.
struct Op {
  enum Kind { Type, Key, ShiftKey, Backspace, Delete, Enter, Tab, ShiftTab, Paste, PasteClip, Cut, SelectAll,
              Undo, Redo, Select, Caret, Box, Lf } kind;
  std::u16string text;
  int32_t a = 0;
  int32_t b = 0;
  CaretKey key = CaretKey::Left;
};
Op MakeOp(Op::Kind kind, std::u16string text = {}, int32_t a = 0, int32_t b = 0, CaretKey key = CaretKey::Left) {
  Op op{kind, std::move(text), a, b, key};
  return op;
}
Op Type(std::u16string t) { return MakeOp(Op::Type, std::move(t)); }
Op K(CaretKey k) { return MakeOp(Op::Key, {}, 0, 0, k); }
Op SK(CaretKey k) { return MakeOp(Op::ShiftKey, {}, 0, 0, k); }
Op Bs() { return MakeOp(Op::Backspace); }
Op Del() { return MakeOp(Op::Delete); }
Op Ret() { return MakeOp(Op::Enter); }
Op Tab() { return MakeOp(Op::Tab); }
Op ShiftTab() { return MakeOp(Op::ShiftTab); }
Op PasteText(std::u16string t) { return MakeOp(Op::Paste, std::move(t)); }
Op PasteClip() { return MakeOp(Op::PasteClip); }
Op CutOp() { return MakeOp(Op::Cut); }
Op All() { return MakeOp(Op::SelectAll); }
Op UndoOp() { return MakeOp(Op::Undo); }
Op RedoOp() { return MakeOp(Op::Redo); }
Op Sel(int32_t anchor, int32_t selEnd) { return MakeOp(Op::Select, {}, anchor, selEnd); }
Op At(int32_t caret) { return MakeOp(Op::Caret, {}, caret); }
// A box over lines top..bottom, columns left..right: Box(top * 100 + bottom, left * 100 + right).
// An empty box (left == right on one line) is what a Ctrl+click leaves.
Op Box(int32_t topBottom, int32_t leftRight) { return MakeOp(Op::Box, {}, topBottom, leftRight); }
Op LfMode() { return MakeOp(Op::Lf); }

void Apply(Editor& e, const Op& op) {
  CEditModel& m = e.edit;
  switch (op.kind) {
    case Op::Type:
      for (char16_t c : op.text) m.TypeChar(c);
      break;
    case Op::Key: m.KeyMove(op.key, false); break;
    case Op::ShiftKey: m.KeyMove(op.key, true); break;
    case Op::Backspace: m.Backspace(); break;
    case Op::Delete: m.Delete(); break;
    case Op::Enter: m.Enter(); break;
    case Op::Tab: m.TypeChar(u'\t', false); break;
    case Op::ShiftTab: m.TypeChar(u'\t', true); break;
    case Op::Paste: m.Paste(op.text); break;
    case Op::PasteClip: m.Paste(e.clipboard); break;
    case Op::Cut:
      if (auto removed = m.Cut()) e.clipboard = *removed;
      break;
    case Op::SelectAll: m.SelectAll(); break;
    case Op::Undo: m.Undo(); break;
    case Op::Redo: m.Redo(); break;
    case Op::Select:
      m.sel.anchor = op.a;
      m.sel.selEnd = op.b;
      m.SetCaret(op.b);
      break;
    case Op::Caret:
      m.SetCaret(op.a);
      m.sel.Collapse(op.a);
      break;
    case Op::Box:
      m.sel.boxMode = true;
      m.sel.boxTop = op.a / 100;
      m.sel.boxBottom = op.a % 100;
      m.sel.boxLeft = op.b / 100;
      m.sel.boxRight = op.b % 100;
      m.sel.anchor = e.source.LineStart(m.sel.boxTop);
      m.sel.selEnd = e.source.LineStart(m.sel.boxBottom) + (op.a % 100 == op.a / 100 && op.b / 100 == op.b % 100 ? 0 : 1);
      break;
    case Op::Lf: m.SetCrlfMode(false); break;
  }
}

struct EditCase {
  int line;
  std::u16string start;
  int32_t caret;
  std::vector<Op> ops;
  std::u16string text;
  int32_t expectCaret, anchor, selEnd;
  // The texts after each successive undo, until nothing is left to undo.
  std::vector<std::u16string> undoTexts;
};

using CaretKey::Down;
using CaretKey::End;
using CaretKey::Home;
using CaretKey::Left;
using CaretKey::Right;
using CaretKey::Up;

const EditCase kCases[] = {
    // Typing: one step per word; a space after other characters starts the next one.
    {__LINE__, u"", 0, {Type(u"ab cd")}, u"ab cd", 5, 5, 5, {u"ab", u""}},
    {__LINE__, u"", 0, {Type(u"ab  cd")}, u"ab  cd", 6, 6, 6, {u"ab", u""}},
    {__LINE__, u"", 0, {Type(u"a\tb")}, u"a\tb", 3, 3, 3, {u"a", u""}},
    // A caret move away from the group's end ends it.
    {__LINE__, u"ab", 2, {Type(u"c"), At(0), Type(u"d")}, u"dabc", 1, 1, 1, {u"abc", u"ab"}},
    // Typing over a selection and on: one replacement step.
    {__LINE__, u"abc", 0, {Sel(0, 3), Type(u"xy")}, u"xy", 2, 2, 2, {u"abc"}},
    {__LINE__, u"abc", 0, {Sel(3, 0), Type(u"x y")}, u"x y", 3, 3, 3, {u"x", u"abc"}},
    // Backspace and Delete runs: one deletion step each, characters in text order.
    {__LINE__, u"abcd", 4, {Bs(), Bs(), Bs()}, u"a", 1, 1, 1, {u"abcd"}},
    {__LINE__, u"abcd", 1, {Del(), Del()}, u"ad", 1, 1, 1, {u"abcd"}},
    {__LINE__, u"abcd", 2, {Del(), Bs()}, u"ad", 1, 1, 1, {u"abd", u"abcd"}},
    {__LINE__, u"", 0, {Type(u"abc"), Bs()}, u"ab", 2, 2, 2, {u"abc", u""}},
    // Line ends: a CR LF pair is one character in CR LF mode, two in LF mode.
    {__LINE__, u"ab\r\ncd", 4, {Bs()}, u"abcd", 2, 2, 2, {u"ab\r\ncd"}},
    {__LINE__, u"ab\r\ncd", 4, {LfMode(), Bs()}, u"ab\rcd", 3, 3, 3, {u"ab\r\ncd"}},
    {__LINE__, u"a\r\nb", 1, {Del()}, u"ab", 1, 1, 1, {u"a\r\nb"}},
    {__LINE__, u"ab", 1, {Ret()}, u"a\r\nb", 3, 3, 3, {u"ab"}},
    {__LINE__, u"ab", 1, {LfMode(), Ret()}, u"a\nb", 2, 2, 2, {u"ab"}},
    {__LINE__, u"ab", 1, {Ret(), Ret()}, u"a\r\n\r\nb", 5, 5, 5, {u"a\r\nb", u"ab"}},
    {__LINE__, u"ab", 1, {Ret(), Type(u"xy")}, u"a\r\nxyb", 5, 5, 5, {u"ab"}},
    // Enter inserts at the caret and leaves a selection alone.
    {__LINE__, u"abc", 0, {Sel(0, 2), Ret()}, u"ab\r\nc", 4, 4, 4, {u"abc"}},
    // A surrogate pair is one character for Backspace and Delete.
    {__LINE__, u"x\U0001F600y", 3, {Bs()}, u"xy", 1, 1, 1, {u"x\U0001F600y"}},
    {__LINE__, u"x\U0001F600y", 1, {Del()}, u"xy", 1, 1, 1, {u"x\U0001F600y"}},
    // Nothing to remove: no change, no step.
    {__LINE__, u"ab", 0, {Bs()}, u"ab", 0, 0, 0, {}},
    {__LINE__, u"ab", 2, {Del()}, u"ab", 2, 2, 2, {}},
    // Backspace and Delete on a selection remove it in one step.
    {__LINE__, u"abcdef", 0, {Sel(4, 1), Bs()}, u"aef", 1, 1, 1, {u"abcdef"}},
    {__LINE__, u"abcdef", 0, {Sel(1, 4), Del()}, u"aef", 1, 1, 1, {u"abcdef"}},
    // Block indent and unindent: whole lines, one step, the lines stay selected.
    {__LINE__, u"\t\tx\n y\nz", 0, {Sel(0, 7), ShiftTab()}, u"\tx\ny\nz", 3, 0, 6, {u"\t\tx\n y\nz"}},
    {__LINE__, u"abc\ndef", 5, {Sel(5, 6), Tab()}, u"abc\n\tdef", 5, 4, 8, {u"abc\ndef"}},
    {__LINE__, u"a\nb\nc", 0, {Sel(0, 3), Tab(), Tab()}, u"\t\ta\n\t\tb\nc", 5, 0, 7, {u"\ta\n\tb\nc", u"a\nb\nc"}},
    {__LINE__, u"a\nb", 0, {Sel(0, 3), ShiftTab()}, u"a\nb", 3, 0, 3, {}},
    {__LINE__, u"ab", 1, {Tab()}, u"a\tb", 2, 2, 2, {u"ab"}},
    // Select All keeps the caret; Shift+Right then runs the selection from 0 to the caret + 1.
    {__LINE__, u"abcdef", 2, {All(), SK(Right)}, u"abcdef", 3, 0, 3, {}},
    {__LINE__, u"abcdefgh", 5, {SK(Right), K(Left)}, u"abcdefgh", 5, 5, 5, {}},
    {__LINE__, u"abcdefgh", 5, {SK(Right)}, u"abcdefgh", 6, 5, 6, {}},
    {__LINE__, u"ab\ncd", 4, {SK(Home), SK(Up)}, u"ab\ncd", 0, 4, 0, {}},
    // Cut then paste at the same place gives the text back; two undos, one for each.
    {__LINE__, u"hello world", 0, {Sel(0, 5), CutOp(), PasteClip()}, u"hello world", 5, 5, 5,
     {u" world", u"hello world"}},
    // Paste over a selection replaces it and leaves the new text selected.
    {__LINE__, u"abcdef", 0, {Sel(1, 3), PasteText(u"XYZ")}, u"aXYZdef", 4, 1, 4, {u"abcdef"}},
    {__LINE__, u"ab", 1, {PasteText(u"x\ny")}, u"ax\nyb", 4, 4, 4, {u"ab"}},
    // Undo, then a new edit: nothing to redo.
    {__LINE__, u"ab", 2, {Type(u"x"), UndoOp(), Type(u"y")}, u"aby", 3, 3, 3, {u"ab"}},
    {__LINE__, u"ab", 2, {Type(u"x"), UndoOp(), RedoOp()}, u"abx", 3, 3, 3, {u"ab"}},
    // Undo leaves the caret where the step was and nothing selected.
    {__LINE__, u"", 0, {Type(u"hello"), SK(Left), UndoOp()}, u"", 0, 0, 0, {}},
    // Box: a box cut takes the overlapped cells of each line, one step for the whole box.
    {__LINE__, u"abcdef\nab\nabcdefgh", 0, {Box(2, 204), CutOp()}, u"abef\nab\nabefgh", 2, 2, 2,
     {u"abcdef\nab\nabcdefgh"}},
    // Typing over a box removes the box, then types at its top left.
    {__LINE__, u"abcd\nabcd", 0, {Box(1, 103), Type(u"X")}, u"aXd\nad", 2, 2, 2, {u"ad\nad", u"abcd\nabcd"}},
    // Box paste at column 3: a short next line is padded out to the column.
    {__LINE__, u"abcdef\nx", 3, {Box(0, 303), PasteText(u"a\nb")}, u"abcadef\nx  b", 12, 12, 12,
     {u"abcdef\nx"}},
    // Box paste of a text ending in LF on the last line adds a line end.
    {__LINE__, u"abc", 1, {Box(0, 101), PasteText(u"X\n")}, u"aXbc\r\n ", 7, 7, 7, {u"abc"}},
    // Box paste of CR LF lines drops each piece's CR in CR LF mode.
    {__LINE__, u"ab\r\ncd\r\n", 1, {Box(0, 101), PasteText(u"X\r\nY\r\n")}, u"aXb\r\ncYd\r\n ", 11, 11, 11,
     {u"ab\r\ncd\r\n"}},
};

TEST(EditModel, Cases) {
  for (const EditCase& c : kCases) {
    SCOPED_TRACE(c.line);
    Editor e(c.start);
    e.edit.SetCaret(c.caret);
    e.edit.sel.Collapse(c.caret);
    for (const Op& op : c.ops) {
      Apply(e, op);
      ASSERT_TRUE(e.Consistent());
    }
    EXPECT_EQ(e.Text(), c.text);
    EXPECT_EQ(e.edit.Caret(), c.expectCaret);
    EXPECT_EQ(e.edit.sel.anchor, c.anchor);
    EXPECT_EQ(e.edit.sel.selEnd, c.selEnd);
    std::vector<std::u16string> undone;
    while (e.edit.CanUndo()) {
      ASSERT_TRUE(e.edit.Undo());
      ASSERT_TRUE(e.Consistent());
      undone.push_back(e.Text());
    }
    EXPECT_EQ(undone, c.undoTexts);
    for (size_t i = 0; i < undone.size(); ++i) {
      ASSERT_TRUE(e.edit.Redo());
      ASSERT_TRUE(e.Consistent());
    }
    EXPECT_EQ(e.Text(), c.text) << "redoing what was undone gives the edited text back";
  }
}

TEST(EditModel, ModifiedOnlyWhenTheTextChanges) {
  Editor e(u"ab");
  e.edit.SetCaret(0);
  e.edit.Backspace();
  EXPECT_FALSE(e.doc.IsModified());
  e.edit.KeyMove(CaretKey::End, false);
  e.edit.Delete();
  EXPECT_FALSE(e.doc.IsModified());
  e.edit.TypeChar(u'x');
  EXPECT_TRUE(e.doc.IsModified());
}

TEST(EditModel, ControlCodesAreNotTyped) {
  Editor e(u"");
  for (char16_t c : {char16_t{0}, char16_t{8}, char16_t{13}, char16_t{27}, char16_t{30}}) EXPECT_FALSE(e.edit.TypeChar(c));
  EXPECT_TRUE(e.edit.TypeChar(char16_t{31}));
  EXPECT_EQ(e.Text(), std::u16string(1, char16_t{31}));
}

TEST(EditModel, ThirtyStepsCanBeUndone) {
  Editor e(u"");
  for (int i = 0; i < 31; ++i) {
    e.edit.TypeChar(u'x');
    e.edit.CommitTypingGroup();
  }
  int undone = 0;
  while (e.edit.Undo()) ++undone;
  EXPECT_EQ(undone, 30);
  EXPECT_EQ(e.Text(), u"x");
}

TEST(EditModel, RedoIsRefusedWhileTyping) {
  Editor e(u"");
  e.edit.TypeChar(u'a');
  e.edit.CommitTypingGroup();
  e.edit.TypeChar(u' ');
  e.edit.Undo();  // commits the pending " " and undoes it
  EXPECT_TRUE(e.edit.CanRedo());
  e.edit.TypeChar(u'b');
  EXPECT_FALSE(e.edit.CanRedo());
  EXPECT_FALSE(e.edit.Redo());
}

TEST(EditModel, ReplaceSelection) {
  Editor e(u"one two");
  EXPECT_FALSE(e.edit.ReplaceSelection(u"x"));  // nothing selected
  e.edit.sel = {4, 7};
  EXPECT_FALSE(e.edit.ReplaceSelection(u"two"));  // no change, no step
  EXPECT_FALSE(e.edit.CanUndo());
  EXPECT_TRUE(e.edit.ReplaceSelection(u"2\n3"));
  EXPECT_EQ(e.Text(), u"one 2\n3");
  EXPECT_EQ(e.edit.sel.anchor, 4);
  EXPECT_EQ(e.edit.sel.selEnd, 7);
  EXPECT_EQ(e.edit.Caret(), 7);
  EXPECT_TRUE(e.Consistent());
  e.edit.Undo();
  EXPECT_EQ(e.Text(), u"one two");
}

TEST(EditModel, PendingTypingIsCommittedBeforeAnyOtherStep) {
  // A step stored by a command while a word is being typed must not lose the word: the
  // history would otherwise no longer describe the text.
  Editor e(u"abc");
  e.edit.SetCaret(3);
  e.edit.TypeChar(u'd');
  e.edit.PushUndoStep(0, 0, 0, {});
  e.edit.Undo();  // the empty step
  e.edit.Undo();  // the typed d
  EXPECT_EQ(e.Text(), u"abc");
  EXPECT_TRUE(e.Consistent());
}

TEST(EditModel, NulInPastedTextBecomesReplacementCharacter) {
  RecordingMessageSink messages;
  Editor e(u"ab");
  e.edit.SetCaret(1);
  const std::u16string pasted(u"x\0y\0z", 5);
  EXPECT_TRUE(e.edit.Paste(pasted));
  EXPECT_EQ(e.Text(), u"ax\uFFFDy\uFFFDzb");
  EXPECT_EQ(e.edit.Caret(), 6);
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);
  e.edit.Undo();
  EXPECT_EQ(e.Text(), u"ab");
  // Typing and replacing take the same care.
  e.edit.TypeText(std::u16string(u"\0q", 2));
  EXPECT_EQ(e.Text(), u"a\uFFFDqb");
  e.edit.sel = {0, 1};
  e.edit.ReplaceSelection(std::u16string(u"\0", 1));
  EXPECT_EQ(e.Text(), u"\uFFFD\uFFFDqb");
  EXPECT_TRUE(e.Consistent());
}

TEST(EditModel, GrowingPastTheLimitChangesNothing) {
  RecordingMessageSink messages;
  Editor e(u"abcd");
  e.edit.maxLength = 7;
  e.edit.SetCaret(4);
  EXPECT_FALSE(e.edit.Paste(u"wxyz"));
  EXPECT_EQ(e.Text(), u"abcd");
  EXPECT_FALSE(e.edit.CanUndo());
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_TRUE(e.edit.TypeChar(u'x'));
  EXPECT_TRUE(e.edit.Enter());  // CR LF fits exactly
  EXPECT_FALSE(e.edit.TypeChar(u'y'));
  EXPECT_EQ(e.Text(), u"abcdx\r\n");
  e.edit.sel = {0, 2};
  EXPECT_TRUE(e.edit.TypeChar(u'z'));  // replacing two units with one shrinks the text
  EXPECT_EQ(e.Text(), u"zcdx\r\n");
  EXPECT_EQ(messages.entries.size(), 2u);
}

TEST(EditModel, WholeTextStepAndSelection) {
  Editor e(u"line one\r\nline two\r\n");
  e.edit.sel = {2, 6};
  e.edit.SetCaret(6);
  EXPECT_TRUE(e.edit.ReplaceWholeText(u"short"));
  EXPECT_EQ(e.edit.Caret(), 5);
  EXPECT_TRUE(e.edit.sel.Empty());
  EXPECT_TRUE(e.Consistent());
  e.edit.Undo();
  EXPECT_EQ(e.Text(), u"line one\r\nline two\r\n");  // line ends as they were
  EXPECT_TRUE(e.edit.sel.Empty());
  EXPECT_TRUE(e.Consistent());
  e.edit.Redo();
  EXPECT_EQ(e.Text(), u"short");
  EXPECT_TRUE(e.Consistent());
}

TEST(EditModel, EditsKeepWrappedRowsInStep) {
  Editor e(u"0123456789abcdefghij\nxy\n", true, true);
  e.edit.SetCaret(3);
  e.edit.TypeText(u"wrapped past the edge");
  e.edit.Enter();
  e.edit.sel = {0, 30};
  e.edit.Cut();
  e.edit.Undo();
  e.edit.Undo();
  EXPECT_TRUE(e.Consistent());
  EXPECT_EQ(e.layout.rowCount, e.layout.wrapRows.back());
}

TEST(EditModel, CrlfModeSwitchMeasuresTheCrAgain) {
  Editor e(u"ab\r\n\r\r\r\ncd");
  EXPECT_EQ(e.layout.lineWidths[1], 0);
  e.edit.SetCrlfMode(false);
  EXPECT_EQ(e.layout.lineWidths[1], 3);
  EXPECT_TRUE(e.Consistent());
}

TEST(EditModel, MouseClickDragAndShiftClick) {
  Editor e(u"abcdef\nghijkl\nmnopqr");
  auto x = [](double col) { return static_cast<int64_t>(12 + col * 8); };
  auto y = [](int row) { return int64_t{20 + row * 16 + 8}; };
  e.edit.MouseDown(x(2.2), y(0), false, false);
  EXPECT_EQ(e.edit.Caret(), 2);
  e.edit.MouseMove(x(3.5), y(1));
  e.edit.MouseUp();
  EXPECT_EQ(e.edit.sel.anchor, 2);
  EXPECT_EQ(e.edit.sel.selEnd, 10);
  EXPECT_FALSE(e.edit.sel.boxMode);
  e.edit.MouseDown(x(1.5), y(2), true, false);  // Shift: the anchor stays
  e.edit.MouseUp();
  EXPECT_EQ(e.edit.sel.anchor, 2);
  EXPECT_EQ(e.edit.sel.selEnd, 15);
  // Clicking where the caret already stands still drops the selection.
  e.edit.SelectAll();
  e.edit.SetCaret(0);
  e.edit.MouseDown(x(0.2), y(0), false, false);
  e.edit.MouseUp();
  EXPECT_TRUE(e.edit.sel.Empty());
}

TEST(EditModel, CtrlDragMakesABox) {
  Editor e(u"0123456\n0123456\n0123456\n0123456\n0123456\n0123456");
  auto x = [](double col) { return static_cast<int64_t>(12 + col * 8); };
  auto y = [](int row) { return int64_t{20 + row * 16 + 8}; };
  e.edit.MouseDown(x(4), y(2), false, true);
  e.edit.MouseMove(x(1), y(5));
  e.edit.MouseUp();
  EXPECT_TRUE(e.edit.sel.boxMode);
  EXPECT_EQ(e.edit.sel.boxTop, 2);
  EXPECT_EQ(e.edit.sel.boxBottom, 5);
  EXPECT_EQ(e.edit.sel.boxLeft, 1);
  EXPECT_EQ(e.edit.sel.boxRight, 4);
  EXPECT_EQ(e.edit.SelectedText(), u"123\r\n123\r\n123\r\n123\r\n");
  e.edit.MouseDown(x(1), y(0), false, false);  // a plain click ends the box
  EXPECT_FALSE(e.edit.sel.boxMode);
}

TEST(EditModel, DoubleClickAlternatesWordModes) {
  struct Case {
    int line;
    std::u16string text;
    double col;
    std::u16string first, second;
  } cases[] = {
      {__LINE__, u"say hello.", 5, u"hello.", u"hello"},
      {__LINE__, u"a.b_c", 2, u"a.b_c", u"b_c"},
      {__LINE__, u"word rest", 0, u"word", u"word"},
      {__LINE__, u"\u65e5\u672c\u8a9e\u3000\u6587", 1, u"\u65e5\u672c\u8a9e", u"\u65e5\u672c\u8a9e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Editor e(c.text);
    const int64_t x = static_cast<int64_t>(12 + c.col * 8 + 2);
    ASSERT_TRUE(e.edit.DoubleClick(x, 28));
    EXPECT_EQ(e.edit.SelectedText(), c.first);
    EXPECT_EQ(e.edit.Caret(), e.edit.sel.selEnd);
    ASSERT_TRUE(e.edit.DoubleClick(x, 28));
    EXPECT_EQ(e.edit.SelectedText(), c.second);
  }
  Editor blank(u"a  b");
  EXPECT_FALSE(blank.edit.DoubleClick(12 + 8 + 2, 28));  // on a space: nothing selected
  EXPECT_TRUE(blank.edit.sel.Empty());
}

TEST(EditModel, AutoScrollTickExtendsTheSelection) {
  std::u16string body;
  for (int i = 0; i < 50; ++i) body += u"line\n";
  Editor e(body);
  e.layout.topRow = 20;
  e.edit.MouseDown(20, 20 + 5 * 16 + 8, false, false);
  const int32_t anchor = e.edit.sel.anchor;
  e.edit.mouseY = -50;  // held above the window, no further moves
  e.edit.AutoScrollTick();
  EXPECT_EQ(e.layout.topRow, 10);
  EXPECT_EQ(e.edit.sel.anchor, anchor);
  EXPECT_EQ(e.source.LineFromPos(e.edit.sel.selEnd), 6);  // the row under the mouse, four above the top
  e.edit.MouseUp();
  e.edit.AutoScrollTick();  // no button, no scrolling
  EXPECT_EQ(e.layout.topRow, 10);
}

TEST(EditModel, ReadOnlyWithoutDocument) {
  CScribewrenDoc doc;
  doc.OnNewDocument();
  ColorStringSource source(doc.text);
  CLayoutModel layout;
  CEditModel edit(layout, source);
  layout.OnTextReplaced(source);
  EXPECT_FALSE(edit.CanEdit());
  EXPECT_FALSE(edit.TypeChar(u'a'));
  EXPECT_FALSE(edit.Paste(u"x"));
  EXPECT_FALSE(edit.CanUndo());
  EXPECT_EQ(doc.text.GetLength(), 0);
}

TEST(Format, ReindentsCLikeLines) {
  struct Case {
    int line;
    std::u16string text;
    std::u16string expected;
  } cases[] = {
      {__LINE__, u"x;\nif (a) {\nx = 1;\n}\n", u"x;\nif (a) {\n\tx = 1;\n}\n"},
      {__LINE__, u"f(a,\nb);\nc;\n", u"f(a,\n\tb);\nc;\n"},                          // continuation
      {__LINE__, u"  {\n    a;\n  case 1:\n#if X\n  }\n", u"{\n\ta;\ncase 1:\n#if X\n}\n"},
      {__LINE__, u"{\ns = \"{\";\n// {\n/* { */ a;\n}\n", u"{\n\ts = \"{\";\n\t// {\n\t/* { */ a;\n}\n"},
      {__LINE__, u"{\ns = \"\\\"{\";\nb;\n", u"{\n\ts = \"\\\"{\";\n\tb;\n"},          // escaped quote
      {__LINE__, u"a;\nb;", u"a;\nb;"},  // a last line without its LF keeps its indentation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Editor e(c.text);
    e.doc.highlightMode = 1;
    e.edit.sel = {0, static_cast<int32_t>(c.text.size())};
    EXPECT_EQ(FormatSelection(e.edit), c.expected != c.text);
    EXPECT_EQ(e.Text(), c.expected);
    EXPECT_TRUE(e.Consistent());
    if (c.expected != c.text) {
      e.edit.Undo();
      EXPECT_EQ(e.Text(), c.text);  // one undo gives the text back
    }
  }
}

TEST(Format, UsesTheLineAboveAsBaseAndOnlyActsInMode1) {
  Editor e(u"\tint f() {\n\tif (a) {\nx;\n}\n");
  e.doc.highlightMode = 0;
  e.edit.sel = {11, 26};
  EXPECT_FALSE(FormatSelection(e.edit));
  e.doc.highlightMode = 1;
  EXPECT_TRUE(FormatSelection(e.edit));
  EXPECT_EQ(e.Text(), u"\tint f() {\n\tif (a) {\n\t\tx;\n\t}\n");
}

}  // namespace
