#pragma once
// The "&JavaScript" menu at work: commands 197..226 run script slots 1..30 on the active
// document window. An item is enabled while its slot names a file, a document window is open
// and no other script is running.

#include <QObject>

class CMainFrame;
class CScriptHost;

class CScriptCommands : public QObject {
  Q_OBJECT
public:
  explicit CScriptCommands(CMainFrame* frame);

  CScriptHost& Host() { return *host_; }
  // Runs slot `index` (0..29) on the active view; false when nothing ran.
  bool RunScriptSlot(int index);

private:
  CMainFrame* frame_;
  CScriptHost* host_;
};
