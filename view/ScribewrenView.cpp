/*
 * Binds an editing view to one document's colour string: a colour-string source feeds the view, a
 * colour pass colours its visible window, and a regex handle serves find. The constructor wires
 * them up and registers the view with the document, and the destructor undoes both.
 */
#include "view/ScribewrenView.h"

#include "core/ScribewrenDoc.h"
#include "highlight/ColorPass.h"
#include "view/ColorStringSource.h"

CScribewrenView::CScribewrenView(const ViewSettings& settings, CScribewrenDoc* document, QWidget* parent)
    : CMyEditView(settings, parent),
      document_(document),
      source_(std::make_unique<ColorStringSource>(document->text)),
      colorer_(std::make_unique<CColorPass>(document->text)),
      findRegex_(CRegHandle::Create()) {
  setObjectName(QStringLiteral("scribewrenView"));
  colorPass = [this](int32_t argument) { colorer_->ColorWindow(argument); };
  SetTextSource(source_.get());
  Edit().SetDocument(document);  // the view hears the document's undo steps
}

CScribewrenView::~CScribewrenView() {
  // Both links are undone in the body, before the members (source_ among them) are destroyed.
  Edit().SetDocument(nullptr);
  SetTextSource(nullptr);
}

void CScribewrenView::OnDocumentReloaded() {
  // Typing group, caret and selection are all reset, since they refer to positions in the text
  // that was replaced.
  Edit().group = CTypingGroup{};
  SetCaret(0);
  Selection() = CSelection{};
  OnTextReplaced();
}

void CScribewrenView::OnHighlightModeChanged() {
  document_->text.coloredTo = -100;
  document_->text.coloredFrom = Layout().topRow;
  Layout().needFullColor = true;
  viewport()->update();
}

int32_t CScribewrenView::HighlightMode() const { return document_->highlightMode; }
