/*
 * Binds the frame's replace commands to the active view and serves as each view's replace host.
 * The RegexpManager is filled from the settings at construction and on listsChanged, and every
 * view, existing or later, gets this object as host. RunWork runs a view's rewriting as a busy
 * task and shows the messages collected during it only afterwards. Step advances the active view's
 * step position and records each step in the step box.
 */
#include "app/ReplaceCommands.h"

#include <QComboBox>
#include <QPointer>
#include <QStatusBar>

#include "app/BusyTask.h"
#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/EditBar.h"
#include "app/MainFrame.h"
#include "app/ThreadMessageCollector.h"
#include "core/MessageSink.h"
#include "view/ScribewrenView.h"

CReplaceCommands::CReplaceCommands(CMainFrame* frame) : QObject(frame), frame_(frame) {
  SyncLists();
  connect(frame, &CMainFrame::listsChanged, this, &CReplaceCommands::SyncLists);
  connect(frame, &CMainFrame::viewCreated, this, &CReplaceCommands::Attach);
  for (CScribewrenView* view : frame->findChildren<CScribewrenView*>()) Attach(view);

  CCommandTable& c = frame->Commands();
  // The state predicates hold the frame, which outlives its actions, not this object.
  CMainFrame* owner = frame;
  // Makes an enabled-state predicate for list `index` of one list family. It is true only with an
  // active view and a descriptor at that index marked defined, and the member pointer lets one
  // helper serve both families.
  const auto defined = [owner](const std::vector<ListDescriptor> QuillmorphSettings::*family, size_t index) {
    return [owner, family, index] {
      const std::vector<ListDescriptor>& lists = owner->Settings().*family;
      return owner->ActiveView() != nullptr && index < lists.size() && lists[index].defined;
    };
  };
  for (int i = 0; i < kAppliedLists; ++i) {
    const auto index = static_cast<size_t>(i);
    c.SetHandler(cmd::kRegexListCommands[i], [owner, i] {
      if (CScribewrenView* view = owner->ActiveView()) view->doQuillmorph(i);
    }, defined(&QuillmorphSettings::regexLists, index));
    c.SetHandler(cmd::kPlainListCommands[i], [owner, i] {
      if (CScribewrenView* view = owner->ActiveView()) view->doReplaceA(i);
    }, defined(&QuillmorphSettings::plainLists, index));
  }
  // Step is enabled by the first regular-expression list alone, since it steps only through list
  // 1.
  c.SetHandler(cmd::Step, [this] { Step(); }, defined(&QuillmorphSettings::regexLists, 0));
  c.SetHandler(cmd::SearchReplaceSet, [owner] {
    if (CScribewrenView* view = owner->ActiveView()) view->doQuillmorph(CScribewrenView::kRuleSetList);
  }, [owner] { return owner->ActiveView() != nullptr && !owner->Settings().ruleSet.RowsInUse().empty(); });
}

const SearchReplaceRuleSet& CReplaceCommands::RuleSet() const { return frame_->Settings().ruleSet; }

void CReplaceCommands::SyncLists() {
  const QuillmorphSettings& s = frame_->Settings();
  lists_.SetLists(s.plainLists, s.regexLists);
  lists_.SetDirection(s.direction);
}

void CReplaceCommands::Attach(CScribewrenView* view) { view->SetReplaceHost(this); }

bool CReplaceCommands::RunWork(std::u16string_view label,
                               const std::function<void(const std::atomic<bool>& cancel)>& work) {
  std::vector<std::u16string> messages;
  bool finished;
  {
    CThreadMessageCollector collector;
    BusyTask task;
    task.label = QString::fromUtf16(label.data(), static_cast<qsizetype>(label.size()));
    task.work = [&collector, &work](const std::atomic<bool>& cancel) {
      // The capture lasts for the whole work call on the thread that runs it, so messages raised
      // during the work are collected.
      CThreadMessageCollector::Capture capture(collector);
      work(cancel);
    };
    task.showAfterMs = showProgressAfterMs;
    finished = RunBusyTask(frame_, task);
    messages = collector.Messages();
  }
  for (const std::u16string& text : messages) ShowMessage(text, MessageIcon::Information);
  return finished;
}

void CReplaceCommands::ReportElapsed(double seconds) {
  frame_->SetLastElapsedText(QString::asprintf("%f", seconds));
}

void CReplaceCommands::Step() {
  const QPointer<CScribewrenView> view = frame_->ActiveView();
  if (!view) return;
  const int32_t k = view->stepPosition;
  std::u16string description;
  const int32_t next = view->StepRule(k, description);
  // The view is checked again after StepRule: the QPointer becomes null if the view was deleted in
  // the meantime.
  if (!view) return;
  // A next position not past k means no rule was applied. Example: with k = 5 and a list of 5
  // rules, the status bar says for four seconds that list 1 has no rule 5; a missing or failed
  // list stays silent.
  if (next <= k) {
    // Past the list's last rule F10 has nothing to apply; say so rather than seem dead.
    if (lists_.RegexListCount() == 0 || lists_.RegexListFailed(0)) return;
    if (static_cast<size_t>(k) >= lists_.Rules(0).size())
      frame_->statusBar()->showMessage(
          QStringLiteral("Step: list 1 has no rule %1; pick an entry of the step box to start again").arg(k), 4000);
    return;
  }
  view->stepPosition = next;
  QComboBox* box = frame_->EditBar()->StepBox();
  const QString entry = CEditBar::StepEntry(k, QString::fromStdU16String(description));
  // The entry is added only once and then selected, so stepping the same rule again does not
  // duplicate it.
  if (box->findText(entry, Qt::MatchExactly) < 0) box->addItem(entry);
  box->setCurrentText(entry);
}
