// quillmorph: the desktop editor.

#include "app/ProfileSettingsStore.h"
#include "app/ScribewrenApp.h"
#include "settings/SettingsLocation.h"

int main(int argc, char** argv) {
  CScribewrenApp app(argc, argv);
  StartOptions options;
  options.files = CScribewrenApp::ParseCommandLine(app.arguments());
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
