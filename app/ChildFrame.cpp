/*
 * Takes ownership of a document, puts one view over it as the window's widget, and lets listeners
 * veto a close before the base class handles it.
 */
#include "app/ChildFrame.h"

#include <QCloseEvent>
#include <QIcon>

#include "core/ScribewrenDoc.h"
#include "view/ScribewrenView.h"

CChildFrame::CChildFrame(std::unique_ptr<CScribewrenDoc> document, const ViewSettings& settings,
                         QWidget* parent)
    : QMdiSubWindow(parent), document_(std::move(document)) {
  // A close that is accepted deletes the frame. Its destructor removes the view before the
  // document_ member is destroyed.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(QIcon(QStringLiteral(":/icons/quillmorph.svg")));
  view_ = new CScribewrenView(settings, document_.get(), this);
  setWidget(view_);
  UpdateTitle();
}

// The view reads the document until it goes, so it goes first.
CChildFrame::~CChildFrame() { delete view_; }

void CChildFrame::UpdateTitle() {
  setWindowTitle(QString::fromStdU16String(document_->GetTitle()));
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  bool allow = true;
  emit closeRequested(&allow);
  if (!allow) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
  // The base class may still refuse the close, so closing_ and closing() follow only an accepted
  // close.
  if (!event->isAccepted()) return;
  closing_ = true;
  emit closing();
}
