#pragma once
// The document view: the editing view bound to one document's text. The view commands of the
// document (find, bookmarks, case, lists) attach here as they are built.

#include "view/MyEditView.h"

class CScribewrenView : public CMyEditView {
  Q_OBJECT
public:
  explicit CScribewrenView(const ViewSettings& settings, QWidget* parent = nullptr);
};
