// Single instance: the running editor's side of the hand-over (is-me, tag 100, names, limits),
// a stale socket taken over, a live but busy editor waited for and never replaced, the
// hand-over queued until it is free, the display in the socket's name, and a real second
// start of the program handing its files over.

#include "app/OneInstance.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

QByteArray Request(quint32 message, quint32 tag, const QByteArray& data) {
  QByteArray bytes(12, '\0');
  qToLittleEndian(message, bytes.data());
  qToLittleEndian(tag, bytes.data() + 4);
  qToLittleEndian(static_cast<quint32>(data.size()), bytes.data() + 8);
  return bytes + data;
}

QByteArray Utf16(const QString& s) {
  QByteArray data(s.size() * 2, '\0');
  for (qsizetype i = 0; i < s.size(); ++i) qToLittleEndian(s[i].unicode(), data.data() + 2 * i);
  return data;
}

// Sends one request without blocking the event loop the server runs on; the answer or -1.
qint64 Ask(QLocalSocket& socket, const QByteArray& request) {
  socket.write(request);
  if (!QTest::qWaitFor([&] { return socket.bytesAvailable() >= 4 || socket.state() != QLocalSocket::ConnectedState; }, 3000))
    return -1;
  if (socket.bytesAvailable() < 4) return -1;
  const QByteArray answer = socket.read(4);
  return qFromLittleEndian<quint32>(answer.constData());
}

class OneInstanceTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    name_ = dir_.filePath(QStringLiteral("ScribewrenClass-test"));
  }
  bool Connect(QLocalSocket& socket) {
    socket.connectToServer(name_);
    return QTest::qWaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, 3000);
  }
  QTemporaryDir dir_;
  QString name_;
};

TEST_F(OneInstanceTest, AnswersTheQuestionAndTakesNames) {
  COneInstance server(name_);
  ASSERT_TRUE(server.Listen());
  QSignalSpy spy(&server, &COneInstance::fileNameReceived);
  QSignalSpy refused(&server, &COneInstance::fileNameRefused);
  QLocalSocket socket;
  ASSERT_TRUE(Connect(socket));
  EXPECT_EQ(Ask(socket, Request(COneInstance::kIsMeMessage, 0, {})), 1);

  struct Case {
    int line;
    quint32 tag;
    QByteArray data;
    qint64 answer;
    bool opens;
    QString name;
  } cases[] = {
      {__LINE__, 100, Utf16(QStringLiteral("/tmp/\u3042.txt")), 1, true, QStringLiteral("/tmp/\u3042.txt")},
      {__LINE__, 100, {}, 1, true, QString()},  // an empty block: nothing to open, still raised
      {__LINE__, 100, Utf16(QStringLiteral("ab")) + 'x', 1, true, QStringLiteral("ab")},  // odd byte
      {__LINE__, 100, Utf16(QString(1023, u'n')), 1, true, QString(1023, u'n')},
      // Longer is refused whole: cut short it would name another file.
      {__LINE__, 100, Utf16(QString(1024, u'n')), 0, false, QString()},
      {__LINE__, 7, Utf16(QStringLiteral("other")), 0, false, QString()},  // another tag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    spy.clear();
    refused.clear();
    EXPECT_EQ(Ask(socket, Request(COneInstance::kCopyDataMessage, c.tag, c.data)), c.answer);
    ASSERT_EQ(spy.size(), c.opens ? 1 : 0);
    if (c.opens) { EXPECT_EQ(spy[0][0].toString(), c.name); }
    EXPECT_EQ(refused.size(), c.tag == 100 && !c.opens ? 1 : 0);
  }
  // The refused name is passed on shortened to a readable length, both ends kept.
  refused.clear();
  const QString longName = QStringLiteral("/start") + QString(5000, u'x') + QStringLiteral("end.txt");
  EXPECT_EQ(Ask(socket, Request(COneInstance::kCopyDataMessage, 100, Utf16(longName))), 0);
  ASSERT_EQ(refused.size(), 1);
  const QString shown = refused[0][0].toString();
  EXPECT_LT(shown.size(), 300);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/start")) && shown.endsWith(QStringLiteral("end.txt")));
}

