#pragma once
// The replace commands of the frame: the ten plain and ten regular-expression list commands
// (128..137, 118..127), Step (113, F10) with the step box, and the search/replace rule set
// (162), each on the active view. It owns the frame's RegexpManager, filled from the settings'
// descriptors and direction at start and whenever the lists change; the manager itself reads a
// list file again when its last-write time changed.
//
// As the views' host it runs their rewriting on a worker thread: after a quarter of a second a
// progress dialog shows, whose Cancel button (or Esc) stops the run with nothing changed.
// Messages raised during the run are shown once it has ended; the time it took goes to the
// status bar's performance pane.

#include <QObject>

#include "replace/RegexpManager.h"
#include "view/ReplaceHost.h"

class CMainFrame;
class CScribewrenView;

class CReplaceCommands : public QObject, public IReplaceHost {
  Q_OBJECT
public:
  explicit CReplaceCommands(CMainFrame* frame);

  RegexpManager& Lists() override { return lists_; }
  const SearchReplaceRuleSet& RuleSet() const override;
  bool RunWork(std::u16string_view label,
               const std::function<void(const std::atomic<bool>& cancel)>& work) override;
  void ReportElapsed(double seconds) override;

  // How long a run goes before its progress dialog shows, in milliseconds.
  int showProgressAfterMs = 250;

  // The descriptors and the direction of the frame's settings, taken again.
  void SyncLists();
  // Step on the active view: the next rule of regular-expression list 1, shown in the step box.
  void Step();

private:
  void Attach(CScribewrenView* view);

  CMainFrame* frame_;
  RegexpManager lists_;
};
