// Find in the document view: the next or previous occurrence of a plain text or a pattern,
// selected with the caret at its start, every hit marked by the colouring pass. A search over
// a long text runs through the host, so it can be watched and stopped like a list run.

#include <QPointer>

#include "core/MessageSink.h"
#include "core/ScribewrenDoc.h"
#include "regex/CheckPattern.h"
#include "regex/RegError.h"
#include "view/ReplaceHost.h"
#include "view/ScribewrenView.h"
#include "view/TextFinder.h"

void CScribewrenView::MarkSearchHits(int32_t mode, const std::u16string& text) {
  document_->text.searchMode = mode;
  document_->text.searchText = text;
  // The colouring window starts again at the top row, so the marks follow the new search.
  Layout().layoutChanged = true;
  viewport()->update();
}

CScribewrenView::FindResult CScribewrenView::Find(const std::u16string& text, bool regex, bool backward) {
  if (text.empty()) {
    Layout().layoutChanged = true;
    viewport()->update();
    return FindResult::Searched;
  }
  CColorString& store = document_->text;
  if (regex && !CheckPattern(text.c_str())) {
    // The marking keeps its mode and finds nothing for this pattern.
    MarkSearchHits(store.searchMode, text);
    return FindResult::Refused;
  }
  const int32_t lo = Selection().From();
  const int32_t hi = Selection().To();
  std::optional<TextHit> hit;
  int stopped = 0;
  CRegEngine& engine = *findRegex_;
  const bool compiled = !regex || engine.Compile(text);
  const auto search = [&](const std::atomic<bool>& cancel) {
    if (!compiled) return;
    const std::u16string& all = store.Text();
    if (regex) {
      engine.SetCancelFlag(&cancel);
      hit = FindPattern(engine, all.c_str(), static_cast<int32_t>(all.size()), lo, hi, backward, &stopped);
      engine.SetCancelFlag(nullptr);
    } else {
      hit = FindPlainText(all, text, lo, hi, backward);
    }
  };
  const QPointer<CScribewrenView> self(this);
  bool finished = true;
  if (replaceHost_) {
    finished = replaceHost_->RunWork(u"Searching...", search);
  } else {
    const std::atomic<bool> never{false};
    search(never);
  }
  if (!self) return FindResult::Cancelled;
  MarkSearchHits(regex ? 1 : 2, text);
  if (!finished || stopped == qmregex::kRegInterrupted) return FindResult::Cancelled;
  if (stopped != 0) {
    ShowMessage(u"The search stopped before its end (" + std::u16string(qmregex::RegErrorMessage(stopped)) + u").",
                MessageIcon::Warning);
    return FindResult::Cancelled;
  }
  if (!hit) return FindResult::NotFound;
  SetSelection(hit->start, hit->end, hit->start);
  return hit->wrapped ? FindResult::Wrapped : FindResult::Found;
}
