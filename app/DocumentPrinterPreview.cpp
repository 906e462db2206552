/*
 * Shows one printed page at a time in a dialog. CPreviewSheet scales the printer's paper to the
 * widget and has the document paint only the current page. Every way of turning pages (toolbar
 * actions, page number box, keys, wheel through the sheet's `turn` callback) goes through SetPage,
 * which clamps the page and keeps the sheet, the scroll position and the controls in step.
 * SheetScrollArea refits the sheet to the viewport on each resize, and SetFitWidth switches
 * between fitting the whole page and fitting its width.
 */
#include "app/DocumentPrinterPreview.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/DocumentPrinter.h"

// The sheet of paper: the current page drawn at the scale that fits the widget.
class CPreviewSheet : public QWidget {
public:
  CPreviewSheet(CDocumentPrinter& document, QPrinter& printer, QWidget* parent)
      : QWidget(parent), document_(document), printer_(printer) {
    // The sheet never takes keyboard focus.
    setFocusPolicy(Qt::NoFocus);
  }

  int page = 0;
  bool fitWidth = false;
  // Called with +1 or -1 by the wheel to move to the next or previous page.
  std::function<void(int step)> turn;

  // The paper in device pixels and the printable area inside it.
  QRectF Paper() const { return printer_.pageLayout().fullRectPixels(Dpi()); }
  // The printable rectangle inside the margins, in the same device pixels as Paper().
  QRectF Printable() const { return printer_.pageLayout().paintRectPixels(Dpi()); }

  // In fit-width mode the sheet is as tall as the paper at that width.
  void FitHeight(int viewportWidth, int viewportHeight) {
    const QRectF paper = Paper();
    // Fit-page mode makes the sheet exactly the viewport; fit-width mode makes it as tall as the
    // paper scaled to the viewport width.
    if (!fitWidth || paper.width() <= 0) {
      setMinimumHeight(0);
      resize(viewportWidth, viewportHeight);
      return;
    }
    // With a 624-pixel viewport and 2480 x 3508 paper: (624 - 24) * 3508 / 2480 = 848, plus 24 for
    // the gaps gives 872.
    const int height = static_cast<int>((viewportWidth - 2 * kGap) * paper.height() / paper.width()) + 2 * kGap;
    setMinimumHeight(height);
    resize(viewportWidth, height);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QRectF paper = Paper();
    if (paper.isEmpty()) return;
    // Fit-page takes the smaller of the two ratios so the whole sheet shows; fit-width takes the
    // width ratio, since FitHeight already sized the widget to the scaled height.
    const double scale = std::min((width() - 2.0 * kGap) / paper.width(), (height() - 2.0 * kGap) / paper.height());
    const double s = fitWidth ? (width() - 2.0 * kGap) / paper.width() : scale;
    if (s <= 0) return;
    const QSizeF size(paper.width() * s, paper.height() * s);
    const QPointF origin((width() - size.width()) / 2, fitWidth ? kGap : (height() - size.height()) / 2);
    // The shadow is drawn first, 3 pixels down and right, so the white sheet covers all but its
    // right and bottom edges.
    painter.fillRect(QRectF(origin + QPointF(3, 3), size), Qt::black);  // the shadow
    painter.fillRect(QRectF(origin, size), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(origin);
    painter.scale(s, s);
    const QRectF printable = Printable();
    // After moving to the sheet and scaling, the origin is shifted from the paper's corner to the
    // printable area's corner, so PaintPage draws in printable-area device pixels.
    painter.translate(printable.topLeft() - paper.topLeft());
    document_.PaintPage(painter, page);
  }
  void wheelEvent(QWheelEvent* event) override {
    if (fitWidth) {
      event->ignore();  // the scroll area scrolls the sheet
      return;
    }
    const int delta = event->angleDelta().y();
    // Wheel down (negative delta) turns to the next page.
    if (delta != 0 && turn) turn(delta < 0 ? 1 : -1);
    event->accept();
  }

private:
  static constexpr int kGap = 12;
  // A printer reporting no positive resolution is drawn at 300 dpi.
  int Dpi() const { return printer_.resolution() > 0 ? printer_.resolution() : 300; }

  CDocumentPrinter& document_;
  QPrinter& printer_;
};

namespace {

// Keeps the sheet the size its mode asks for as the window is resized.
class SheetScrollArea : public QScrollArea {
public:
  using QScrollArea::QScrollArea;
  CPreviewSheet* sheet = nullptr;

protected:
  void resizeEvent(QResizeEvent* event) override {
    // The viewport has its new size only after the base class handled the resize.
    QScrollArea::resizeEvent(event);
    if (sheet) sheet->FitHeight(viewport()->width(), viewport()->height());
  }
};

}  // namespace

CPrintPreviewDialog::CPrintPreviewDialog(CDocumentPrinter& document, QPrinter& printer, QWidget* parent)
    : QDialog(parent), document_(document), printer_(printer) {
  setWindowTitle(QStringLiteral("Print Preview"));
  setObjectName(QStringLiteral("printPreview"));
  resize(720, 900);

  auto* bar = new QToolBar(this);
  printAction_ = bar->addAction(QStringLiteral("&Print..."));
  setupAction_ = bar->addAction(QStringLiteral("Page &Setup..."));
  bar->addSeparator();
  first_ = bar->addAction(QStringLiteral("First"));
  previous_ = bar->addAction(QStringLiteral("Previous"));
  pageBox_ = new QSpinBox(bar);
  pageBox_->setObjectName(QStringLiteral("pageNumber"));
  // The page box signals a change only once editing finishes, not on each typed digit.
  pageBox_->setKeyboardTracking(false);
  bar->addWidget(pageBox_);
  countLabel_ = new QLabel(bar);
  countLabel_->setObjectName(QStringLiteral("pageCount"));
  bar->addWidget(countLabel_);
  next_ = bar->addAction(QStringLiteral("Next"));
  last_ = bar->addAction(QStringLiteral("Last"));
  bar->addSeparator();
  auto* zoom = new QActionGroup(this);
  fitPage_ = bar->addAction(QStringLiteral("Fit Page"));
  fitWidth_ = bar->addAction(QStringLiteral("Fit Width"));
  // The group makes the two zoom actions exclusive.
  for (QAction* a : {fitPage_, fitWidth_}) {
    a->setCheckable(true);
    zoom->addAction(a);
  }
  fitPage_->setChecked(true);
  bar->addSeparator();
  QAction* close = bar->addAction(QStringLiteral("&Close"));

  auto* area = new SheetScrollArea(this);
  scroll_ = area;
  sheet_ = new CPreviewSheet(document_, printer_, area);
  sheet_->turn = [this](int step) { SetPage(page_ + step); };
  area->sheet = sheet_;
  area->setWidget(sheet_);
  // The sheet's size comes from FitHeight, not from the scroll area.
  area->setWidgetResizable(false);
  // The sheet is never wider than the viewport, so no horizontal bar is needed.
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(area, 1);

  connect(printAction_, &QAction::triggered, this, [this] {
    if (print) print();
  });
  connect(setupAction_, &QAction::triggered, this, [this] {
    // The pages are counted again only when the page setup reports a change.
    if (pageSetup && pageSetup()) Relayout();
  });
  connect(first_, &QAction::triggered, this, [this] { SetPage(0); });
  connect(previous_, &QAction::triggered, this, [this] { SetPage(page_ - 1); });
  connect(next_, &QAction::triggered, this, [this] { SetPage(page_ + 1); });
  connect(last_, &QAction::triggered, this, [this] { SetPage(document_.PageCount() - 1); });
  // The box is 1-based; pages are 0-based.
  connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) { SetPage(value - 1); });
  // Only Fit Width's toggle is connected; checking Fit Page unchecks it through the exclusive
  // group, which calls SetFitWidth(false).
  connect(fitWidth_, &QAction::toggled, this, [this](bool on) { SetFitWidth(on); });
  connect(close, &QAction::triggered, this, &QDialog::reject);
  UpdateControls();
}

