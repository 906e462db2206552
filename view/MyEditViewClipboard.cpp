// The clipboard and the X primary selection. Text goes both ways as plain UTF-16 text; a box
// cut or copy carries its lines as plain text too, so any program can paste it.
//
// The view claims the X primary selection after a mouse selection, after Shift is released from
// a keyboard selection and after Select All. An ordinary selection is copied at once, so it can
// still be pasted with the middle button after the caret moved on; a huge one (a whole large
// document) is offered lazily instead and handed over as selected at the moment another program
// asks, so selecting it costs nothing until someone pastes it.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include "view/CaretGeometry.h"
#include "view/MyEditView.h"
#include "view/TextSource.h"

namespace {

// Selections up to this many code units are copied when claimed.
constexpr int32_t kCopiedPrimaryUnits = 1 << 20;

QString ToQString(const std::u16string& text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string_view ToView(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

// The primary selection's data, read from the view when another program asks for it.
class PrimarySelectionData : public QMimeData {
public:
  explicit PrimarySelectionData(CMyEditView* view) : view_(view) {}
  QStringList formats() const override { return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")}; }
  bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    if (!view_ || !hasFormat(mimeType)) return {};
    const QString text = view_->SelectedQString();
    if (type.id() == QMetaType::QString) return text;
    return text.toUtf8();
  }

private:
  QPointer<CMyEditView> view_;
};

}  // namespace

QString CMyEditView::SelectedQString() const {
  if (edit_.sel.boxMode) return ToQString(edit_.SelectedText());
  // A stream goes straight from the text into the string: one copy of a selection that may be
  // the whole of a large document.
  const std::u16string_view all = Text().Text();
  const auto from = static_cast<size_t>(std::clamp(edit_.sel.From(), 0, Text().Length()));
  const auto to = static_cast<size_t>(std::clamp(edit_.sel.To(), 0, Text().Length()));
  return QString(reinterpret_cast<const QChar*>(all.data() + from), static_cast<qsizetype>(to - from));
}

bool CMyEditView::CanPaste() const {
  if (!CanEdit()) return false;
  const QMimeData* offered = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  return offered && offered->hasText();
}

void CMyEditView::Copy() {
  if (!edit_.HasSelection()) return;
  QGuiApplication::clipboard()->setText(SelectedQString(), QClipboard::Clipboard);
}

void CMyEditView::Cut() {
  if (const std::optional<std::u16string> removed = edit_.Cut())
    QGuiApplication::clipboard()->setText(ToQString(*removed), QClipboard::Clipboard);
  Refresh();
}

void CMyEditView::Paste() {
  const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
  edit_.Paste(ToView(text));
  Refresh();
}

void CMyEditView::ClaimPrimarySelection() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard->supportsSelection() || !edit_.HasSelection()) return;
  if (edit_.sel.boxMode || edit_.sel.To() - edit_.sel.From() <= kCopiedPrimaryUnits)
    clipboard->setText(SelectedQString(), QClipboard::Selection);
  else
    clipboard->setMimeData(new PrimarySelectionData(this), QClipboard::Selection);
}

void CMyEditView::PastePrimarySelection(const QPoint& at) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!CanEdit() || !clipboard->supportsSelection()) return;
  // Read before the caret moves: when the primary selection is this view's own lazy one,
  // moving the caret would empty it.
  const QString text = clipboard->text(QClipboard::Selection);
  edit_.sel.boxMode = false;
  edit_.SetCaret(HitTest(layout_, Text(), at.x(), at.y()));
  edit_.sel.Collapse(edit_.Caret());
  edit_.Paste(ToView(text));
  Refresh();
}
