// Scripts from small fixture files run against a document offscreen: insertion and replacement
// through the Editor object, the queries, names in any case, errors with their line, engines by
// extension, the interrupt, the abort dialog, undo, and commands that were not carried out.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <functional>

#include "core/ScribewrenDoc.h"
#include "macro/AbortMacroDlg.h"
#include "macro/ScriptHost.h"
#include "macro/ScriptRun.h"
#include "replace/RegexpManager.h"
#include "settings/QuillmorphSettings.h"
#include "view/ReplaceHost.h"
#include "view/ScribewrenView.h"

namespace {

// QM_MACRO_SCRIPTS names the fixture folder at build time; Run joins a file name onto it with a
// slash, and the abort dialog test expects its label to show the same joined path.
const QString kScripts = QStringLiteral(QM_MACRO_SCRIPTS);

// Replace host that runs the replace work at once on the calling thread, so a Replace call in a
// script has changed the text before the script's next statement.
class ImmediateHost : public IReplaceHost {
public:
  RegexpManager& Lists() override { return lists; }
  const SearchReplaceRuleSet& RuleSet() const override { return ruleSet; }
  // The cancel flag handed to the work stays false, and the call always reports that the work ran
  // to its end.
  bool RunWork(std::u16string_view, const std::function<void(const std::atomic<bool>&)>& work) override {
    const std::atomic<bool> cancel{false};
    work(cancel);
    return true;
  }
  void ReportElapsed(double) override {}
  RegexpManager lists;
  SearchReplaceRuleSet ruleSet;
};

// One message box the script raised, kept in call order by the fixture's messageBox hook so tests
// can check its count, text, caption and style.
struct Shown {
  QString text;
  QString caption;
  int style;
};

// Each test builds a fresh document and view, routes the host's dialogs into recorded vectors, and
// runs either a fixture file or inline source against that view.
class ScriptHostTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QuillmorphSettings s = DefaultSettings();
    lists_.lists.SetLists(s.plainLists, s.regexLists);
    // Each message box answers with answer_, which a test may change before a run, as the dialog
    // test does with IdYes.
    host_.dialogs.messageBox = [this](const QString& text, const QString& caption, int style) {
      shown_.push_back({text, caption, style});
      return answer_;
    };
    // The input box never shows; it records the prompt and answers with the initial text plus "!",
    // so InputBox('name', 'x', 0) returns "x!".
    host_.dialogs.inputBox = [this](const QString& prompt, const QString& initial, int) -> std::optional<QString> {
      prompts_.push_back(prompt);
      return initial + QStringLiteral("!");
    };
  }

  void Make(const std::u16string& text) {
    // The view is built over the raw document pointer, so it is dropped before the old document is
    // replaced; the other order would leave the view pointing at a freed document.
    view_.reset();
    doc_ = std::make_unique<CScribewrenDoc>();
    doc_->OnNewDocument();
    doc_->text.Assign(text);
    ViewSettings settings;
    settings.font = QFont(QStringLiteral("DejaVu Sans Mono"));
    settings.font.setPixelSize(14);
    view_ = std::make_unique<CScribewrenView>(settings, doc_.get());
    view_->resize(480, 360);
    view_->OnDocumentReloaded();
    // Replace work from scripts goes to lists_, which runs it on this thread with the default
    // lists loaded in SetUp.
    view_->SetReplaceHost(&lists_);
  }

  CScriptHost::Result Run(const QString& file) { return host_.RunFile(kScripts + QLatin1Char('/') + file, *view_); }

  // Writes `source` to a script file of the temporary folder and runs it.
  CScriptHost::Result RunSource(const QString& source, const QString& name = QStringLiteral("t.js")) {
    return RunBytes(source.toUtf8(), name);
  }
  // The bytes are written unchanged, so a byte-order mark or UTF-16 content reaches the host's own
  // decoding; a failed open only records a failure, and the run still goes ahead.
  CScriptHost::Result RunBytes(const QByteArray& bytes, const QString& name) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    return host_.RunFile(path, *view_);
  }

  std::u16string Text() const { return doc_->text.Text(); }

  // Calls fn on the GUI thread once endless.js has written "started": a plain timer races with
  // the start of the script's thread on a loaded machine.
  void OnceStarted(std::function<void()> fn) {
    // Parented to host_, the timer goes away with the host even if "started" never shows; once it
    // does, the timer stops, schedules its own deletion and calls fn once.
    auto* poll = new QTimer(&host_);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, &host_, [this, poll, fn = std::move(fn)] {
      // rfind starting at position 0 only tests for a prefix: it returns 0 only when the text
      // begins with "started".
      if (Text().rfind(u"started", 0) != 0) return;
      poll->stop();
      poll->deleteLater();
      fn();
    });
    poll->start();
  }
  // Checks after a run: the store's lines agree with its text, the caret lies within the text, and
  // the run has left no checkpoint hold open.
  void ExpectConsistent() {
    std::string problem;
    EXPECT_TRUE(doc_->text.CheckLines(&problem)) << problem;
    EXPECT_LE(view_->Caret(), doc_->text.GetLength());
    EXPECT_EQ(doc_->checkpointHold, 0);
    // Repaints are held back during a run only.
    EXPECT_TRUE(view_->updatesEnabled());
  }

  QTemporaryDir dir_;
  ImmediateHost lists_;
  CScriptHost host_;
  std::unique_ptr<CScribewrenDoc> doc_;
  std::unique_ptr<CScribewrenView> view_;
  std::vector<Shown> shown_;
  std::vector<QString> prompts_;
  // OK by default, so tests that do not set an answer still get a definite one.
  int answer_ = ScriptDialogs::IdOk;
};