void CPrintPreviewDialog::SetPage(int page) {
  // With no pages the range collapses to page 0.
  page = std::clamp(page, 0, std::max(document_.PageCount() - 1, 0));
  if (page == page_ && sheet_->page == page) return;
  page_ = page;
  sheet_->page = page;
  // A new page is shown from its top.
  scroll_->verticalScrollBar()->setValue(0);
  UpdateControls();
  sheet_->update();
}

void CPrintPreviewDialog::SetFitWidth(bool fitWidth) {
  sheet_->fitWidth = fitWidth;
  // Both checks stop the re-entry that setChecked causes through the toggled connection.
  if (fitWidth_->isChecked() != fitWidth) fitWidth_->setChecked(fitWidth);
  if (fitPage_->isChecked() == fitWidth) fitPage_->setChecked(!fitWidth);
  // A bar that comes and goes would change the width the sheet is fitted to.
  scroll_->setVerticalScrollBarPolicy(fitWidth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  sheet_->FitHeight(scroll_->viewport()->width(), scroll_->viewport()->height());
  sheet_->update();
}

void CPrintPreviewDialog::Relayout() {
  // The page count may have shrunk, so the current page is clamped again.
  SetPage(page_);
  UpdateControls();
  sheet_->FitHeight(scroll_->viewport()->width(), scroll_->viewport()->height());
  sheet_->update();
}

void CPrintPreviewDialog::UpdateControls() {
  const int count = std::max(document_.PageCount(), 1);
  // Without the blocker, setRange and setValue would emit valueChanged and call SetPage back.
  const QSignalBlocker blocker(pageBox_);
  pageBox_->setRange(1, count);
  pageBox_->setValue(page_ + 1);
  countLabel_->setText(QStringLiteral(" / %1 ").arg(count));
  first_->setEnabled(page_ > 0);
  previous_->setEnabled(page_ > 0);
  next_->setEnabled(page_ + 1 < count);
  last_->setEnabled(page_ + 1 < count);
  printAction_->setVisible(static_cast<bool>(print));
  setupAction_->setVisible(static_cast<bool>(pageSetup));
}

void CPrintPreviewDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  UpdateControls();
  // The viewport has its real size only once shown.
  sheet_->FitHeight(scroll_->viewport()->width(), scroll_->viewport()->height());
}

void CPrintPreviewDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown: SetPage(page_ + 1); return;
    case Qt::Key_PageUp: SetPage(page_ - 1); return;
    case Qt::Key_Home: SetPage(0); return;
    case Qt::Key_End: SetPage(document_.PageCount() - 1); return;
    default: QDialog::keyPressEvent(event);
  }
}
