/*
 * A dock widget holding a plain text editor for the memo, which is set and read as a list of
 * lines. SetLines writes every line followed by a line end, and Lines drops one final line end
 * before splitting, so the two undo each other.
 */
#include "app/MemoBar.h"

#include <QFontDatabase>
#include <QMainWindow>
#include <QPlainTextEdit>

#include "app/CommandIds.h"

CMyBar::CMyBar(QWidget* parent) : QDockWidget(QStringLiteral("V--M--T"), parent) {
  setObjectName(QStringLiteral("memoBar"));
  setAllowedAreas(Qt::AllDockWidgetAreas);
  memoEdit_ = new QPlainTextEdit(this);
  memoEdit_->setObjectName(QStringLiteral("id%1").arg(cmd::MemoBarId));
  memoEdit_->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  memoEdit_->setFrameShape(QFrame::StyledPanel);
  setWidget(memoEdit_);
}

void CMyBar::SetLines(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + u'\n';
  memoEdit_->setPlainText(text);
}

QStringList CMyBar::Lines() const {
  QString text = memoEdit_->toPlainText();
  if (text.isEmpty()) return {};
  // Example: {"a", ""} is stored as "a\n\n", chopped to "a\n" and split back to {"a", ""}; an
  // empty list stores "" and comes back as an empty list.
  if (text.endsWith(u'\n')) text.chop(1);
  return text.split(u'\n');
}

QSize CMyBar::sizeHint() const {
  // 200 x 80 docked at the top or bottom, 100 x 200 at a side, 150 x 100 floating.
  if (isFloating()) return {150, 100};
  auto* window = qobject_cast<QMainWindow*>(parentWidget());
  // Without a QMainWindow parent, the bar is sized as if docked at a side.
  const Qt::DockWidgetArea area = window ? window->dockWidgetArea(const_cast<CMyBar*>(this))
                                         : Qt::LeftDockWidgetArea;
  if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea) return {200, 80};
  return {100, 200};
}