TEST_F(ScriptHostTest, InsertsThroughNamesInAnyCaseWithAndWithoutPrefix) {
  Make(u"end");
  EXPECT_EQ(Run(QStringLiteral("insert.js")), CScriptHost::Result::Finished);
  EXPECT_EQ(Text(), u"one two three 4end");
  // "one two three 4" is 15 code units, so the caret sits right after the inserted text and before
  // "end".
  EXPECT_EQ(view_->Caret(), 15);
  EXPECT_TRUE(doc_->IsModified());
  EXPECT_TRUE(shown_.empty());
  ExpectConsistent();
}

TEST_F(ScriptHostTest, InsertReplacesTheSelectionAndAddTailInsertsAtTheCaret) {
  Make(u"abcdef");
  view_->SetSelection(4, 1, 1);  // made from right to left
  // GetSelectedString returns "bcd", and AddTail puts the bracketed copy in the selection's place;
  // the caret ends after the five inserted units, at 1 + 5 = 6.
  ASSERT_EQ(RunSource(QStringLiteral("var s = GetSelectedString(0); AddTail('[' + s + ']');")), CScriptHost::Result::Finished);
  EXPECT_EQ(Text(), u"a[bcd]ef");
  EXPECT_EQ(view_->Caret(), 6);
}

TEST_F(ScriptHostTest, QueriesReadLinesAsTheDocumentHoldsThem) {
  Make(u"first\r\nsecond\nthird");
  ASSERT_EQ(Run(QStringLiteral("queries.js")), CScriptHost::Result::Finished);
  // The expected tail shows a count of 3 and the first line returned as "first\r", so lines split
  // at "\n" only and keep a "\r" before it.
  EXPECT_EQ(Text(), u"first\r\nsecond\nthird\n3:first\r|second|third:first\r:0");
}

TEST_F(ScriptHostTest, SelectionQueries) {
  Make(u"ab\ncdef\ng");
  view_->SetSelection(1, 6, 6);
  ASSERT_EQ(RunSource(QStringLiteral(
                "var r = [IsTextSelected(), GetSelectLineFrom(), GetSelectColmFrom(), GetSelectLineTo(),"
                " GetSelectColumnTo(), GetSelectedString(0)];\nGoFileEnd(); InsText(r.join(','));")),
            CScriptHost::Result::Finished);
  EXPECT_EQ(Text(), u"ab\ncdef\ng1,1,2,2,4,b\ncde");
}

