// quillmorph: the desktop editor.

#include <cstdio>
#include <memory>

#include "app/ProfileSettingsStore.h"
#include "app/ScribewrenApp.h"
#include "app/StartupChecks.h"
#include "settings/SettingsLocation.h"

int main(int argc, char** argv) {
  // These answer before any window-system work, so they work on a machine without a display.
  switch (FindInfoOption(argc, argv)) {
    case InfoOption::Help:
      std::fputs(EditorHelpText(), stdout);
      return 0;
    case InfoOption::Version:
      std::fputs(EditorVersionLine(), stdout);
      return 0;
    case InfoOption::None:
      break;
  }
  // A lookup over the real environment; the checks take it as a parameter instead of reading the
  // environment themselves.
  const EnvironmentLookup env = [](const char* name) { return qgetenv(name); };
  // With no display hint at all, the program exits with status 1 before Qt is touched.
  if (!HasDisplayToTry(argc, argv, env)) {
    std::fprintf(stderr, "%s\n", kNoDisplayMessage);
    return 1;
  }
  // Set before the QApplication is made, because Qt chooses its platform while that object is
  // constructed.
  if (const QByteArray platform = PlatformOverride(argc, argv, env); !platform.isEmpty())
    qputenv("QT_QPA_PLATFORM", platform);

  // The guard lives only across the construction of the application: a fatal platform error there
  // exits with status 1, and reset replays the held messages.
  auto guard = std::make_unique<PlatformStartGuard>();
  CScribewrenApp app(argc, argv);
  guard.reset();

  StartOptions options;
  options.files = CScribewrenApp::ParseCommandLine(app.arguments());
  // HandedOver exits with 0; Failed exits with 1, its message already written to standard error;
  // Run enters the event loop.
  switch (app.Start(options, std::make_unique<CProfileSettingsStore>(SettingsFilePath()))) {
    case CScribewrenApp::StartResult::HandedOver:
      return 0;
    case CScribewrenApp::StartResult::Failed:
      return 1;
    case CScribewrenApp::StartResult::Run:
      break;
  }
  return app.exec();
}
