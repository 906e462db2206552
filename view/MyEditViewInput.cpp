// Input methods (ibus, fcitx and the like). The composition (pre-edit) is kept out of the text:
// it is drawn at the caret with an underline and its own cursor, and the candidate window is
// placed by the caret rectangle, answered from where the composition starts. A commit enters
// its text exactly as typed characters do, so it joins the typing group and is undone with it.

#include <QInputMethodEvent>

#include "view/MyEditView.h"
#include "view/TextSource.h"

namespace {

// How much text around the caret the input method is told about: a line may be huge.
constexpr int32_t kSurroundingUnits = 512;

std::u16string_view ToView(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

}  // namespace

void CMyEditView::inputMethodEvent(QInputMethodEvent* event) {
  if (!CanEdit()) {
    event->ignore();
    return;
  }
  if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
    // Some input methods replace text around the caret with their commit: select it first,
    // so the commit types over it in the same undo group.
    if (event->replacementLength() > 0) {
      const int32_t from = std::clamp(edit_.Caret() + event->replacementStart(), 0, Text().Length());
      const int32_t to = std::clamp(from + event->replacementLength(), 0, Text().Length());
      edit_.sel.anchor = from;
      edit_.sel.selEnd = to;
      edit_.sel.boxMode = false;
      edit_.SetCaret(to);
      if (event->commitString().isEmpty()) edit_.Delete();
    }
    edit_.TypeText(ToView(event->commitString()));
  }
  preedit_ = event->preeditString();
  preeditCursor_ = static_cast<int>(preedit_.size());
  preeditCursorVisible_ = true;
  for (const QInputMethodEvent::Attribute& a : event->attributes()) {
    if (a.type == QInputMethodEvent::Cursor) {
      preeditCursor_ = a.start;
      preeditCursorVisible_ = a.length != 0;
    }
  }
  event->accept();
  Refresh();
}

QVariant CMyEditView::inputMethodQuery(Qt::InputMethodQuery query) const {
  const ITextSource& text = Text();
  const int32_t caret = std::clamp(layout_.caret, 0, text.Length());
  const int32_t line = text.LineFromPos(caret);
  const int32_t lineStart = text.LineStart(line);
  const int32_t lineEnd = line + 1 < text.LineCount() ? text.LineStart(line + 1) - 1 : text.Length();
  const int32_t from = std::max(lineStart, caret - kSurroundingUnits);
  const int32_t to = std::min(lineEnd, caret + kSurroundingUnits);
  const auto piece = [&text](int32_t a, int32_t b) {
    const std::u16string_view v = text.Text().substr(static_cast<size_t>(a), static_cast<size_t>(std::max(b - a, 0)));
    return QString(reinterpret_cast<const QChar*>(v.data()), static_cast<qsizetype>(v.size()));
  };
  switch (query) {
    case Qt::ImEnabled:
      return CanEdit();
    case Qt::ImCursorRectangle: {
      // The composition's start, one pixel wide and a row high, in the view's coordinates;
      // computed now, as the input method asks before the next paint places the caret.
      const PixelPoint p = layout_.CaretPoint(text);
      const QPoint at = viewport()->mapTo(this, QPoint(static_cast<int>(std::clamp<int64_t>(p.x, -100000, 100000)),
                                                       static_cast<int>(std::clamp<int64_t>(p.y, -100000, 100000))));
      return QRect(at, QSize(1, layout_.lineHeight));
    }
    case Qt::ImFont:
      return font_;
    case Qt::ImAbsolutePosition:
      return caret;
    case Qt::ImCursorPosition:
      return caret - from;
    case Qt::ImAnchorPosition: {
      const CSelection& sel = edit_.sel;
      const int32_t anchor = sel.Empty() ? caret : sel.selEnd == caret ? sel.anchor : sel.selEnd;
      return std::clamp(anchor, from, to) - from;
    }
    case Qt::ImSurroundingText:
      return piece(from, to);
    case Qt::ImTextBeforeCursor:
      return piece(from, caret);
    case Qt::ImTextAfterCursor:
      return piece(caret, to);
    case Qt::ImCurrentSelection: {
      if (edit_.sel.boxMode) return QString();
      const int32_t a = std::clamp(edit_.sel.From(), from, to);
      const int32_t b = std::clamp(edit_.sel.To(), from, to);
      return piece(a, b);
    }
    case Qt::ImHints:
      return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImMaximumTextLength:
      return QVariant();
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}