TEST_F(ScriptHostTest, WrongArgumentsStopTheScriptWithItsLine) {
  struct Row {
    const char* source;
    int line;
  };
  // Rows cover negative, missing, non-numeric and out-of-range line numbers, an argument too many,
  // an unknown function, a thrown string and an unknown member of Editor.
  const Row rows[] = {
      {"InsText('a');\nGetLineStr(-1);\nInsText('b');", 2},
      {"InsText('a');\n\nGetLineCount(1);", 3},
      {"InsText('a');\nGetLineStr();", 2},
      {"InsText('a');\nGetLineStr('x');", 2},
      {"InsText('a');\nGetLineStr(99);", 2},
      {"InsText('a');\nGetCookie('x');", 2},  // a function this editor does not have
      {"InsText('a');\n\n\nthrow 'boom';", 4},   // a thrown value that is not an Error
      {"InsText('a');\nEditor.NoSuchMethod();", 2},
  };
  // Each script inserts 'a' before its bad call, so the text "aone" shows the run stopped there
  // and that nothing was undone.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    Make(u"one");
    shown_.clear();
    EXPECT_EQ(RunSource(QString::fromUtf8(row.source)), CScriptHost::Result::Failed);
    EXPECT_EQ(Text(), u"aone");  // what ran before the error stays
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_TRUE(shown_[0].text.startsWith(QStringLiteral("[Line %1] ").arg(row.line))) << shown_[0].text.toStdString();
    EXPECT_EQ(shown_[0].style, ScriptDialogs::Error);
    ExpectConsistent();
  }
}

TEST_F(ScriptHostTest, ErrorsFromFixturesCarryTheFileLineAndColumn) {
  Make(u"");
  // The error's type becomes the box caption, and its text gives the line first and the column
  // last.
  EXPECT_EQ(Run(QStringLiteral("syntax_error.js")), CScriptHost::Result::Failed);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].caption, QStringLiteral("SyntaxError"));
  EXPECT_TRUE(shown_[0].text.startsWith(QStringLiteral("[Line 3] "))) << shown_[0].text.toStdString();
  EXPECT_TRUE(shown_[0].text.endsWith(QStringLiteral("(column 9)"))) << shown_[0].text.toStdString();
  EXPECT_EQ(Text(), u"");  // a script with a syntax error does not start

  shown_.clear();
  EXPECT_EQ(Run(QStringLiteral("runtime_error.js")), CScriptHost::Result::Failed);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(shown_[0].text.startsWith(QStringLiteral("[Line 3] GetLineStr"))) << shown_[0].text.toStdString();
  EXPECT_EQ(Text(), u"before");

  // Columns on the first line are the file's own too.
  shown_.clear();
  // Columns count from one: in "var = 1;" the "=" is the fifth character, hence "(column 5)".
  EXPECT_EQ(RunSource(QStringLiteral("var = 1;")), CScriptHost::Result::Failed);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(shown_[0].text.startsWith(QStringLiteral("[Line 1] "))) << shown_[0].text.toStdString();
  EXPECT_TRUE(shown_[0].text.endsWith(QStringLiteral("(column 5)"))) << shown_[0].text.toStdString();
}

TEST_F(ScriptHostTest, RunawayRecursionIsAnErrorNotACrash) {
  Make(u"x");
  // Unbounded recursion makes the engine raise a RangeError, which is reported like any other
  // error; the 'a' inserted before it stays.
  EXPECT_EQ(RunSource(QStringLiteral("InsText('a');\nfunction f(n) { return f(n + 1) + 1; }\nf(0);")),
            CScriptHost::Result::Failed);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].caption, QStringLiteral("RangeError"));
  EXPECT_EQ(Text(), u"ax");
  ExpectConsistent();
}

TEST_F(ScriptHostTest, ScriptVariablesKeepNamesOfMethods) {
  Make(u"");
  ASSERT_EQ(Run(QStringLiteral("variables.js")), CScriptHost::Result::Finished);
  EXPECT_EQ(Text(), u"3,6");
}