TEST(OneInstanceName, DisplayKey) {
  struct Case {
    int line;
    QString platform, x11, wayland, key;
  } cases[] = {
      {__LINE__, "xcb", ":0", "wayland-0", "x11-:0"},
      {__LINE__, "xcb", ":0.1", "", "x11-:0"},  // one display, whatever the screen
      {__LINE__, "xcb", "unix:152.0", "", "x11-:152"},
      {__LINE__, "xcb", "localhost:10.0", "", "x11-localhost:10"},  // a forwarded display is another
      {__LINE__, "wayland", ":0", "wayland-1", "wayland-wayland-1"},
      {__LINE__, "wayland-egl", "", "", "wayland-wayland-0"},
      {__LINE__, "wayland", "", "/run/a b/w", "wayland-_run_a_b_w"},
      {__LINE__, "offscreen", ":0", "wayland-0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(COneInstance::DisplayKey(c.platform, c.x11, c.wayland), c.key);
  }
  const QString longKey = COneInstance::DisplayKey("wayland", "", QString(300, u'w'));
  EXPECT_TRUE(longKey.startsWith(QStringLiteral("wayland-")));
  EXPECT_LE(longKey.size(), 48);
  EXPECT_NE(longKey, COneInstance::DisplayKey("wayland", "", QString(301, u'w')));
}

TEST_F(OneInstanceTest, OversizedRequestDropsTheConnection) {
  COneInstance server(name_);
  ASSERT_TRUE(server.Listen());
  QLocalSocket socket;
  ASSERT_TRUE(Connect(socket));
  QByteArray header(12, '\0');
  qToLittleEndian(COneInstance::kCopyDataMessage, header.data());
  qToLittleEndian(COneInstance::kCopyDataTag, header.data() + 4);
  qToLittleEndian(quint32{0xFFFFFFF0}, header.data() + 8);
  EXPECT_EQ(Ask(socket, header), -1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 3000));
  // The server still serves the next start.
  QLocalSocket next;
  ASSERT_TRUE(Connect(next));
  EXPECT_EQ(Ask(next, Request(COneInstance::kIsMeMessage, 0, {})), 1);
}

TEST_F(OneInstanceTest, StaleSocketIsTakenOver) {
  {
    QFile stale(name_);  // left behind by an editor that died, with its lock file
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    QFile lock(name_ + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  }
  COneInstance later(name_);
  EXPECT_EQ(later.ClaimOrHandOver({QStringLiteral("/a.txt")}, 2000), COneInstance::Claim::Primary);
  EXPECT_TRUE(later.IsListening());
  EXPECT_EQ(later.RunningPid(), static_cast<qint64>(::getpid()));
}

TEST_F(OneInstanceTest, ALiveEditorThatDoesNotListenIsWaitedForNotReplaced) {
  {
    QFile stale(name_);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  }
  // Another process's lock: a separate open file description holds it.
  const int fd = ::open(QFile::encodeName(name_ + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  COneInstance later(name_);
  QElapsedTimer waited;
  waited.start();
  EXPECT_EQ(later.ClaimOrHandOver({QStringLiteral("/a.txt")}, 600), COneInstance::Claim::Busy);
  EXPECT_GE(waited.elapsed(), 550);
  EXPECT_FALSE(later.RequestsQueued());
  EXPECT_FALSE(later.IsListening());
  EXPECT_TRUE(QFile::exists(name_));  // its socket is left alone
  ::close(fd);
  // Once the holder is gone, the name is free.
  EXPECT_EQ(later.ClaimOrHandOver({QStringLiteral("/a.txt")}, 600), COneInstance::Claim::Primary);
}

TEST_F(OneInstanceTest, WithoutALockFileTheStartRunsOnItsOwn) {
  // A link where the lock file goes is never followed; nothing can tell whether an editor lives.
  ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("elsewhere")), name_ + QStringLiteral(".lock")));
  COneInstance later(name_);
  QElapsedTimer waited;
  waited.start();
  EXPECT_EQ(later.ClaimOrHandOver({QStringLiteral("/a.txt")}, 5000), COneInstance::Claim::Unowned);
  EXPECT_LT(waited.elapsed(), 2000);  // no waiting for an editor that may not exist
  EXPECT_FALSE(later.IsListening());
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("elsewhere"))));
}

