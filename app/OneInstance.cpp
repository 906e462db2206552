#include "app/OneInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>
#include <vector>

namespace {

constexpr int kHeaderBytes = 12;
// A request larger than this is not a file name; the connection is dropped.
constexpr quint32 kMaxRequestBytes = 64 * 1024;
// Names longer than this are sent cut to it: still too long to be taken, but the running
// editor can say which file was meant.
constexpr qsizetype kMaxSentUnits = (kMaxRequestBytes - kHeaderBytes) / 2;
// A display name longer than this is replaced by its hash, so the socket path stays short.
constexpr qsizetype kMaxDisplayKey = 48;

QByteArray Request(quint32 message, quint32 tag, const QByteArray& data) {
  QByteArray bytes(kHeaderBytes, '\0');
  qToLittleEndian(message, bytes.data());
  qToLittleEndian(tag, bytes.data() + 4);
  qToLittleEndian(static_cast<quint32>(data.size()), bytes.data() + 8);
  return bytes + data;
}

QByteArray Utf16Le(const QString& name) {
  const qsizetype units = std::min(name.size(), kMaxSentUnits);
  QByteArray data(units * 2, '\0');
  for (qsizetype i = 0; i < units; ++i) qToLittleEndian(name[i].unicode(), data.data() + 2 * i);
  return data;
}

// The peer of a connection must be this user: the runtime folder keeps others out, but a
// fallback folder in /tmp would not.
bool PeerIsThisUser(qintptr descriptor) {
  struct ucred cred {};
  socklen_t length = sizeof cred;
  if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
  return cred.uid == ::getuid();
}

QString Readable(const QString& name) {
  constexpr qsizetype kEnds = 120;
  if (name.size() <= 2 * kEnds) return name;
  return name.left(kEnds) + QChar(0x2026) + name.right(kEnds);
}

}  // namespace

COneInstance::COneInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(serverName.isEmpty() ? DefaultServerName() : serverName) {}

COneInstance::~COneInstance() {
  if (client_) client_->abort();
  if (server_) server_->close();  // removes the socket before the lock is let go
  if (lockFd_ >= 0) ::close(lockFd_);
}

QString COneInstance::DisplayKey(const QString& platform, const QString& x11Display,
                                 const QString& waylandDisplay) {
  QString key;
  if (platform.startsWith(QStringLiteral("wayland"))) {
    key = QStringLiteral("wayland-") + (waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : waylandDisplay);
  } else if (platform == QStringLiteral("xcb")) {
    // host:display.screen names one display whatever the screen; "unix" is the local host.
    QString display = x11Display;
    const qsizetype colon = display.lastIndexOf(u':');
    if (colon >= 0) {
      const qsizetype dot = display.indexOf(u'.', colon);
      if (dot >= 0) display.truncate(dot);
      if (display.left(colon) == QStringLiteral("unix")) display.remove(0, colon);
    }
    key = QStringLiteral("x11-") + display;
  } else {
    return QString();  // offscreen and the like show no window anyone could look for
  }
  for (QChar& c : key) {
    const char16_t u = c.unicode();
    const bool safe = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                      u == u'-' || u == u'.' || u == u':' || u == u'_';
    if (!safe) c = u'_';
  }
  if (key.size() > kMaxDisplayKey) {
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    key = key.left(key.indexOf(u'-') + 1) + QString::fromLatin1(hash);
  }
  return key;
}

QString COneInstance::DefaultServerName() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  const QString platform = QGuiApplication::instance() ? QGuiApplication::platformName() : QString();
  const QString display = DisplayKey(platform, qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"));
  QString name = QStringLiteral("ScribewrenClass-%1").arg(::getuid());
  if (!display.isEmpty()) name += u'-' + display;
  return QDir(dir).filePath(name);
}

bool COneInstance::TryLock() {
  if (lockFd_ >= 0) return true;
  const QByteArray path = QFile::encodeName(LockFileName());
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    lockUnusable_ = true;
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  // The process id, for the message of a later start that finds this editor busy.
  const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0);
  }
  lockFd_ = fd;
  return true;
}

qint64 COneInstance::RunningPid() const {
  QFile file(LockFileName());
  if (!file.open(QIODevice::ReadOnly)) return 0;
  return file.read(32).trimmed().toLongLong();
}

bool COneInstance::Connect(int timeoutMs) {
  if (!client_) client_ = new QLocalSocket(this);
  client_->abort();
  client_->connectToServer(serverName_);
  return client_->waitForConnected(std::max(timeoutMs, 1));
}