TEST_F(ScriptHostTest, EnginesByExtension) {
  Make(u"z");
  // The extension is matched in any case, so LOUD.JS runs as JavaScript.
  EXPECT_EQ(Run(QStringLiteral("LOUD.JS")), CScriptHost::Result::Finished);
  EXPECT_EQ(Text(), u"loudz");
  struct Row {
    const char* file;
    const char* named;
  };
  // ".vbs" has no engine, and "a.b/script" counts as having no extension because its only dot lies
  // in the folder name; the message names one or the other.
  const Row rows[] = {{"script.vbs", "\"vbs\""}, {"a.b/script", "no extension"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    shown_.clear();
    EXPECT_EQ(Run(QString::fromUtf8(row.file)), CScriptHost::Result::NoEngine);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_TRUE(shown_[0].text.contains(QString::fromUtf8(row.named))) << shown_[0].text.toStdString();
  }
  // Neither failed engine lookup touched the text.
  EXPECT_EQ(Text(), u"loudz");
  shown_.clear();
  // A file that cannot be read gives Unreadable rather than NoEngine, with one message.
  EXPECT_EQ(Run(QStringLiteral("missing.js")), CScriptHost::Result::Unreadable);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(shown_[0].text.startsWith(QStringLiteral("the [")));
}

TEST_F(ScriptHostTest, ScriptFilesInUtf16AndUtf8RunAlike) {
  const QString source = QStringLiteral("InsText('\u3042\u3044');\n");
  // UTF-16 bytes built by hand: a little-endian mark, then each code unit with its low byte first.
  QByteArray utf16("\xFF\xFE", 2);
  for (QChar c : source) {
    utf16.append(static_cast<char>(c.unicode() & 0xFF));
    utf16.append(static_cast<char>(c.unicode() >> 8));
  }
  Make(u"");
  ASSERT_EQ(RunBytes(utf16, QStringLiteral("u16.js")), CScriptHost::Result::Finished);
  ASSERT_EQ(RunBytes(source.toUtf8(), QStringLiteral("u8.js")), CScriptHost::Result::Finished);
  // Both files insert the same two characters, so the text holds them twice.
  EXPECT_EQ(Text(), u"\u3042\u3044\u3042\u3044");
}

TEST_F(ScriptHostTest, OneUndoTakesBackTheWholeRun) {
  Make(u"keep");
  view_->SetCaret(4);
  // Starting from "keep" with the caret at 4, the inserts make "keep0;1;...", DeleteBack at the
  // top removes nothing, and Delete removes 'k', leaving "eep0;1".
  ASSERT_EQ(RunSource(QStringLiteral("for (var i = 0; i < 100; ++i) InsText(i + ';');\nGoFileTop(); DeleteBack(); Delete();")),
            CScriptHost::Result::Finished);
  const std::u16string after = Text();
  EXPECT_EQ(after.substr(0, 6), u"eep0;1");
  // The hundred inserts and both deletes form one undo step: a single Undo restores "keep" and
  // leaves nothing more to undo.
  ASSERT_TRUE(view_->CanUndo());
  view_->Undo();
  EXPECT_EQ(Text(), u"keep");
  EXPECT_FALSE(view_->CanUndo());
  view_->Redo();
  EXPECT_EQ(Text(), after);
  ExpectConsistent();
}

TEST_F(ScriptHostTest, ScriptUndoAndRedoKeepTheHistoryTrue) {
  Make(u"base");
  // Undo and Redo inside the script act on its own edits: '+a' is taken back, and '+b' is undone
  // and then redone before '+c' is added.
  ASSERT_EQ(RunSource(QStringLiteral("GoFileEnd(); InsText('+a'); Undo(); GoFileEnd(); InsText('+b');\n"
                                     "Undo(); Redo(); GoFileEnd(); InsText('+c');")),
            CScriptHost::Result::Finished);
  EXPECT_EQ(Text(), u"base+b+c");
  // Afterwards the view needs two undos, one back to "base+b" and one back to "base", so the
  // history matches the text the script left.
  view_->Undo();
  EXPECT_EQ(Text(), u"base+b");
  view_->Undo();
  EXPECT_EQ(Text(), u"base");
  ExpectConsistent();
}

TEST_F(ScriptHostTest, ReplaceRunsPlainOrRegularExpression) {
  struct Row {
    const char* call;
    std::u16string expected;
  };
  // A missing third argument acts like 0, plain text, so "a." matches only itself; 1 and -3 both
  // select a regular expression, and in the last row the JavaScript string is b\1, giving each
  // match a "b" before its first group.
  const Row rows[] = {
      {"Replace('a.', 'X', 0)", u"a1 a2 X"},
      {"Replace('a.', 'X')", u"a1 a2 X"},
      {"ReplaceAll('a[0-9]', 'X', 1)", u"X X a."},
      {"Replace('a([0-9])', 'b\\\\1', -3)", u"b1 b2 a."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    Make(u"a1 a2 a.");
    shown_.clear();
    ASSERT_EQ(RunSource(QString::fromUtf8(row.call)), CScriptHost::Result::Finished);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(Text(), row.expected);
    // One Undo restores the original text, so each replacement is a single undo step.
    view_->Undo();
    EXPECT_EQ(Text(), u"a1 a2 a.");
  }
}

TEST_F(ScriptHostTest, MovesEditsAndCase) {
  struct Row {
    const char* script;
    std::u16string expected;
  };
  const Row rows[] = {
      {"Down(); GoLineEnd(); InsText('!');", u"one\ntwo!\nthree"},
      {"GoFileEnd(); Up(); GoLineTop(); InsText('>');", u"one\n>two\nthree"},
      {"Right(); Right_Sel(); Right_Sel(); ToUpper();", u"oNE\ntwo\nthree"},
      {"Down(); DeleteLine();", u"one\nthree"},
      {"Down(); DuplicateLine();", u"one\ntwo\ntwo\nthree"},
      {"Jump(3); Right(); LineDeleteToEnd();", u"one\ntwo\nt"},
      {"MoveCursor(2, 2); LineDeleteToStart();", u"one\nwo\nthree"},
      {"SelectAll(); ToUpper(); GoFileTop(); SelectLine(); InsText('');", u"TWO\nTHREE"},
      {"Char(65); Char(13);", u"A\r\none\ntwo\nthree"},
      {"GoFileEnd(); DeleteBack(); DeleteBack(); Left(); Delete();", u"one\ntwo\nth"},
  };
  // Each row starts from a new document with the caret at offset 0, and no message box may appear;
  // Jump takes a line number counted from one.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    Make(u"one\ntwo\nthree");
    shown_.clear();
    ASSERT_EQ(RunSource(QString::fromUtf8(row.script)), CScriptHost::Result::Finished);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(Text(), row.expected);
    ExpectConsistent();
  }
}

TEST_F(ScriptHostTest, WordMovesAndSelection) {
  struct Row {
    const char* script;
    std::u16string expected;
  };
  // From "ab_1 cd.ef  gh\nij": WordRight skips a word and its blanks (0 to 5), '_' and digits stay
  // in the word, '.' is a stop of its own (7, then 8), and the line break stops both ways
  // (WordLeft from 17 reaches 15, then 14).
  const Row rows[] = {
      {"WordRight(); InsText('|');", u"ab_1 |cd.ef  gh\nij"},
      {"WordRight(); WordRight(); WordRight(); InsText('|');", u"ab_1 cd.|ef  gh\nij"},
      {"GoLineEnd(); WordLeft(); InsText('|');", u"ab_1 cd.ef  |gh\nij"},
      {"GoLineEnd(); WordLeft(); WordLeft(); WordLeft(); InsText('|');", u"ab_1 cd|.ef  gh\nij"},
      {"GoLineEnd(); WordRight(); InsText('|');", u"ab_1 cd.ef  gh\n|ij"},
      {"GoFileEnd(); WordLeft(); WordLeft(); InsText('|');", u"ab_1 cd.ef  gh|\nij"},
      {"Right(); SelectWord(); InsText('|');", u"| cd.ef  gh\nij"},
      {"WordRight_Sel(); WordRight_Sel(); InsText('');", u".ef  gh\nij"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    Make(u"ab_1 cd.ef  gh\nij");
    ASSERT_EQ(RunSource(QString::fromUtf8(row.script)), CScriptHost::Result::Finished);
    EXPECT_EQ(Text(), row.expected);
  }
}

TEST_F(ScriptHostTest, ClipboardCommandsAndFunctions) {
  Make(u"cut me");
  // c is read before the Cut, so it keeps "from script"; the Cut then puts "cut me" on the system
  // clipboard, and the two pastes insert it twice.
  ASSERT_EQ(RunSource(QStringLiteral("SetClipboard(0, 'from script'); var c = GetClipboard(0);\n"
                                     "SelectAll(); Cut(); Paste(); Paste(); InsText('|' + c);")),
            CScriptHost::Result::Finished);
  EXPECT_EQ(Text(), u"cut mecut me|from script");
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("cut me"));
}

TEST_F(ScriptHostTest, DialogsAnswerTheScript) {
  Make(u"");
  answer_ = ScriptDialogs::IdYes;
  ASSERT_EQ(RunSource(QStringLiteral("var a = YesNoBox('sure?'); var b = InputBox('name', 'x', 0);\n"
                                     "var c = MessageBox('hi', 0x31); InsText([a, b, c].join(','));")),
            CScriptHost::Result::Finished);
  // YesNoBox and MessageBox both return answer_'s value, 6 here, while the input hook answers
  // "x!"; shown_[0] is the YesNoBox, and MessageBox's style 0x31 arrives unchanged as shown_[1].
  EXPECT_EQ(Text(), u"6,x!,6");
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[1].style, 0x31);
  EXPECT_EQ(prompts_, std::vector<QString>{QStringLiteral("name")});
}

