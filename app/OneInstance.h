#pragma once
// Single instance. The running editor listens on a local socket named from "ScribewrenClass" and
// the user id, in the user's runtime folder (mode 0700, so no other user reaches it). A later
// start connects, asks the is-me question, hands over each file name (tag 100, UTF-16) and exits
// when the running editor accepts; a socket nobody answers on is stale and is taken over.
//
// Wire format, both directions little-endian: a request is {message, tag, byte count} as three
// 32-bit numbers followed by that many bytes; the answer is one 32-bit number.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <map>

class QLocalServer;
class QLocalSocket;

class COneInstance : public QObject {
  Q_OBJECT
public:
  static constexpr quint32 kIsMeMessage = 1;
  static constexpr quint32 kCopyDataMessage = 2;
  static constexpr quint32 kCopyDataTag = 100;
  static constexpr int kMaxNameUnits = 1023;  // longer names are not handed over

  // `serverName` is a full socket path; empty means the per-user default.
  explicit COneInstance(QString serverName = QString(), QObject* parent = nullptr);
  ~COneInstance() override;

  static QString DefaultServerName();
  const QString& ServerName() const { return serverName_; }

  // --- the later start ---
  // Connects and asks the is-me question; true when a running editor answered yes.
  bool FindRunningInstance(int timeoutMs = 2000);
  // Hands one name over the connection made by FindRunningInstance; true when it was accepted.
  bool SendFileName(const QString& name, int timeoutMs = 5000);

  // --- the running editor ---
  // Starts listening, first removing a stale socket of the same name.
  bool Listen();
  bool IsListening() const;

signals:
  // A later start handed a name over (empty when it named no file). The receiver opens the
  // file and brings its window to the front.
  void fileNameReceived(const QString& name);

private:
  bool Request(quint32 message, quint32 tag, const QByteArray& data, int timeoutMs,
               quint32* answer);
  void OnNewConnection();
  void OnReadyRead(QLocalSocket* socket);

  QString serverName_;
  QLocalSocket* client_ = nullptr;
  QLocalServer* server_ = nullptr;
  std::map<QLocalSocket*, QByteArray> pending_;
};
