#include "view/ScribewrenView.h"

#include "core/ScribewrenDoc.h"
#include "view/ColorStringSource.h"

CScribewrenView::CScribewrenView(const ViewSettings& settings, CScribewrenDoc* document, QWidget* parent)
    : CMyEditView(settings, parent),
      document_(document),
      source_(std::make_unique<ColorStringSource>(document->text)) {
  setObjectName(QStringLiteral("scribewrenView"));
  SetTextSource(source_.get());
}

CScribewrenView::~CScribewrenView() { SetTextSource(nullptr); }

void CScribewrenView::OnDocumentReloaded() {
  SetCaret(0);
  anchor = selEnd = 0;
  OnTextReplaced();
}

int32_t CScribewrenView::HighlightMode() const { return document_->highlightMode; }
