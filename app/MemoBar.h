#pragma once
// The memo bar "V--M--T": a dockable note pad whose lines are kept in the settings file.

#include <QDockWidget>
#include <QStringList>

class QPlainTextEdit;

class CMyBar : public QDockWidget {
  Q_OBJECT
public:
  explicit CMyBar(QWidget* parent);

  QPlainTextEdit* MemoEdit() const { return memoEdit_; }
  // Every stored line followed by a line end.
  void SetLines(const QStringList& lines);
  // The memo's lines. The line end after the last stored line does not make an extra empty
  // line, so the memo does not grow by one empty line at every start.
  QStringList Lines() const;

protected:
  QSize sizeHint() const override;

private:
  QPlainTextEdit* memoEdit_;
};
