#pragma once
// The application: start-up (settings, command line, single-instance hand-over, the main
// frame) and the commands that belong to the program rather than to a window.

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "app/MainFrame.h"
#include "app/MessageBoxSink.h"

class COneInstance;

struct StartOptions {
  QStringList files;           // every plain argument, in order
  QString instanceServerName;  // empty: the default socket of this user and display
  bool singleInstance = true;
  // How long a later start waits for a running editor that is busy. The environment variable
  // QUILLMORPH_HANDOVER_WAIT_MS, when set, overrides it (slow machines, tests).
  int handOverTimeoutMs = 20000;
};

class CScribewrenApp : public QApplication {
  Q_OBJECT
public:
  CScribewrenApp(int& argc, char** argv);
  ~CScribewrenApp() override;

  // The files named on a command line (every argument that is not an option). "--" ends the
  // options, so a file whose name starts with "-" can be named after it.
  static QStringList ParseCommandLine(const QStringList& arguments);

  enum class StartResult { Run, HandedOver, Failed };
  // Start-up: hand the files to a running instance or become the instance, make the frame,
  // open the files (or a new document), show the window. On Failed a message has gone to
  // standard error.
  StartResult Start(const StartOptions& options, std::unique_ptr<IFrameSettingsStore> store);

  CMainFrame* MainFrame() const { return frame_; }
  COneInstance* Instance() const { return instance_; }

private:
  void OnHandOver(const QString& name);
  void OnNameRefused(const QString& name);
  void BringForward();
  void OpenFile(const QString& path);

  QPointer<CMainFrame> frame_;
  CMessageBoxSink messageSink_;
  IMessageSink* previousSink_ = nullptr;
  COneInstance* instance_ = nullptr;
};