TEST_F(ScriptHostTest, InsTextWithoutArgumentSaysSoAndGoesOn) {
  Make(u"");
  // InsText with no argument is not an error: it shows one message, whose text is the bare string
  // id, and the run goes on.
  ASSERT_EQ(RunSource(QStringLiteral("InsText(); InsText('after');")), CScriptHost::Result::Finished);
  EXPECT_EQ(Text(), u"after");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, QStringLiteral("STR_ERR_DLGMACRO02"));
}

TEST_F(ScriptHostTest, CommandsWithoutCounterpartAreReportedAtTheEnd) {
  Make(u"");
  // Table commands without a handler do not stop the script; a single message at the end lists
  // them with repeat counts.
  ASSERT_EQ(Run(QStringLiteral("not_carried_out.js")), CScriptHost::Result::Finished);
  EXPECT_EQ(Text(), u"x");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(shown_[0].text.endsWith(QStringLiteral("FileReopenLatin1 (2 times), Print"))) << shown_[0].text.toStdString();
}

TEST_F(ScriptHostTest, SaveFailureStopsTheScript) {
  Make(u"text");
  bool saved = false;
  host_.frame.save = [&saved](CScribewrenView&) { return saved; };
  EXPECT_EQ(RunSource(QStringLiteral("InsText('a');\nFileSave();\nInsText('b');")), CScriptHost::Result::Failed);
  EXPECT_EQ(Text(), u"atext");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(shown_[0].text.startsWith(QStringLiteral("[Line 2] FileSave"))) << shown_[0].text.toStdString();
  saved = true;
  shown_.clear();
  // No new document is made, so the caret still sits after 'a' and 'b' goes in at offset 1, giving
  // "abtext".
  EXPECT_EQ(RunSource(QStringLiteral("FileSave(); InsText('b');")), CScriptHost::Result::Finished);
  EXPECT_EQ(Text(), u"abtext");
}

