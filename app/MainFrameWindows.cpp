// The frame's "&Window" menu: Cascade and Tile, the numbered list of open documents, and which
// document comes forward when one is closed.

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QStyle>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "core/ScribewrenDoc.h"

namespace {

// Cascaded windows step down and right by a title bar; they keep at least two thirds of the
// area, starting again at the top-left corner when more windows than that would fit.
std::vector<QRect> CascadeRects(const QSize& area, int count, int step) {
  std::vector<QRect> rects;
  if (count <= 0 || area.isEmpty()) return rects;
  step = std::max(step, 1);
  const int fit = std::max(1, std::min(area.width(), area.height()) / 3 / step + 1);
  const int used = std::min(count, fit);
  const QSize size(std::max(area.width() - (used - 1) * step, 1), std::max(area.height() - (used - 1) * step, 1));
  for (int i = 0; i < count; ++i) {
    const int k = i % fit;
    rects.emplace_back(QPoint(k * step, k * step), size);
  }
  return rects;
}

}  // namespace

void CMainFrame::ConnectWindowCommands() {
  CCommandTable& c = *commands_;
  auto hasWindows = [this] { return !Children().empty(); };
  c.SetHandler(cmd::WindowCascade, [this] { CascadeChildren(); }, hasWindows);
  c.SetHandler(cmd::WindowTile, [this] {
    arranged_ = true;
    for (CChildFrame* child : Children()) child->showNormal();
    mdiArea_->tileSubWindows();
  }, hasWindows);
  if (windowMenu_) connect(windowMenu_, &QMenu::aboutToShow, this, [this] { RebuildWindowList(); });
}

void CMainFrame::CascadeChildren() {
  // Back to front, so the active window ends on top, last in the cascade.
  QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::StackingOrder);
  std::vector<CChildFrame*> children;
  for (QMdiSubWindow* window : windows)
    if (auto* child = qobject_cast<CChildFrame*>(window); child && !child->IsClosing()) children.push_back(child);
  const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 2;
  const std::vector<QRect> rects =
      CascadeRects(mdiArea_->viewport()->size(), static_cast<int>(children.size()), step);
  arranged_ = true;
  for (size_t i = 0; i < children.size(); ++i) {
    children[i]->showNormal();
    children[i]->setGeometry(rects[i]);
    children[i]->raise();
  }
}

void CMainFrame::RebuildWindowList() {
  for (QAction* action : windowListActions_) {
    windowMenu_->removeAction(action);
    delete action;
  }
  windowListActions_.clear();
  const std::vector<CChildFrame*> children = Children();
  if (children.empty()) return;
  windowListActions_.push_back(windowMenu_->addSeparator());
  CChildFrame* active = ActiveChild();
  int number = 0;
  for (CChildFrame* child : children) {
    ++number;
    const QString title = child->windowTitle().replace(u'&', QStringLiteral("&&"));
    // The first nine get their number as the access key.
    const QString text = number <= 9 ? QStringLiteral("&%1 %2").arg(number).arg(title)
                                     : QStringLiteral("%1 %2").arg(number).arg(title);
    auto* action = new QAction(text, windowMenu_);
    action->setObjectName(QStringLiteral("window%1").arg(number));
    action->setCheckable(true);
    action->setChecked(child == active);
    const QPointer<CChildFrame> target(child);
    connect(action, &QAction::triggered, this, [this, target] {
      if (target && !target->IsClosing()) mdiArea_->setActiveSubWindow(target);
    });
    windowMenu_->addAction(action);
    windowListActions_.push_back(action);
  }
}

void CMainFrame::ActivateNeighbourOf(CChildFrame* closing) {
  if (closing != ActiveChild()) return;
  // The tab order: QMdiArea keeps its creation-order list in step with moved tabs.
  const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
  const qsizetype at = windows.indexOf(closing);
  if (at < 0) return;
  auto usable = [](QMdiSubWindow* w) {
    auto* child = qobject_cast<CChildFrame*>(w);
    return child && !child->IsClosing() ? child : nullptr;
  };
  for (qsizetype i = at + 1; i < windows.size(); ++i)
    if (CChildFrame* next = usable(windows[i])) return MakeCurrent(next);
  for (qsizetype i = at - 1; i >= 0; --i)
    if (CChildFrame* previous = usable(windows[i])) return MakeCurrent(previous);
}
