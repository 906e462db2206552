#include "app/OneInstance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

namespace {

constexpr int kHeaderBytes = 12;
// A request larger than this is not a file name; the connection is dropped.
constexpr quint32 kMaxRequestBytes = 64 * 1024;

QByteArray Header(quint32 message, quint32 tag, quint32 size) {
  QByteArray bytes(kHeaderBytes, '\0');
  qToLittleEndian(message, bytes.data());
  qToLittleEndian(tag, bytes.data() + 4);
  qToLittleEndian(size, bytes.data() + 8);
  return bytes;
}

QByteArray Answer(quint32 value) {
  QByteArray bytes(4, '\0');
  qToLittleEndian(value, bytes.data());
  return bytes;
}

}  // namespace

COneInstance::COneInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(serverName.isEmpty() ? DefaultServerName() : serverName) {}

COneInstance::~COneInstance() {
  if (client_) client_->abort();
}

QString COneInstance::DefaultServerName() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return QDir(dir).filePath(QStringLiteral("ScribewrenClass-%1").arg(getuid()));
}

bool COneInstance::FindRunningInstance(int timeoutMs) {
  if (!client_) client_ = new QLocalSocket(this);
  client_->abort();
  client_->connectToServer(serverName_);
  if (!client_->waitForConnected(timeoutMs)) return false;
  quint32 answer = 0;
  return Request(kIsMeMessage, 0, {}, timeoutMs, &answer) && answer != 0;
}

bool COneInstance::SendFileName(const QString& name, int timeoutMs) {
  if (!client_ || client_->state() != QLocalSocket::ConnectedState) return false;
  if (name.size() > kMaxNameUnits) return false;
  QByteArray data;
  data.resize(name.size() * 2);
  for (qsizetype i = 0; i < name.size(); ++i)
    qToLittleEndian(name[i].unicode(), data.data() + 2 * i);
  quint32 answer = 0;
  return Request(kCopyDataMessage, kCopyDataTag, data, timeoutMs, &answer) && answer != 0;
}

bool COneInstance::Request(quint32 message, quint32 tag, const QByteArray& data, int timeoutMs,
                           quint32* answer) {
  client_->write(Header(message, tag, static_cast<quint32>(data.size())) + data);
  if (!client_->waitForBytesWritten(timeoutMs)) return false;
  while (client_->bytesAvailable() < 4) {
    if (!client_->waitForReadyRead(timeoutMs)) return false;
  }
  const QByteArray bytes = client_->read(4);
  *answer = qFromLittleEndian<quint32>(bytes.constData());
  return true;
}

bool COneInstance::Listen() {
  if (!server_) {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &COneInstance::OnNewConnection);
  }
  if (server_->isListening()) return true;
  // Whoever held the name did not answer (or this start would have handed over): stale.
  QLocalServer::removeServer(serverName_);
  return server_->listen(serverName_);
}

bool COneInstance::IsListening() const { return server_ && server_->isListening(); }

void COneInstance::OnNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    pending_[socket];
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      pending_.erase(socket);
      socket->deleteLater();
    });
    if (socket->bytesAvailable() > 0) OnReadyRead(socket);
  }
}

void COneInstance::OnReadyRead(QLocalSocket* socket) {
  auto it = pending_.find(socket);
  if (it == pending_.end()) return;
  QByteArray& buffer = it->second;
  buffer += socket->readAll();
  while (buffer.size() >= kHeaderBytes) {
    const auto message = qFromLittleEndian<quint32>(buffer.constData());
    const auto tag = qFromLittleEndian<quint32>(buffer.constData() + 4);
    const auto size = qFromLittleEndian<quint32>(buffer.constData() + 8);
    if (size > kMaxRequestBytes) {
      pending_.erase(it);
      socket->abort();
      return;
    }
    if (buffer.size() < kHeaderBytes + static_cast<qsizetype>(size)) return;
    const QByteArray data = buffer.mid(kHeaderBytes, size);
    buffer.remove(0, kHeaderBytes + static_cast<qsizetype>(size));

    quint32 answer = 0;
    if (message == kIsMeMessage) {
      answer = 1;
    } else if (message == kCopyDataMessage && tag == kCopyDataTag) {
      // At most 1023 code units are taken; an empty block opens nothing but still raises the
      // window.
      const qsizetype units = std::min<qsizetype>(data.size() / 2, kMaxNameUnits);
      QString name(units, Qt::Uninitialized);
      for (qsizetype i = 0; i < units; ++i)
        name[i] = QChar(qFromLittleEndian<char16_t>(data.constData() + 2 * i));
      answer = 1;
      socket->write(Answer(answer));
      socket->flush();
      emit fileNameReceived(name);
      // The receiver may have run a nested event loop; the socket may be gone by now.
      it = pending_.find(socket);
      if (it == pending_.end()) return;
      continue;
    }
    socket->write(Answer(answer));
    socket->flush();
  }
}
