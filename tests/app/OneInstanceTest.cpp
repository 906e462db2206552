// Single instance: the running editor's side of the hand-over (is-me, tag 100, names, limits),
// a stale socket, and a real second start of the program handing its files over.

#include "app/OneInstance.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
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
      {__LINE__, 100, Utf16(QString(1500, u'n')), 1, true, QString(1023, u'n')},  // at most 1023
      {__LINE__, 7, Utf16(QStringLiteral("other")), 0, false, QString()},  // another tag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    spy.clear();
    EXPECT_EQ(Ask(socket, Request(COneInstance::kCopyDataMessage, c.tag, c.data)), c.answer);
    ASSERT_EQ(spy.size(), c.opens ? 1 : 0);
    if (c.opens) { EXPECT_EQ(spy[0][0].toString(), c.name); }
  }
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
    QFile stale(name_);  // left behind by an editor that died
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  }
  COneInstance later(name_);
  EXPECT_FALSE(later.FindRunningInstance(500));
  EXPECT_TRUE(later.Listen());
  EXPECT_TRUE(later.IsListening());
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
  QTemporaryDir workDir;
  const QString work = QFileInfo(workDir.path()).canonicalFilePath();

  struct Case {
    int line;
    QStringList arguments;
    QStringList received;
  } cases[] = {
      // Names relative to the second start's folder arrive absolute.
      {__LINE__, {QStringLiteral("one.txt"), QStringLiteral("/abs/two.txt")}, {work + "/one.txt", "/abs/two.txt"}},
      {__LINE__, {}, {QString()}},  // no file: the running editor only comes forward
      {__LINE__, {QStringLiteral("--"), QStringLiteral("-dash.txt")}, {work + "/-dash.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    spy.clear();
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
    EXPECT_EQ(second.exitCode(), 0);
    QStringList received;
    for (const QList<QVariant>& args : spy) received << args[0].toString();
    EXPECT_EQ(received, c.received);
  }
}

}  // namespace