COneInstance::Claim COneInstance::ClaimOrHandOver(const QStringList& names, int timeoutMs) {
  refused_.clear();
  queued_ = false;
  const QDeadlineTimer deadline(std::max(timeoutMs, 0));
  for (;;) {
    if (Connect(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)))) {
      // Every request goes at once: a busy editor finds them waiting in its socket.
      QByteArray requests = Request(kIsMeMessage, 0, {});
      for (const QString& name : names) requests += Request(kCopyDataMessage, kCopyDataTag, Utf16Le(name));
      client_->write(requests);
      const auto remaining = [&deadline] { return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)); };
      while (client_->bytesToWrite() > 0 && client_->waitForBytesWritten(remaining())) {
      }
      queued_ = client_->bytesToWrite() == 0 && client_->state() == QLocalSocket::ConnectedState;

      const qint64 expected = 4 * (names.size() + 1);
      while (client_->bytesAvailable() < expected && client_->state() == QLocalSocket::ConnectedState &&
             !deadline.hasExpired()) {
        client_->waitForReadyRead(remaining());
      }
      if (client_->bytesAvailable() >= expected) {
        const QByteArray answers = client_->read(expected);
        if (qFromLittleEndian<quint32>(answers.constData()) == 0)
          return TryLock() && Listen() ? Claim::Primary : Claim::Unowned;
        for (qsizetype i = 0; i < names.size(); ++i)
          if (qFromLittleEndian<quint32>(answers.constData() + 4 * (i + 1)) == 0) refused_ << names[i];
        return refused_.isEmpty() ? Claim::HandedOver : Claim::Refused;
      }
      // Gone without answering: if it died, its lock is free and this start takes over.
      if (TryLock()) {
        queued_ = false;
        return Listen() ? Claim::Primary : Claim::Unowned;
      }
      if (deadline.hasExpired()) return Claim::Busy;
      // It closed the connection but lives (shutting down, or it refused this peer): ask again
      // in a moment.
      QThread::msleep(100);
      continue;
    }
    // Nobody listens: the socket is stale unless a live process holds the lock (an editor
    // starting up, or too busy to accept).
    if (TryLock()) return Listen() ? Claim::Primary : Claim::Unowned;
    // Without a lock file nothing tells a live editor from a dead one; starting on is better
    // than refusing to start.
    if (lockUnusable_) return Claim::Unowned;
    if (deadline.hasExpired()) return Claim::Busy;
    QThread::msleep(100);
  }
}

bool COneInstance::Listen() {
  if (!server_) {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &COneInstance::OnNewConnection);
  }
  if (server_->isListening()) return true;
  if (!TryLock()) return false;  // a live editor owns the name
  QLocalServer::removeServer(serverName_);
  return server_->listen(serverName_);
}

bool COneInstance::IsListening() const { return server_ && server_->isListening(); }

void COneInstance::OnNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (!PeerIsThisUser(socket->socketDescriptor())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    pending_[socket];
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      pending_.erase(socket);
      socket->deleteLater();
    });
    if (socket->bytesAvailable() > 0) OnReadyRead(socket);
  }
}

void COneInstance::Reply(QLocalSocket* socket, quint32 answer) {
  QByteArray bytes(4, '\0');
  qToLittleEndian(answer, bytes.data());
  socket->write(bytes);
  socket->flush();
}

void COneInstance::OnReadyRead(QLocalSocket* socket) {
  auto it = pending_.find(socket);
  if (it == pending_.end()) return;
  QByteArray& buffer = it->second;
  buffer += socket->readAll();

  // Every complete request is taken out before any is answered: an answer written to a start
  // that has already gone (it gave up waiting; its requests stay queued) closes the connection
  // at once, and with it this buffer.
  struct Request {
    quint32 message;
    quint32 tag;
    QByteArray data;
  };
  std::vector<Request> requests;
  while (buffer.size() >= kHeaderBytes) {
    const auto size = qFromLittleEndian<quint32>(buffer.constData() + 8);
    if (size > kMaxRequestBytes) {
      pending_.erase(it);
      socket->abort();
      return;
    }
    if (buffer.size() < kHeaderBytes + static_cast<qsizetype>(size)) break;
    requests.push_back({qFromLittleEndian<quint32>(buffer.constData()), qFromLittleEndian<quint32>(buffer.constData() + 4),
                        buffer.mid(kHeaderBytes, size)});
    buffer.remove(0, kHeaderBytes + static_cast<qsizetype>(size));
  }

  // Receivers may run event loops (a message box) in which the socket goes.
  const QPointer<QLocalSocket> alive(socket);
  for (const Request& request : requests) {
    if (request.message == kIsMeMessage) {
      if (alive) Reply(socket, 1);
      continue;
    }
    if (request.message != kCopyDataMessage || request.tag != kCopyDataTag) {
      if (alive) Reply(socket, 0);
      continue;
    }
    // An odd last byte is no code unit and is left out.
    const qsizetype units = request.data.size() / 2;
    QString name(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i)
      name[i] = QChar(qFromLittleEndian<char16_t>(request.data.constData() + 2 * i));
    // A name cut short would name another file, so a long one is refused as a whole.
    const bool tooLong = units > kMaxNameUnits;
    if (alive) Reply(socket, tooLong ? 0 : 1);
    if (tooLong)
      emit fileNameRefused(Readable(name));
    else
      emit fileNameReceived(name);
  }
}
