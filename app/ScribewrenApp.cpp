/*
 * Sets up the application and, at start, decides whether this process becomes the running editor
 * or hands its files to one. Start asks COneInstance first. A hand-over, a refusal or a busy
 * editor ends the start with a message on stderr. Primary and Unowned go on to build the frame,
 * and only Primary receives the names sent by later starts. The message sink is replaced for the
 * application's lifetime, and the settings are saved on a session commit and before quitting.
 */
#include "app/ScribewrenApp.h"

#include <QFileInfo>
#include <QSessionManager>
#include <cstdio>

#include "app/MainFrame.h"
#include "app/OneInstance.h"
#include "core/MessageSink.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitResources() { Q_INIT_RESOURCE(icons); }

namespace {

void PrintError(const QString& text) {
  // The text is written in the local 8-bit encoding, so the terminal shows non-ASCII names as far
  // as the locale allows.
  std::fprintf(stderr, "quillmorph: %s\n", text.toLocal8Bit().constData());
}
}  // namespace

CScribewrenApp::CScribewrenApp(int& argc, char** argv) : QApplication(argc, argv) {
  InitResources();
  setApplicationName(QStringLiteral("quillmorph"));
  setApplicationDisplayName(QStringLiteral("Quillmorph"));
  // Wayland compositors find the desktop entry, and with it the icon, by this name.
  setDesktopFileName(QStringLiteral(QM_APP_ID));
  previousSink_ = SetMessageSink(&messageSink_);
}

CScribewrenApp::~CScribewrenApp() {
  // The frame is deleted before the previous sink is put back, so messages raised while it closes
  // still reach this application's sink.
  delete frame_;
  SetMessageSink(previousSink_);
}

QStringList CScribewrenApp::ParseCommandLine(const QStringList& arguments) {
  // Names are made absolute here: a running editor that receives them has a working folder of
  // its own.
  QStringList files;
  bool optionsEnded = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    if (!optionsEnded && arg == QStringLiteral("--")) {
      optionsEnded = true;
      continue;
    }
    // Before "--", any argument that starts with '-' is taken as an option and skipped, while a
    // lone "-" counts as a file. Example: "-x a.txt -- -y" gives the files a.txt and -y, both made
    // absolute.
    if (!optionsEnded && arg.startsWith(u'-') && arg.size() > 1) continue;
    // An empty argument is kept empty and is not passed to QFileInfo.
    files.append(arg.isEmpty() ? arg : QFileInfo(arg).absoluteFilePath());
  }
  return files;
}

CScribewrenApp::StartResult CScribewrenApp::Start(const StartOptions& options,
                                                  std::unique_ptr<IFrameSettingsStore> store) {
  if (options.singleInstance) {
    instance_ = new COneInstance(options.instanceServerName, this);
    // No file named: an empty name still brings the running editor forward.
    const QStringList names = options.files.isEmpty() ? QStringList{QString()} : options.files;
    int timeout = options.handOverTimeoutMs;
    // A set, non-empty environment variable overrides the timeout; a value that is not a number
    // gives 0.
    if (const QByteArray wait = qgetenv("QUILLMORPH_HANDOVER_WAIT_MS"); !wait.isEmpty()) timeout = wait.toInt();
    switch (instance_->ClaimOrHandOver(names, timeout)) {
      case COneInstance::Claim::HandedOver:
        return StartResult::HandedOver;
      case COneInstance::Claim::Refused:
        for (const QString& name : instance_->RefusedNames())
          PrintError(QStringLiteral("the running editor refused %1: a name longer than %2 characters cannot be handed over")
                         .arg(name)
                         .arg(COneInstance::kMaxNameUnits));
        return StartResult::Failed;
      case COneInstance::Claim::Busy: {
        const qint64 pid = instance_->RunningPid();
        const QString who = pid > 0 ? QStringLiteral("the running editor (process %1)").arg(pid)
                                    : QStringLiteral("the running editor");
        // Example: a timeout of 2500 ms prints as "2.5 s"; 'g' with three digits keeps the figure
        // short.
        const QString seconds = QString::number(timeout / 1000.0, 'g', 3);
        PrintError(instance_->RequestsQueued()
                       ? QStringLiteral("%1 is busy and has not answered within %2 s; the hand-over is queued "
                                        "and is carried out there once it is free")
                             .arg(who, seconds)
                       : QStringLiteral("%1 is busy and could not be reached within %2 s; nothing was handed over")
                             .arg(who, seconds));
        return StartResult::Failed;
      }
      case COneInstance::Claim::Unowned:
        PrintError(QStringLiteral("cannot listen on %1; later starts open their own window")
                       .arg(instance_->ServerName()));
        // Unowned still runs with a frame of its own; it only receives no hand-overs.
        break;
      case COneInstance::Claim::Primary:
        connect(instance_, &COneInstance::fileNameReceived, this, &CScribewrenApp::OnHandOver);
        connect(instance_, &COneInstance::fileNameRefused, this, &CScribewrenApp::OnNameRefused);
        break;
    }
  }

  frame_ = new CMainFrame(std::move(store));
  connect(frame_, &CMainFrame::openFileRequested, this, &CScribewrenApp::OpenFile);
  // Closing by the window manager or a session logout still writes the settings.
  connect(this, &QGuiApplication::commitDataRequest, frame_, [this](QSessionManager&) {
    // The frame is the context object of this connection and the next one, so neither runs once
    // the frame is destroyed.
    if (frame_) frame_->SaveSettings();
  });
  connect(this, &QCoreApplication::aboutToQuit, frame_, [this] {
    if (frame_) frame_->SaveSettings();
  });

  messageSink_.SetParent(frame_);
  for (const QString& file : options.files) OpenFile(file);
  // With no file named, the start opens one new document.
  if (options.files.isEmpty()) frame_->NewDocument();
  frame_->show();
  return StartResult::Run;
}

void CScribewrenApp::OpenFile(const QString& path) {
  if (frame_) frame_->OpenDocument(path);
}

void CScribewrenApp::OnHandOver(const QString& name) {
  if (!frame_) return;
  // An empty name, sent by a start that named no file, only brings the window forward.
  if (!name.isEmpty()) OpenFile(name);
  BringForward();
}

void CScribewrenApp::OnNameRefused(const QString& name) {
  if (!frame_) return;
  BringForward();
  ShowMessage(QStringLiteral("A file named by a later start cannot be opened: its name is longer than %1 "
                             "characters.\n\n%2")
                  .arg(COneInstance::kMaxNameUnits)
                  .arg(name)
                  .toStdU16String(),
              MessageIcon::Warning);
}

void CScribewrenApp::BringForward() {
  // A minimized window is restored first, because raise and activateWindow alone do not restore
  // it.
  if (frame_->isMinimized()) frame_->showNormal();
  frame_->raise();
  frame_->activateWindow();
}
