#pragma once
// The highlight modes in the shell: the definitions read from keyword.ini when the frame is
// made, the mode commands 167..174 (menu "High light mode" and the main toolbar), checked for
// the active document's mode and enabled while a document is open, and the definition a new
// document starts with.

#include <filesystem>
#include <optional>

#include "highlight/HighlightDefinitions.h"

class CMainFrame;
class CScribewrenDoc;

class CHighlightCommands {
public:
  // Reads the definitions from `file` (none: every mode colours nothing) and connects the
  // commands of the frame's command table. Problems of the file go to standard error.
  CHighlightCommands(CMainFrame& frame, const std::optional<std::filesystem::path>& file);

  // The mode of command 167..174, or -1.
  static int ModeOfCommand(int id);
  static int CommandOfMode(int mode);

  // A new document in mode 1..7 starts with that mode's entries in its store.
  void PrepareDocument(CScribewrenDoc& doc) const;
  // Switches the active document to `mode` and makes its views colour afresh.
  void SetMode(int mode);

  const HighlightDefinitions& Definitions() const { return definitions_; }

private:
  CMainFrame& frame_;
  HighlightDefinitions definitions_;
};