TEST_F(ScriptHostTest, EndlessLoopStopsSoonAfterTheRequest) {
  Make(u"doc");
  QElapsedTimer clock;
  qint64 requestedAt = -1;
  // runStarted fires once a run exists, so CurrentRun can be used in the handler; the interrupt
  // waits until endless.js has written "started".
  QObject::connect(&host_, &CScriptHost::runStarted, &host_, [&] {
    OnceStarted([&] {
      requestedAt = clock.elapsed();
      host_.CurrentRun()->RequestInterrupt();
    });
  });
  clock.start();
  EXPECT_EQ(Run(QStringLiteral("endless.js")), CScriptHost::Result::Interrupted);
  const qint64 stoppedAt = clock.elapsed();
  ASSERT_GE(requestedAt, 0);
  // The run must end within 50 ms of the request; the box is captioned "WSH" and names the last
  // command that ran, and one Undo removes everything the run wrote.
  EXPECT_LT(stoppedAt - requestedAt, 50);
  EXPECT_EQ(Text(), u"starteddoc");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].caption, QStringLiteral("WSH"));
  EXPECT_TRUE(shown_[0].text.contains(QStringLiteral("the last of them InsText"))) << shown_[0].text.toStdString();
  ExpectConsistent();
  view_->Undo();
  EXPECT_EQ(Text(), u"doc");
}

