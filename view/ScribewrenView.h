#pragma once
// The document view: the editing view bound to one document's text store. The view commands
// of the document (find, bookmarks, case, lists) attach here as they are built.

#include <memory>

#include "view/MyEditView.h"

class CColorPass;
class CScribewrenDoc;
class ColorStringSource;

class CScribewrenView : public CMyEditView {
  Q_OBJECT
public:
  CScribewrenView(const ViewSettings& settings, CScribewrenDoc* document, QWidget* parent = nullptr);
  ~CScribewrenView() override;

  CScribewrenDoc* GetDocument() const { return document_; }
  int32_t HighlightMode() const override;

  // The rule of regular-expression list 1 that the next Step applies, counted from 0; each
  // window of a document has its own.
  int32_t stepPosition = 0;
  // After the document's text was replaced as a whole (opened, reloaded).
  void OnDocumentReloaded();
  // After the document switched its highlight mode: the next paint colours afresh from the
  // top row.
  void OnHighlightModeChanged();

private:
  CScribewrenDoc* document_;
  std::unique_ptr<ColorStringSource> source_;
  std::unique_ptr<CColorPass> colorer_;
};