TEST_F(OneInstanceTest, ABusyEditorGetsTheHandOverQueued) {
  COneInstance running(name_);
  ASSERT_TRUE(running.Listen());
  QSignalSpy spy(&running, &COneInstance::fileNameReceived);
  {
    // The running editor cannot answer while this thread waits: it is busy.
    COneInstance later(name_);
    EXPECT_EQ(later.ClaimOrHandOver({QStringLiteral("/a.txt"), QStringLiteral("/b.txt")}, 500),
              COneInstance::Claim::Busy);
    EXPECT_TRUE(later.RequestsQueued());
    EXPECT_EQ(later.RunningPid(), static_cast<qint64>(::getpid()));
  }  // the later start has given up and gone
  EXPECT_TRUE(running.IsListening());
  // Free again, the editor finds the requests waiting and carries them out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return spy.size() == 2; }, 3000));
  EXPECT_EQ(spy[0][0].toString(), QStringLiteral("/a.txt"));
  EXPECT_EQ(spy[1][0].toString(), QStringLiteral("/b.txt"));
}

TEST_F(OneInstanceTest, SecondStartHandsItsFilesOverAndExits) {
  // The running editor's socket, where a second start of the real program looks for it.
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  COneInstance server;
  qunsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(server.ServerName().startsWith(runtime.path()));
  ASSERT_TRUE(server.Listen());
  QSignalSpy spy(&server, &COneInstance::fileNameReceived);
  QSignalSpy refused(&server, &COneInstance::fileNameRefused);
  QTemporaryDir workDir;
  const QString work = QFileInfo(workDir.path()).canonicalFilePath();
  const QString tooLong = QStringLiteral("/") + QString(1100, u'l');

  struct Case {
    int line;
    QStringList arguments;
    QStringList received;
    int refused;
    int exitCode;
  } cases[] = {
      // Names relative to the second start's folder arrive absolute.
      {__LINE__, {QStringLiteral("one.txt"), QStringLiteral("/abs/two.txt")}, {work + "/one.txt", "/abs/two.txt"}, 0, 0},
      {__LINE__, {}, {QString()}, 0, 0},  // no file: the running editor only comes forward
      {__LINE__, {QStringLiteral("--"), QStringLiteral("-dash.txt")}, {work + "/-dash.txt"}, 0, 0},
      // A name the editor cannot take: it says so there, and this start fails.
      {__LINE__, {QStringLiteral("/ok.txt"), tooLong}, {"/ok.txt"}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    spy.clear();
    refused.clear();
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(work);
    second.start(QStringLiteral(QM_BINARY_DIR "/app/quillmorph"), c.arguments);
    ASSERT_TRUE(second.waitForStarted(5000));
    // The event loop must run while the second start talks to us.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 15000))
        << second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), c.exitCode);
    QStringList received;
    for (const QList<QVariant>& args : spy) received << args[0].toString();
    EXPECT_EQ(received, c.received);
    EXPECT_EQ(refused.size(), c.refused);
    if (c.refused > 0) {
      const QString error = QString::fromLocal8Bit(second.readAllStandardError());
      EXPECT_TRUE(error.contains(QStringLiteral("longer than 1023"))) << error.toStdString();
    }
  }
}

}  // namespace