TEST_F(ScriptHostTest, UserInputWaitsWhileTheScriptRuns) {
  Make(u"doc");
  view_->show();
  // Keys, Ctrl+Z and a mouse click sent during the run must not reach the document: after the
  // interrupt the text holds only what the script wrote.
  QObject::connect(&host_, &CScriptHost::runStarted, &host_, [&] {
    OnceStarted([&] {
      QTest::keyClicks(view_.get(), QStringLiteral("typed"));
      QTest::keyClick(view_.get(), Qt::Key_Z, Qt::ControlModifier);
      QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
      host_.CurrentRun()->RequestInterrupt();
    });
  });
  EXPECT_EQ(Run(QStringLiteral("endless.js")), CScriptHost::Result::Interrupted);
  EXPECT_EQ(Text(), u"starteddoc");
  // Once the run is over the view takes keys again.
  QTest::keyClicks(view_.get(), QStringLiteral("k"));
  EXPECT_NE(Text().find(u'k'), std::u16string::npos);
}

TEST_F(ScriptHostTest, SleepIsCutShortByTheInterrupt) {
  Make(u"");
  QObject::connect(&host_, &CScriptHost::runStarted, &host_, [&] {
    QTimer::singleShot(100, &host_, [&] { host_.CurrentRun()->RequestInterrupt(); });
  });
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(RunSource(QStringLiteral("InsText('a');\nSleep(60000);\nInsText('b');")), CScriptHost::Result::Interrupted);
  EXPECT_LT(clock.elapsed(), 30000);
  EXPECT_EQ(Text(), u"a");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(shown_[0].text.contains(QStringLiteral("[Line 2]"))) << shown_[0].text.toStdString();
}

TEST_F(ScriptHostTest, AbortDialogShowsAfterTheDelayAndItsCancelStopsTheScript) {
  Make(u"");
  // abortDialogAfterMs sets how long a run goes before its dialog appears; label id1039 holds the
  // script's path, and button id2 cancels the run.
  host_.abortDialogAfterMs = 150;
  QString label;
  QObject::connect(&host_, &CScriptHost::runStarted, &host_, [&] {
    QObject::connect(host_.CurrentRun(), &CScriptRun::abortDialogShown, &host_, [&] {
      CAbortMacroDlg* dialog = host_.CurrentRun()->AbortDialog();
      label = dialog->findChild<QLabel*>(QStringLiteral("id1039"))->text();
      // The click waits for "started" so the cancel cannot land before the script has written
      // anything.
      OnceStarted([dialog] { dialog->findChild<QPushButton*>(QStringLiteral("id2"))->click(); });
    });
  });
  EXPECT_EQ(Run(QStringLiteral("endless.js")), CScriptHost::Result::Interrupted);
  EXPECT_EQ(label, kScripts + QStringLiteral("/endless.js"));
  EXPECT_EQ(Text(), u"started");
}

TEST_F(ScriptHostTest, QuickScriptNeverShowsTheAbortDialog) {
  Make(u"");
  // The script finishes well before the 300 ms delay; waiting 400 ms afterwards gives a leftover
  // timer time to fire and show the dialog.
  host_.abortDialogAfterMs = 300;
  bool shown = false;
  QObject::connect(&host_, &CScriptHost::runStarted, &host_, [&] {
    QObject::connect(host_.CurrentRun(), &CScriptRun::abortDialogShown, &host_, [&] { shown = true; });
  });
  ASSERT_EQ(RunSource(QStringLiteral("InsText('q');")), CScriptHost::Result::Finished);
  QTest::qWait(400);
  EXPECT_FALSE(shown);
}

}  // namespace

