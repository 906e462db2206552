// Start-up before the application object: the options that only print, the display check, and
// the real program started without a display (or with one that cannot be reached).

#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <vector>

#include "app/StartupChecks.h"

namespace {

struct Args {
  explicit Args(std::vector<const char*> rest) : argv{"quillmorph"} {
    argv.insert(argv.end(), rest.begin(), rest.end());
  }
  int argc() const { return static_cast<int>(argv.size()); }
  std::vector<const char*> argv;
};

EnvironmentLookup Env(QMap<QByteArray, QByteArray> vars) {
  return [vars](const char* name) { return vars.value(name); };
}

TEST(StartupChecks, InfoOptions) {
  struct Case {
    int line;
    std::vector<const char*> args;
    InfoOption expected;
  } cases[] = {
      {__LINE__, {}, InfoOption::None},
      {__LINE__, {"a.txt"}, InfoOption::None},
      {__LINE__, {"--help"}, InfoOption::Help},
      {__LINE__, {"-h"}, InfoOption::Help},
      {__LINE__, {"--version"}, InfoOption::Version},
      {__LINE__, {"a.txt", "--version"}, InfoOption::Version},
      {__LINE__, {"--version", "--help"}, InfoOption::Version},
      // After "--" they are file names.
      {__LINE__, {"--", "--help"}, InfoOption::None},
      {__LINE__, {"a.txt", "--", "-h", "--version"}, InfoOption::None},
      // Only the exact words.
      {__LINE__, {"--helpful", "-hv", "--versions"}, InfoOption::None},
  };
  for (const Case& c : cases) {
    Args a(c.args);
    EXPECT_EQ(FindInfoOption(a.argc(), a.argv.data()), c.expected) << "line " << c.line;
  }
}

TEST(StartupChecks, DisplayAndPlatform) {
  struct Case {
    int line;
    QMap<QByteArray, QByteArray> env;
    std::vector<const char*> args;
    bool hasDisplay;
    QByteArray platform;
  } cases[] = {
      {__LINE__, {}, {}, false, ""},
      {__LINE__, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {"a.txt"}, false, ""},
      {__LINE__, {{"DISPLAY", ":0"}}, {}, true, ""},
      // Only Wayland named: Qt's default platform would look for X11.
      {__LINE__, {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, true, "wayland"},
      {__LINE__, {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, {}, true, ""},
      // A platform chosen by the user is left to Qt, display or not.
      {__LINE__, {{"QT_QPA_PLATFORM", "offscreen"}}, {}, true, ""},
      {__LINE__, {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}}, {}, true, ""},
      {__LINE__, {}, {"-platform", "offscreen"}, true, ""},
      {__LINE__, {{"WAYLAND_DISPLAY", "w"}}, {"-platform", "xcb"}, true, ""},
      {__LINE__, {}, {"--platform=vnc"}, true, ""},
      {__LINE__, {{"WAYLAND_DISPLAY", "w"}}, {"-display", ":1"}, true, ""},
      {__LINE__, {}, {"--display=:1"}, true, ""},
      {__LINE__, {}, {"-platformx", "-displays", "platform"}, false, ""},
      // A file named after "--" is not an option.
      {__LINE__, {}, {"--", "-platform"}, false, ""},
  };
  for (const Case& c : cases) {
    Args a(c.args);
    EXPECT_EQ(HasDisplayToTry(a.argc(), a.argv.data(), Env(c.env)), c.hasDisplay)
        << "line " << c.line;
    EXPECT_EQ(PlatformOverride(a.argc(), a.argv.data(), Env(c.env)), c.platform)
        << "line " << c.line;
  }
}

// The real program, started with the display variables as given and all others of the test's
// environment kept.
struct EditorRun {
  int status;
  QString out, err;
};

EditorRun RunEditor(const QStringList& args, const QMap<QString, QString>& display) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  for (auto it = display.begin(); it != display.end(); ++it) env.insert(it.key(), it.value());
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(QM_BINARY_DIR "/app/quillmorph"), args);
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    return {-1, {}, QStringLiteral("did not finish")};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromLocal8Bit(p.readAllStandardOutput()),
          QString::fromLocal8Bit(p.readAllStandardError())};
}

TEST(StartupChecks, HelpAndVersionNeedNoDisplay) {
  const EditorRun help = RunEditor({QStringLiteral("--help")}, {});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: quillmorph [OPTION]... [FILE]...\n")))
      << help.out.toStdString();
  EXPECT_EQ(help.err, QString());

  const EditorRun version = RunEditor({QStringLiteral("a.txt"), QStringLiteral("--version")}, {});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, QStringLiteral("quillmorph (Quillmorph) " QM_PROJECT_VERSION "\n"));
  EXPECT_EQ(version.err, QString());
}

TEST(StartupChecks, NoDisplayIsOneLineAndStatusOne) {
  const QString noDisplay = QString::fromLatin1(kNoDisplayMessage) + u'\n';
  struct Case {
    int line;
    QStringList args;
    QMap<QString, QString> env;
    QString err;
  } cases[] = {
      {__LINE__, {}, {}, noDisplay},
      {__LINE__, {QStringLiteral("a.txt")}, {{QStringLiteral("DISPLAY"), QString()}}, noDisplay},
      // A display that is named but not there.
      {__LINE__,
       {},
       {{QStringLiteral("DISPLAY"), QStringLiteral(":59731")}},
       QStringLiteral("quillmorph: cannot connect to the display :59731; check DISPLAY or "
                      "WAYLAND_DISPLAY, or use qmorph for the command-line work\n")},
      // X11 asked for by name, with no display to use.
      {__LINE__, {}, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}}, noDisplay},
  };
  for (const Case& c : cases) {
    const EditorRun r = RunEditor(c.args, c.env);
    EXPECT_EQ(r.status, 1) << "line " << c.line;
    EXPECT_EQ(r.out, QString()) << "line " << c.line;
    EXPECT_EQ(r.err, c.err) << "line " << c.line;
  }
}

}  // namespace
