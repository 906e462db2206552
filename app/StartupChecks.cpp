/*
 * Settles, from argv and the environment, what the editor does before its QApplication exists, and
 * guards the construction of that object. FindInfoOption and the help and version texts let main
 * answer without a display. HasDisplayToTry and PlatformOverride decide whether to try Qt at all
 * and which platform to ask it for. PlatformStartGuard installs a handler that stores Qt's
 * messages in a file-level vector. A fatal message turns the stored ones into one line of advice
 * and ends the process; destroying the guard replays them through Qt's logging. The file-level
 * pointers hold the state of one guard.
 */
#include "app/StartupChecks.h"

#include <QRegularExpression>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The scan starts at 1 to skip the program name, and the first match wins: "-h --version" prints
// help. "--" stops the scan, so in "x -- --help" the "--help" is a file name.
InfoOption FindInfoOption(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) break;
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) return InfoOption::Help;
    if (std::strcmp(arg, "--version") == 0) return InfoOption::Version;
  }
  return InfoOption::None;
}

const char* EditorHelpText() {
  return "Usage: quillmorph [OPTION]... [FILE]...\n"
         "Open each FILE in Quillmorph, the text editor that rewrites text with replace lists\n"
         "and regular expressions. When Quillmorph already runs on this display, the files\n"
         "open there instead. Without FILE, a new document is made.\n"
         "\n"
         "  -h, --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "      --         end the options; every later argument is a FILE\n"
         "\n"
         "Qt's own options, such as -platform NAME and -style NAME, are accepted too.\n"
         "\n"
         "The editor needs a graphical display (DISPLAY or WAYLAND_DISPLAY). 'qmorph' runs\n"
         "the same encodings, regular expressions and replace lists on the command line.\n"
         "Settings are kept in quillmorph.ini beside the program when that folder holds one,\n"
         "or when it can be written and the program is a copy unpacked there rather than\n"
         "installed; else in $XDG_CONFIG_HOME/quillmorph (~/.config/quillmorph).\n"
         "\n"
         "Exit status: 0 when the editor ran or handed its files to a running one, 1 when it\n"
         "could not start.\n";
}

const char* EditorVersionLine() {
  return "quillmorph (Quillmorph) " QM_VERSION "\n";
}

namespace {

// Qt's own option NAME given as -NAME or --NAME, with its value after a space or "=".
bool HasQtOption(int argc, const char* const* argv, const char* name) {
  // One or two dashes are both accepted: "-platform", "--platform=xcb" and "-platform xcb" match,
  // but "-platforms" does not, because the character after the name must end the argument or be
  // "=".
  const size_t length = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) break;
    // Arguments not starting with '-' are skipped, including the value given after a space.
    if (arg[0] != '-') continue;
    // A lone "-" leaves an empty name here, which matches no option.
    arg += arg[1] == '-' ? 2 : 1;
    if (std::strncmp(arg, name, length) == 0 && (arg[length] == '\0' || arg[length] == '='))
      return true;
  }
  return false;
}

// -platform chooses the platform; -display names the X11 display.
bool HasPlatformArgument(int argc, const char* const* argv) {
  return HasQtOption(argc, argv, "platform") || HasQtOption(argc, argv, "display");
}

}  // namespace

// Any non-empty variable or platform argument is enough. Whether the display can actually be
// reached is learned only when Qt tries it, under the guard.
bool HasDisplayToTry(int argc, const char* const* argv, const EnvironmentLookup& env) {
  return !env("DISPLAY").isEmpty() || !env("WAYLAND_DISPLAY").isEmpty() ||
         !env("QT_QPA_PLATFORM").isEmpty() || HasPlatformArgument(argc, argv);
}

// Example: with DISPLAY unset and WAYLAND_DISPLAY set, the result is "wayland". It is empty when
// DISPLAY is set, or when the user already chose through QT_QPA_PLATFORM, -platform or -display.
QByteArray PlatformOverride(int argc, const char* const* argv, const EnvironmentLookup& env) {
  if (!env("QT_QPA_PLATFORM").isEmpty() || HasPlatformArgument(argc, argv)) return {};
  if (env("DISPLAY").isEmpty() && !env("WAYLAND_DISPLAY").isEmpty()) return "wayland";
  return {};
}

// ---- the message guard ----

namespace {

struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};

// The handler the guard replaced, restored by its destructor. heldMessages is non-null from the
// guard's construction until its destructor runs.
QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage>* heldMessages = nullptr;