TEST_F(ScriptHostTest, LineEndModeDecidesWhatALineFeedTypes) {
  Make(u"a");
  // ChgmodEOL(1) makes Char(13) type "\n", and ChgmodEOL('0'), a string taken as 0, makes it type
  // "\r\n" and sets the layout's crlfMode.
  ASSERT_EQ(RunSource(QStringLiteral("GoFileEnd(); ChgmodEOL(1); Char(13); ChgmodEOL('0'); Char(13);")),
            CScriptHost::Result::Finished);
  EXPECT_EQ(Text(), u"a\n\r\n");
  EXPECT_TRUE(view_->Layout().crlfMode);
  ExpectConsistent();

  // A mode that is neither stops the script where it was asked for, the mode left as it was.
  for (const QString& call : {QStringLiteral("ChgmodEOL()"), QStringLiteral("ChgmodEOL(2)"),
                              QStringLiteral("ChgmodEOL(-1)"), QStringLiteral("ChgmodEOL('lf')")}) {
    shown_.clear();
    EXPECT_EQ(RunSource(QStringLiteral("ChgmodEOL(1);\n") + call + QStringLiteral(";\nChgmodEOL(0);")),
              CScriptHost::Result::Failed) << call.toStdString();
    EXPECT_FALSE(view_->Layout().crlfMode) << call.toStdString();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_TRUE(shown_[0].text.startsWith(QStringLiteral("[Line 2] ChgmodEOL"))) << shown_[0].text.toStdString();
  }
}

TEST_F(ScriptHostTest, FileCloseGoesOnInTheCurrentDocumentOrStopsLaterCalls) {
  Make(u"first");
  CScribewrenDoc otherDoc;
  otherDoc.OnNewDocument();
  otherDoc.text.Assign(u"other");
  CScribewrenView other(ViewSettings{}, &otherDoc);
  other.OnDocumentReloaded();

  bool allowClose = true;
  CScribewrenView* current = &other;
  int holdAtClose = -1;
  bool undoAtClose = false;
  // The close hook records the checkpoint hold and whether undo is possible at the moment of the
  // save prompt; the current hook picks the view the script goes on in.
  host_.frame.close = [&](CScribewrenView& view) {
    holdAtClose = view.GetDocument()->checkpointHold;
    undoAtClose = view.CanUndo();
    return allowClose;
  };
  host_.frame.current = [&] { return current; };

  // The script's changes are an undo step before the prompt, and it goes on in the other window.
  ASSERT_EQ(RunSource(QStringLiteral("InsText('a');\nFileClose();\nInsText('b');")), CScriptHost::Result::Finished);
  // 'a' went into the first document before the close, and 'b' into the other view, because
  // frame.current returned it.
  EXPECT_EQ(Text(), u"afirst");
  EXPECT_EQ(holdAtClose, 0);
  EXPECT_TRUE(undoAtClose);
  EXPECT_EQ(otherDoc.text.Text(), u"bother");
  EXPECT_EQ(otherDoc.checkpointHold, 0);

  // The user keeps the document at the save prompt: the script stops there, the document still its own.
  allowClose = false;
  shown_.clear();
  EXPECT_EQ(RunSource(QStringLiteral("InsText('c');\nFileClose();\nInsText('d');")), CScriptHost::Result::Failed);
  EXPECT_EQ(Text(), u"acfirst");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(shown_[0].text.startsWith(QStringLiteral("[Line 2] FileClose"))) << shown_[0].text.toStdString();
  ExpectConsistent();

  // No document left: the next call that needs one stops the script with its line.
  allowClose = true;
  current = nullptr;
  shown_.clear();
  EXPECT_EQ(RunSource(QStringLiteral("FileClose();\nvar n = 1;\nInsText('e');")), CScriptHost::Result::Failed);
  EXPECT_EQ(Text(), u"acfirst");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(shown_[0].text.startsWith(QStringLiteral("[Line 3] InsText"))) << shown_[0].text.toStdString();
  ExpectConsistent();

  // ... except one that makes a new document, where the script goes on.
  host_.frame.newDocument = [&]() -> CScribewrenView* { return &other; };
  // The newDocument hook supplies the view FileNew lands in, so 'f' goes in before "bother".
  EXPECT_EQ(RunSource(QStringLiteral("FileClose();\nFileNew();\nInsText('f');")), CScriptHost::Result::Finished);
  EXPECT_EQ(otherDoc.text.Text(), u"bfother");
}
