#include "view/ScribewrenView.h"

CScribewrenView::CScribewrenView(const ViewSettings& settings, QWidget* parent)
    : CMyEditView(settings, parent) {
  setObjectName(QStringLiteral("scribewrenView"));
}
