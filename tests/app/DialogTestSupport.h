#pragma once
// What the dialog tests share: a frame whose settings live in memory, and a way to act on a
// modal dialog once it shows (exec() does not return until the test's action closes it).

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/MainFrame.h"

class InMemoryStore : public IFrameSettingsStore {
public:
  InMemoryStore(QuillmorphSettings initial, std::vector<QuillmorphSettings>* saved)
      : initial_(std::move(initial)), saved_(saved) {}
  QuillmorphSettings Load() override { return initial_; }
  bool Save(const QuillmorphSettings& settings) override {
    if (saved_) saved_->push_back(settings);
    return true;
  }

private:
  QuillmorphSettings initial_;
  std::vector<QuillmorphSettings>* saved_;
};

inline std::unique_ptr<CMainFrame> FrameWith(QuillmorphSettings settings = DefaultSettings(),
                                             std::vector<QuillmorphSettings>* saved = nullptr) {
  return std::make_unique<CMainFrame>(std::make_unique<InMemoryStore>(std::move(settings), saved));
}

// Calls `act` with the next modal dialog of type T as soon as it is the active modal widget.
// The timer belongs to qApp, so it outlives a failing test; it gives up after ten seconds.
template <class T>
void WhenModal(std::function<void(T*)> act) {
  auto* timer = new QTimer(qApp);
  auto deadline = std::make_shared<int>(1000);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, act = std::move(act)] {
    if (--*deadline < 0) {
      timer->deleteLater();
      return;
    }
    T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(dialog);
  });
  timer->start();
}

// The child of `parent` with the object name "id<N>".
template <class T>
T* Control(QWidget* parent, int id) {
  return parent->findChild<T*>(QStringLiteral("id%1").arg(id));
}
