/*
 * Maps the eight highlight modes to their command ids through a fixed table, and reads the mode
 * definitions from an optional file, sending load errors and skipped lines to the warning log. For
 * each mode the constructor registers a handler, an enable test and a checked test, all of which
 * read the frame's active document. PrepareDocument and SetMode both copy a mode's definition into
 * a document. SetMode also tells every child frame showing that document to recolour.
 */
#include "app/HighlightCommands.h"

#include <QtGlobal>

#include "app/ChildFrame.h"
#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "core/ScribewrenDoc.h"
#include "highlight/HighlightMode.h"
#include "view/ScribewrenView.h"

namespace {

// Mode 0..7 to its command.
constexpr int kModeCommands[kHighlightModeCount] = {173, 168, 167, 174, 169, 170, 171, 172};

}  // namespace

// Linear search of the table; an id not in it gives -1.
int CHighlightCommands::ModeOfCommand(int id) {
  for (int mode = 0; mode < kHighlightModeCount; ++mode)
    if (kModeCommands[mode] == id) return mode;
  return -1;
}

// A mode outside 0..kHighlightModeCount-1 gives 0.
int CHighlightCommands::CommandOfMode(int mode) {
  return mode >= 0 && mode < kHighlightModeCount ? kModeCommands[mode] : 0;
}

CHighlightCommands::CHighlightCommands(CMainFrame& frame, const std::optional<std::filesystem::path>& file)
    : frame_(frame) {
  if (file) {
    // A failed load only logs a warning; the commands are still registered below.
    if (!definitions_.LoadHighlightDefinitions(*file))
      qWarning("%s", definitions_.loadError().c_str());
    // Each line problem is logged, whether or not the load itself succeeded.
    for (const auto& p : definitions_.problems())
      qWarning("%s:%d: %s; line skipped", file->c_str(), p.line, p.reason.c_str());
  }
  CCommandTable& c = frame_.Commands();
  // The state predicates may run while the frame is being taken apart: they hold the frame,
  // which outlives its actions, not this object.
  CMainFrame* owner = &frame_;
  for (int mode = 0; mode < kHighlightModeCount; ++mode) {
    const int id = kModeCommands[mode];
    c.SetHandler(id, [this, mode] { SetMode(mode); }, [owner] { return owner->ActiveDocument() != nullptr; });
    c.SetChecked(id, [owner, mode] {
      const CScribewrenDoc* doc = owner->ActiveDocument();
      return doc && doc->highlightMode == mode;
    });
  }
}

void CHighlightCommands::PrepareDocument(CScribewrenDoc& doc) const {
  // Mode 0 is below the range, so nothing is loaded into the store for it.
  if (doc.highlightMode >= 1 && doc.highlightMode < kHighlightModeCount)
    LoadDefinitionIntoStore(doc.text, definitions_.Definition(doc.highlightMode));
}

void CHighlightCommands::SetMode(int mode) {
  CScribewrenDoc* doc = frame_.ActiveDocument();
  // When SetHighlightMode reports false, no view is told to recolour.
  if (!doc || !SetHighlightMode(*doc, definitions_.Definition(mode))) return;
  // Several child frames can show one document, and each of their views is notified.
  for (CChildFrame* child : frame_.Children())
    if (child->Document() == doc) child->View()->OnHighlightModeChanged();
}
