#pragma once
// The Edit menu's commands and their keys on the active view: undo, redo, cut, copy, paste,
// select all, Format and the two line-end modes. Each is enabled exactly when it can act on
// the active view now: undo with something to undo, cut and copy with a selection, paste with
// text on the clipboard.

#include <functional>

class CCommandTable;
class CScribewrenView;

// Registers the handlers; `activeView` answers the view the commands act on (none: disabled).
// The clipboard's changes re-evaluate the states; views report theirs through
// CMyEditView::editStateChanged, which the caller connects to CCommandTable::Update.
void RegisterEditCommands(CCommandTable& commands, std::function<CScribewrenView*()> activeView);
