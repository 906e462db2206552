#pragma once
// One document window inside the frame's tabbed area: it owns its document and shows it in
// one view. It always shows maximised.

#include <QMdiSubWindow>
#include <memory>

class CScribewrenDoc;
class CScribewrenView;
struct ViewSettings;

class CChildFrame : public QMdiSubWindow {
  Q_OBJECT
public:
  CChildFrame(std::unique_ptr<CScribewrenDoc> document, const ViewSettings& settings,
              QWidget* parent = nullptr);
  ~CChildFrame() override;

  CScribewrenDoc* Document() const { return document_.get(); }
  CScribewrenView* View() const { return view_; }
  // The tab text: the document's title.
  void UpdateTitle();
  // True from the moment the window agreed to close until it is gone.
  bool IsClosing() const { return closing_; }

signals:
  // Asked before the window closes; a handler that clears `*allow` keeps it open.
  void closeRequested(bool* allow);
  // The window agreed to close; it goes away at the next turn of the event loop.
  void closing();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  std::unique_ptr<CScribewrenDoc> document_;
  CScribewrenView* view_;
  bool closing_ = false;
};
