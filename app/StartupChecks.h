#pragma once
// What the editor settles before its application object exists: the options that only print
// (--help, --version), and whether there is a display to open a window on. Qt's own failure to
// reach a display aborts the process with advice about reinstalling; these checks turn that
// into one line saying what is missing, and keep --help and --version working on a machine
// without a display (a server, a CI job, a package's post-install test).

#include <QByteArray>
#include <functional>

// An environment lookup: the value of a variable, empty when it is unset.
using EnvironmentLookup = std::function<QByteArray(const char* name)>;

enum class InfoOption { None, Help, Version };

// The first --help, -h or --version before "--"; later arguments are file names.
InfoOption FindInfoOption(int argc, const char* const* argv);

const char* EditorHelpText();
const char* EditorVersionLine();

inline constexpr char kNoDisplayMessage[] =
    "quillmorph: no display found; set DISPLAY or WAYLAND_DISPLAY, or use qmorph for the "
    "command-line work";

// True when Qt has a platform to try: a display variable, QT_QPA_PLATFORM, or a -platform or
// -display argument. Without any of them Qt's default platform cannot start.
bool HasDisplayToTry(int argc, const char* const* argv, const EnvironmentLookup& env);

// The platform to ask Qt for when only a Wayland display is named: Qt's default platform is
// X11, which fails without DISPLAY. Empty when Qt's own choice should stand.
QByteArray PlatformOverride(int argc, const char* const* argv, const EnvironmentLookup& env);

// Installs, for the lifetime of this object, a Qt message handler that holds back the platform
// plugin's messages while the application object is made. If that ends in Qt's fatal error
// because the display could not be reached, it prints one line instead and exits with status 1;
// any other fatal error is printed as Qt wrote it, also with status 1 rather than an abort.
// Messages held back are passed on when the object is destroyed.
class PlatformStartGuard {
 public:
  PlatformStartGuard();
  ~PlatformStartGuard();
  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};