// Texts the X11 and Wayland platform plugins write when the display named cannot be reached.
bool IsUnreachableDisplay(const QString& text) {
  return text.contains(QLatin1String("could not connect to display")) ||
         text.contains(QLatin1String("Failed to create wl_display"));
}

// The platform whose plugin Qt could not find, from its message; empty for other failures.
QString MissingPlugin() {
  // Static, so the pattern is compiled once; group 1 captures the quoted plugin name from Qt's
  // message.
  static const QRegularExpression missing(
      QStringLiteral("Could not find the Qt platform plugin \"([^\"]+)\""));
  // The first held message that names a missing plugin decides the result.
  for (const HeldMessage& m : *heldMessages)
    if (const QRegularExpressionMatch match = missing.match(m.text); match.hasMatch())
      return match.captured(1);
  return {};
}

// Chooses one of four outputs: an unreachable display with no display variable gives the
// no-display line; an unreachable display with a variable names that display; a missing plugin
// names the plugin; otherwise every held message is printed with its category, then Qt's fatal
// text.
[[noreturn]] void FailStart(const QString& fatalText) {
  bool unreachable = false;
  for (const HeldMessage& m : *heldMessages)
    unreachable = unreachable || IsUnreachableDisplay(m.text);
  const QByteArray display =
      qgetenv("DISPLAY").isEmpty() ? qgetenv("WAYLAND_DISPLAY") : qgetenv("DISPLAY");
  if (unreachable && display.isEmpty()) {
    // A platform forced by QT_QPA_PLATFORM or -platform that still wants a display.
    std::fprintf(stderr, "%s\n", kNoDisplayMessage);
  } else if (unreachable) {
    std::fprintf(stderr,
                 "quillmorph: cannot connect to the display %s; check DISPLAY or "
                 "WAYLAND_DISPLAY, or use qmorph for the command-line work\n",
                 display.constData());
  } else if (const QString plugin = MissingPlugin(); !plugin.isEmpty()) {
    std::fprintf(stderr,
                 "quillmorph: Qt's platform plugin \"%s\" is not installed%s; install it, or use "
                 "qmorph for the command-line work\n",
                 plugin.toLocal8Bit().constData(),
                 plugin == QLatin1String("wayland") ? " (package qt6-wayland)" : "");
  } else {
    for (const HeldMessage& m : *heldMessages)
      std::fprintf(stderr, "%s%s%s\n", m.category.constData(), m.category.isEmpty() ? "" : ": ",
                   m.text.toLocal8Bit().constData());
    std::fprintf(stderr, "quillmorph: %s\n", fatalText.toLocal8Bit().constData());
  }
  std::fflush(stderr);
  // Nothing of the program has started yet: no file is open, no setting was read.
  std::_Exit(1);
}

void HoldingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // A fatal message never returns from here, so it is neither held nor replayed.
  if (type == QtFatalMsg) FailStart(text);
  // Qt's own output leaves out the name of the default category; so does ours.
  const bool named = context.category != nullptr && std::strcmp(context.category, "default") != 0;
  heldMessages->push_back({type, QByteArray(named ? context.category : ""), text});
}

}  // namespace

PlatformStartGuard::PlatformStartGuard() {
  heldMessages = new std::vector<HeldMessage>;
  // The vector is created before the handler is installed, because the handler pushes into it
  // without checking.
  previousHandler = qInstallMessageHandler(HoldingHandler);
}

PlatformStartGuard::~PlatformStartGuard() {
  // The previous handler is restored, and the pointer cleared, before the replay, so the replayed
  // messages reach the previous handler instead of coming back into the vector.
  qInstallMessageHandler(previousHandler);
  std::vector<HeldMessage>* held = heldMessages;
  heldMessages = nullptr;
  for (const HeldMessage& m : *held) {
    // An empty stored category becomes a null category name for the logger.
    const QMessageLogger logger(nullptr, 0, nullptr,
                                m.category.isEmpty() ? nullptr : m.category.constData());
    switch (m.type) {
      case QtDebugMsg:
        // The text is passed as the "%s" argument, so a '%' inside it is not read as a format
        // directive.
        logger.debug("%s", qPrintable(m.text));
        break;
      case QtInfoMsg:
        logger.info("%s", qPrintable(m.text));
        break;
      case QtWarningMsg:
        logger.warning("%s", qPrintable(m.text));
        break;
      case QtCriticalMsg:
        logger.critical("%s", qPrintable(m.text));
        break;
      // Never reached in practice: the handler exits on fatal messages and never stores them.
      case QtFatalMsg:
        break;
    }
  }
  delete held;
}
