#include "app/ScribewrenApp.h"

#include <QFileInfo>
#include <QSessionManager>
#include <cstdio>

#include "app/MainFrame.h"
#include "app/OneInstance.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitResources() { Q_INIT_RESOURCE(icons); }

namespace {

void PrintError(const QString& text) {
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
    if (!optionsEnded && arg.startsWith(u'-') && arg.size() > 1) continue;
    files.append(arg.isEmpty() ? arg : QFileInfo(arg).absoluteFilePath());
  }
  return files;
}

CScribewrenApp::StartResult CScribewrenApp::Start(const StartOptions& options,
                                                  std::unique_ptr<IFrameSettingsStore> store) {
  if (options.singleInstance) {
    instance_ = new COneInstance(options.instanceServerName, this);
    if (instance_->FindRunningInstance()) {
      // Every name goes over; with none, an empty block still brings the editor forward.
      const QStringList names = options.files.isEmpty() ? QStringList{QString()} : options.files;
      bool accepted = true;
      for (const QString& name : names) {
        if (name.size() > COneInstance::kMaxNameUnits) {
          PrintError(QStringLiteral("file name too long to hand over: %1").arg(name));
          continue;
        }
        accepted = instance_->SendFileName(name) && accepted;
      }
      if (accepted) return StartResult::HandedOver;
    }
    if (!instance_->Listen())
      PrintError(QStringLiteral("cannot listen on %1; later starts open their own window")
                     .arg(instance_->ServerName()));
    connect(instance_, &COneInstance::fileNameReceived, this, &CScribewrenApp::OnHandOver);
  }

  frame_ = new CMainFrame(std::move(store));
  connect(frame_, &CMainFrame::openFileRequested, this, &CScribewrenApp::OpenFile);
  // Closing by the window manager or a session logout still writes the settings.
  connect(this, &QGuiApplication::commitDataRequest, frame_, [this](QSessionManager&) {
    if (frame_) frame_->SaveSettings();
  });
  connect(this, &QCoreApplication::aboutToQuit, frame_, [this] {
    if (frame_) frame_->SaveSettings();
  });

  messageSink_.SetParent(frame_);
  for (const QString& file : options.files) OpenFile(file);
  if (options.files.isEmpty()) frame_->NewDocument();
  frame_->show();
  return StartResult::Run;
}

void CScribewrenApp::OpenFile(const QString& path) {
  if (frame_) frame_->OpenDocument(path);
}

void CScribewrenApp::OnHandOver(const QString& name) {
  if (!frame_) return;
  if (!name.isEmpty()) OpenFile(name);
  if (frame_->isMinimized()) frame_->showNormal();
  frame_->raise();
  frame_->activateWindow();
}
