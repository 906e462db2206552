#pragma once
// The document view: the editing view bound to one document's text store, with the commands
// that act on the document from its window. Each concern has its own file: the replace
// commands (ScribewrenViewReplace.cpp), find (ScribewrenViewFind.cpp), and case conversion,
// bookmarks and the character code (ScribewrenViewCommands.cpp).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "regex/RegHandle.h"
#include "view/MyEditView.h"

class CColorPass;
class CScribewrenDoc;
class ColorStringSource;
class IReplaceHost;
class RegexpManager;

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

  // --- replace commands ---
  // Each rewrites the selection (a box piece by piece) or, with nothing selected, the whole
  // text, and puts the result back as one undo step; a scope under two code units is left
  // alone. True when the text changed. Without a host they do nothing.
  void SetReplaceHost(IReplaceHost* host) { replaceHost_ = host; }
  IReplaceHost* ReplaceHost() const { return replaceHost_; }
  // doQuillmorph's list number for the search/replace rule set.
  static constexpr int kRuleSetList = 11;
  // One regular-expression rule.
  bool doQuillmorph(std::u16string_view pattern, std::u16string_view tmpl);
  // Regular-expression list `list` (0..9) with all its rules, or the rule set (kRuleSetList).
  bool doQuillmorph(int list);
  // One plain pair.
  bool doReplace(std::u16string_view search, std::u16string_view replacement);
  // Plain list `list` (0..9).
  bool doReplaceA(int list);
  // Rule k (from 0) of regular-expression list 1. When the list has that rule: appends its
  // pattern, "  =>  " and its template to `description` and returns k + 1; else returns k.
  // A run the user cancelled returns k.
  int32_t StepRule(int32_t k, std::u16string& description);

  // --- find ---
  enum class FindResult { Searched, Found, Wrapped, NotFound, Refused, Cancelled };
  // Selects the nearest occurrence of `text` after the selection (backward: starting before
  // it), going on from the other end of the text when there is none after it; the caret goes
  // to its start. Every hit is marked (the document's searchMode and searchText). A refused
  // pattern has shown its message. An empty text searches nothing.
  FindResult Find(const std::u16string& text, bool regex, bool backward);
  // What the hit marking of the document's views shows: mode 0 nothing, 1 the matches of the
  // pattern `text`, 2 the occurrences of `text`.
  void MarkSearchHits(int32_t mode, const std::u16string& text);

  // --- case, bookmarks, character code ---
  // ASCII letters of the selection (of a box: its pieces) to upper or lower case, as one
  // replacement step; the selection, the caret and the bookmarks stay. False when nothing
  // changed.
  bool ConvertCase(bool upper);
  void ToggleBookmark();
  // The caret to the start of the next (previous) bookmarked line, the selection left where
  // it is; false when there is none below (above) the caret's line.
  bool NextBookmark();
  bool PrevBookmark();
  bool HasBookmark() const;
  // The code of the character at the caret as the status bar shows it ("0x%04X"): the UTF-16
  // unit, or its ANSI code page bytes for a document whose encoding is Auto. Nothing when the
  // caret is at the end of the text.
  std::optional<uint32_t> CharCodeAtCaret() const;

signals:
  // Context menu at a global position; the frame builds it.
  void contextMenuWanted(const QPoint& globalPos);

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  enum class RunOutcome { Skipped, Cancelled, Ran };
  using Rewrite = std::function<std::optional<std::u16string>(RegexpManager& lists, std::u16string_view text)>;
  // Takes the scope, rewrites it through the host and puts the result back; `changed` tells
  // whether the text changed.
  RunOutcome RunReplace(std::u16string_view label, const Rewrite& rewrite, bool* changed = nullptr);
  bool MoveToBookmark(bool forward);

  CScribewrenDoc* document_;
  std::unique_ptr<ColorStringSource> source_;
  std::unique_ptr<CColorPass> colorer_;
  IReplaceHost* replaceHost_ = nullptr;
  CRegHandle findRegex_;
};
