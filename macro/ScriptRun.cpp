#include "macro/ScriptRun.h"

#include <QEventLoop>
#include <QJSEngine>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <memory>

#include "macro/AbortMacroDlg.h"
#include "macro/InputBlocker.h"
#include "macro/ScriptBridge.h"

namespace {

// The name the script is evaluated under; frames of the script itself carry it in the stack.
const QString kScriptName = QStringLiteral("editor-script");
// Opens the block that makes the methods bare names; it shares line 1 with the script.
const QString kPrefix = QStringLiteral("with (__quillmorphEditor) { ");

struct Place {
  int line = 0;
  int column = 0;
};

// The innermost frame of the script in a stack trace whose entries read
// "function:line:column:file:name"; the column is -1 where the engine does not know it.
Place ScriptPlace(const QStringList& stack) {
  const QString tail = QStringLiteral(":file:") + kScriptName;
  for (const QString& entry : stack) {
    if (!entry.endsWith(tail)) continue;
    const QStringList parts = entry.left(entry.size() - tail.size()).split(QLatin1Char(':'));
    if (parts.size() < 3) continue;
    Place place;
    place.line = parts[parts.size() - 2].toInt();
    place.column = std::max(parts[parts.size() - 1].toInt(), 0);
    return place;
  }
  return {};
}

}  // namespace

CScriptRun::CScriptRun(IEditorCalls& calls, QObject* parent)
    : QObject(parent), calls_(calls), guiContext_(new QObject(this)) {}

CScriptRun::~CScriptRun() { delete abortDialog_; }

void CScriptRun::RequestInterrupt() {
  interrupted_.store(true);
  std::lock_guard lock(mutex_);
  if (engine_) engine_->setInterrupted(true);
  wake_.notify_all();
}

bool CScriptRun::SleepFor(int ms) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [this] { return interrupted_.load(); });
}

ScriptCallResult CScriptRun::CarryToGui(const EditorMethod& method, std::vector<ScriptValue>& args) {
  if (interrupted_.load()) return ScriptCallResult::Fail(QStringLiteral("Interrupted"));
  // Sleep waits on the script's own thread, so the editor stays responsive meanwhile.
  if (method.kind == EditorMethod::Kind::Function && method.id == editor_fn::Sleep) {
    const std::optional<int32_t> ms = args.size() == 1 ? args[0].ToInt() : std::nullopt;
    if (!ms || *ms < 0) return ScriptCallResult::Fail(QStringLiteral("Sleep needs one number of milliseconds, not negative"));
    if (!SleepFor(*ms)) return ScriptCallResult::Fail(QStringLiteral("Interrupted"));
    return ScriptCallResult::Value(ScriptValue::Number(0, QStringLiteral("0")));
  }
  ScriptCallResult result;
  QMetaObject::invokeMethod(guiContext_, [&] { result = calls_.Call(method, args); }, Qt::BlockingQueuedConnection);
  return result;
}

ScriptOutcome CScriptRun::Evaluate(const QString& source) {
  QJSEngine engine;
  CScriptBridge bridge(engine, [this](const EditorMethod& m, std::vector<ScriptValue>& a) { return CarryToGui(m, a); });
  QJSEngine::setObjectOwnership(&bridge, QJSEngine::CppOwnership);
  {
    std::lock_guard lock(mutex_);
    engine_ = &engine;
    if (interrupted_.load()) engine.setInterrupted(true);
  }
  struct Detach {
    CScriptRun* run;
    ~Detach() {
      std::lock_guard lock(run->mutex_);
      run->engine_ = nullptr;
    }
  } detach{this};

  QJSValue global = engine.globalObject();
  const QJSValue make = engine.evaluate(CScriptBridge::ProxySource());
  const QJSValue editor = make.call({engine.newQObject(&bridge), global});
  global.setProperty(QStringLiteral("__quillmorphEditor"), editor);
  global.setProperty(QStringLiteral("Editor"), editor);

  QStringList stack;
  const QJSValue result = engine.evaluate(kPrefix + source + QStringLiteral("\n}"), kScriptName, 1, &stack);

  ScriptOutcome outcome;
  outcome.calls = bridge.calls;
  if (bridge.lastMethod >= 0) {
    const std::u16string_view name = EditorMethods()[static_cast<size_t>(bridge.lastMethod)].name;
    outcome.lastCall = QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
  }
  // A value thrown that is not an Error object (throw "text") is only told by its stack.
  if (!result.isError() && stack.isEmpty()) return outcome;
  outcome.kind = interrupted_.load() ? ScriptOutcome::Kind::Interrupted : ScriptOutcome::Kind::Error;
  if (result.isError()) {
    outcome.errorName = result.property(QStringLiteral("name")).toString();
    outcome.description = result.property(QStringLiteral("message")).toString();
  } else {
    outcome.errorName = QStringLiteral("Exception");
    outcome.description = result.toString();
  }
  Place place = ScriptPlace(stack);
  if (place.line == 0) place.line = result.property(QStringLiteral("lineNumber")).toInt();
  if (place.line == 1 && place.column > kPrefix.size()) place.column -= static_cast<int>(kPrefix.size());
  // The closing brace stands on a line of its own after the script: an error found there (an
  // unclosed block or string) belongs to the script's last line.
  const int lastLine = static_cast<int>(source.count(QLatin1Char('\n'))) + 1;
  if (place.line > lastLine) {
    place.line = lastLine;
    place.column = 0;
  }
  outcome.line = std::max(place.line, 0);
  outcome.column = place.column;
  return outcome;
}

void CScriptRun::ShowAbortDialog() {
  if (!abortDialog_) {
    abortDialog_ = new CAbortMacroDlg(scriptPath);
    connect(abortDialog_, &CAbortMacroDlg::cancelled, this, [this] { RequestInterrupt(); });
  }
  abortDialog_->show();
  abortDialog_->raise();
  emit abortDialogShown();
}

ScriptOutcome CScriptRun::Run(const QString& source) {
  ScriptOutcome outcome;
  CInputBlocker blocker([this](QWidget* window) { return window == abortDialog_.data(); });
  QEventLoop loop;
  std::unique_ptr<QThread> worker(QThread::create([&] { outcome = Evaluate(source); }));
  connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  QTimer abortTimer;
  abortTimer.setSingleShot(true);
  connect(&abortTimer, &QTimer::timeout, this, [this] { ShowAbortDialog(); });
  abortTimer.start(abortDialogAfterMs);
  worker->start();
  // A finished signal can only arrive through this loop, so none is lost before exec.
  loop.exec();
  worker->wait();
  abortTimer.stop();
  // The dialog goes away by itself once the script has returned.
  if (abortDialog_) abortDialog_->close();
  return outcome;
}
