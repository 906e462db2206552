#pragma once
// Single instance, one per user and display. The running editor listens on a local socket
// named from "ScribewrenClass", the user id and the display, in the user's runtime folder
// (mode 0700, so no other user reaches it), and holds an flock on a lock file beside it for as
// long as it lives. A later start connects, asks the is-me question and hands over each file
// name (tag 100, UTF-16), all in one go, so that a running editor that is busy (loading a large
// file, stopped) finds the requests queued and carries them out when it is free.
//
// The socket is taken over only when no live process holds the lock: a busy editor is waited
// for, never replaced, so two editors never run on one display (each would write the settings
// file at exit, and the last would win).
//
// Wire format, both directions little-endian: a request is {message, tag, byte count} as three
// 32-bit numbers followed by that many bytes; the answer is one 32-bit number per request, in
// order.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <map>

class QLocalServer;
class QLocalSocket;

class COneInstance : public QObject {
  Q_OBJECT
public:
  static constexpr quint32 kIsMeMessage = 1;
  static constexpr quint32 kCopyDataMessage = 2;
  static constexpr quint32 kCopyDataTag = 100;
  static constexpr int kMaxNameUnits = 1023;  // longer names are refused, never cut short

  // `serverName` is a full socket path; empty means the default for this user and display.
  explicit COneInstance(QString serverName = QString(), QObject* parent = nullptr);
  ~COneInstance() override;

  // The socket path for this user on the display the application shows on.
  static QString DefaultServerName();
  // The display part of the name: the Wayland display on Wayland, the X display (without its
  // screen number) on X11, and nothing on platforms without a display. Only characters safe in a
  // file name are kept; a long one is replaced by its hash.
  static QString DisplayKey(const QString& platform, const QString& x11Display, const QString& waylandDisplay);

  const QString& ServerName() const { return serverName_; }
  QString LockFileName() const { return serverName_ + QStringLiteral(".lock"); }

  // --- a later start ---
  enum class Claim {
    Primary,     // no running editor: this process holds the lock and listens
    HandedOver,  // the running editor took every name
    Refused,     // the running editor answered but refused a name (see RefusedNames)
    Busy,        // a running editor holds the lock but did not answer in time
    Unowned,     // this start cannot be the running editor (the name is held by something
                 // that is no editor of ours, or no lock can be made): it runs on its own
  };
  // Hands `names` (an empty name only brings the editor forward) to the running editor, or
  // becomes the running editor when there is none. Waits up to `timeoutMs` for a busy one.
  Claim ClaimOrHandOver(const QStringList& names, int timeoutMs);
  const QStringList& RefusedNames() const { return refused_; }
  // After Busy: true when the requests reached the running editor's socket and wait there.
  bool RequestsQueued() const { return queued_; }
  // The process id written in the lock file by the running editor, or 0.
  qint64 RunningPid() const;

  // --- the running editor ---
  // Takes the lock beside the socket; false when another live process holds it.
  bool TryLock();
  // Starts listening, removing a stale socket first; needs the lock (taken here if free).
  bool Listen();
  bool IsListening() const;

signals:
  // A later start handed a name over (empty when it named no file). The receiver opens the
  // file and brings its window to the front.
  void fileNameReceived(const QString& name);
  // A later start handed over a name longer than kMaxNameUnits (given here cut to a readable
  // length); it was refused, and the receiver says so.
  void fileNameRefused(const QString& name);

private:
  bool Connect(int timeoutMs);
  void OnNewConnection();
  void OnReadyRead(QLocalSocket* socket);
  void Reply(QLocalSocket* socket, quint32 answer);

  QString serverName_;
  int lockFd_ = -1;
  bool lockUnusable_ = false;  // the lock file cannot be made (a folder not writable, a link)
  QLocalSocket* client_ = nullptr;
  QLocalServer* server_ = nullptr;
  std::map<QLocalSocket*, QByteArray> pending_;
  QStringList refused_;
  bool queued_ = false;
};
