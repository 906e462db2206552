#pragma once
// The main window: menus, the two toolbars, the status bar, the memo bar and the tabbed
// document area. It holds the settings for the whole run and writes them back when it goes.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/TextEncoding.h"
#include "settings/QuillmorphSettings.h"

class CChildFrame;
class CCommandTable;
class CScribewrenDoc;
class CScribewrenView;
class QPrinter;
struct ViewSettings;
struct PrintOptions;
class CEditBar;
class CMyBar;
class CHelpWindow;
class CHighlightCommands;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
struct MenuNode;

// Where the frame's settings come from and go to.
class IFrameSettingsStore {
public:
  virtual ~IFrameSettingsStore() = default;
  virtual QuillmorphSettings Load() = 0;
  // False when the settings could not be written.
  virtual bool Save(const QuillmorphSettings& settings) = 0;
};

class CMainFrame : public QMainWindow {
  Q_OBJECT
public:
  // The frame takes the store and reads the settings from it at once.
  explicit CMainFrame(std::unique_ptr<IFrameSettingsStore> store, QWidget* parent = nullptr);
  ~CMainFrame() override;

  QAction* Action(int id);
  CCommandTable& Commands() { return *commands_; }
  CHighlightCommands& Highlight() { return *highlight_; }
  // True while menu 23 (documents open) is the menu bar.
  bool ShowsDocumentMenu() const { return showsDocumentMenu_; }
  // The top-level popups of menu 22 and menu 23.
  const std::vector<QMenu*>& NoDocumentMenus() const { return noDocumentMenus_; }
  const std::vector<QMenu*>& DocumentMenus() const { return documentMenus_; }
  QMenu* JavaScriptMenu() const { return javaScriptMenu_; }

  CEditBar* EditBar() const { return editBar_; }
  QToolBar* MainToolBar() const { return mainToolBar_; }
  CMyBar* MemoBar() const { return memoBar_; }
  QMdiArea* MdiArea() const { return mdiArea_; }
  // Status panes: 0 message, 1 performance time (154), 2 character code (153),
  // 3 encoding (152), 4..6 keyboard lock indicators.
  QLabel* StatusPane(int index) const { return panes_.at(static_cast<size_t>(index)); }

  QuillmorphSettings& Settings() { return settings_; }
  // Writes the settings once; later calls do nothing (exit, session logout and destruction all
  // ask for it).
  void SaveSettings();

  // Shown in the performance-time pane when not empty.
  void SetLastElapsedText(const QString& text);

  // The frame's update pass: enabled and checked states, list item texts, the menu bar that
  // fits the number of open documents, the status panes.
  void UpdateCommandUi();
  // Rebuilds the script items of the "&JavaScript" popup from the script slots.
  void RebuildScriptMenu();
  // Rebuilds the recent-file entries of both File popups.
  void RebuildRecentFiles();
  void AddRecentFile(const QString& path);

  void ShowHelp();

  // --- documents ---
  std::vector<CChildFrame*> Children() const;
  CChildFrame* ActiveChild() const;
  CScribewrenView* ActiveView() const;
  CScribewrenDoc* ActiveDocument() const;
  CChildFrame* NewDocument();
  // Opens the file in a new document window, or brings forward the window that already shows
  // it. Null, with a message, when it cannot be read.
  CChildFrame* OpenDocument(const QString& path);
  // Save: under the document's name, or under a name asked for when it has none.
  bool SaveDocument(CChildFrame* child);
  // Reads the child's document again from its file, in `encoding` (Auto: detected), after the
  // save prompt for its changes. False when it has no file, the user cancelled, or the file
  // could not be read (the document then stays as it was).
  bool ReopenDocument(CChildFrame* child, TextEncoding encoding);
  bool SaveDocumentAs(CChildFrame* child, const QString& path);
  // The view settings a new view copies.
  ViewSettings MakeViewSettings() const;
  void UpdateStatusPanes();

  // Where Save As starts: the document's own path, or for a new document the folder of the
  // most recent file (else the home folder).
  QString SuggestedSavePath(CChildFrame* child) const;

  // Dialog hooks, replaced by tests: the save prompt answers QMessageBox::Yes, No or Cancel;
  // the file dialogs answer a path (empty when cancelled); the save dialog starts at
  // `suggested`.
  std::function<int(const QString& text)> savePrompt;
  std::function<QString(const QString& suggested)> saveAsDialog;
  std::function<QStringList()> openDialog;

signals:
  // A file was dropped on the window or handed over; the application opens it.
  void openFileRequested(const QString& path);
  // Progress of reading a file (0 once read, 100 when done).
  void progressChanged(int position);
  // The list descriptors or the direction changed (list dialogs, import).
  void listsChanged();
  // A document window's view was made; the command groups attach to it.
  void viewCreated(CScribewrenView* view);
  // Another document window (or none) became the current one.
  void activeViewChanged();

protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void BuildMenus();
  QMenu* BuildPopup(const MenuNode& node, QWidget* parent);
  void BuildBars();
  void BuildStatusBar();
  void ConnectFrameCommands();
  void ApplyWindowSize();
  void UpdateListItems();
  void SetMenuBar(bool documents);
  void ConnectDocumentCommands();
  void ConnectWindowCommands();
  void CascadeChildren();
  void RebuildWindowList();
  // Closing the active document brings forward the tab to its right (or its left at the end).
  void ActivateNeighbourOf(CChildFrame* closing);
  CChildFrame* AddChild(std::unique_ptr<CScribewrenDoc> document);
  bool QuerySave(CChildFrame* child);
  QString AskSavePath(CChildFrame* child);
  void OnSubWindowActivated();
  // Makes `child` the current document window and its view the active one.
  void MakeCurrent(CChildFrame* child);
  void SwitchTo(CChildFrame* child);
  void PrintActive();
  void PreviewActive();
  PrintOptions PrintOptionsFor(CChildFrame* child) const;
  void PrintSetup();
  QPrinter* Printer();

  bool destroying_ = false;  // the window's parts are going: no more update passes
  std::unique_ptr<IFrameSettingsStore> store_;
  QuillmorphSettings settings_;
  bool settingsSaved_ = false;
  CCommandTable* commands_;
  std::unique_ptr<CHighlightCommands> highlight_;
  std::vector<QMenu*> noDocumentMenus_;
  std::vector<QMenu*> documentMenus_;
  bool showsDocumentMenu_ = false;
  bool menuBarBuilt_ = false;
  QMenu* javaScriptMenu_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  std::vector<QAction*> windowListActions_;  // the numbered documents in windowMenu_
  bool arranged_ = false;  // Cascade or Tile placed the windows: activation keeps their sizes
  std::vector<QMenu*> fileMenus_;  // File popups holding the recent-file placeholder
  std::vector<QAction*> recentActions_;
  CEditBar* editBar_ = nullptr;
  QToolBar* mainToolBar_ = nullptr;
  CMyBar* memoBar_ = nullptr;
  QMdiArea* mdiArea_ = nullptr;
  std::array<QLabel*, 7> panes_{};
  QString lastElapsedText_;
  QPointer<CHelpWindow> help_;
  QPointer<CChildFrame> activeChild_;
  std::unique_ptr<QPrinter> printer_;
};
