#pragma once
// Print preview: one page at a time, painted when it is shown, so a document of any length
// previews at once and in the memory of a page (a preview that records every page first takes
// minutes and gigabytes on a large file). Pages are turned with the buttons, the page number,
// Page Up/Down, Home/End and the wheel; the page fits the window or its width.

#include <QDialog>
#include <functional>

class CDocumentPrinter;
class QAction;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class CPreviewSheet;

class CPrintPreviewDialog : public QDialog {
  Q_OBJECT
public:
  // `document` is laid out for `printer`'s page already; both outlive the dialog.
  CPrintPreviewDialog(CDocumentPrinter& document, QPrinter& printer, QWidget* parent = nullptr);

  int CurrentPage() const { return page_; }
  void SetPage(int page);
  void SetFitWidth(bool fitWidth);
  // After the page layout changed: the pages are counted again.
  void Relayout();

  // The dialog's Print and Page Setup buttons; unset, the buttons are not shown.
  std::function<void()> print;
  std::function<bool()> pageSetup;  // true when the page changed and the document is laid out again

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void UpdateControls();

  CDocumentPrinter& document_;
  QPrinter& printer_;
  int page_ = 0;
  CPreviewSheet* sheet_;
  QScrollArea* scroll_;
  QSpinBox* pageBox_;
  QLabel* countLabel_;
  QAction* printAction_;
  QAction* setupAction_;
  QAction* first_;
  QAction* previous_;
  QAction* next_;
  QAction* last_;
  QAction* fitWidth_;
  QAction* fitPage_;
};
