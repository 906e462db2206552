/*
 * Builds the main window around a tabbed document area. The command table is created first and
 * given icons, then the bars and status bar, then the settings, whose memo lines fill the memo bar
 * built just before. The menus and the command groups are then added; they register their handlers
 * in the same table. Every executed command and every change of active subwindow refreshes the
 * command UI. Settings are saved once, on close or in the destructor, whichever comes first, and
 * the destroying_ flag stops reactions while the document area is deleted.
 */
#include "app/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QUrl>
#include <QPrinter>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/DialogCommands.h"
#include "app/EditBar.h"
#include "app/EditCommands.h"
#include "app/FindCommands.h"
#include "app/HelpWindow.h"
#include "app/HighlightCommands.h"
#include "app/MemoBar.h"
#include "app/ReplaceCommands.h"
#include "app/ScriptCommands.h"
#include "app/ViewCommands.h"
#include "settings/SettingsLocation.h"

namespace {

// The toolbar commands have pictures of our own; the others show text only.
QIcon CommandIcon(int id) {
  // The resource name is the command id. Without a matching file the icon is null and the action
  // shows text only.
  const QString path = QStringLiteral(":/icons/%1.svg").arg(id);
  return QFile::exists(path) ? QIcon(path) : QIcon();
}

}  // namespace

CMainFrame::CMainFrame(std::unique_ptr<IFrameSettingsStore> store, QWidget* parent)
    : QMainWindow(parent), store_(std::move(store)) {
  setObjectName(QStringLiteral("ScribewrenClass"));
  setWindowTitle(QStringLiteral("Scribewren"));
  setWindowIcon(QIcon(QStringLiteral(":/icons/quillmorph.svg")));
  setAcceptDrops(true);
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

  commands_ = new CCommandTable(this);
  for (const auto& [id, action] : commands_->All()) {
    const QIcon icon = CommandIcon(id);
    if (!icon.isNull()) action->setIcon(icon);
  }

  mdiArea_ = new QMdiArea(this);
  mdiArea_->setObjectName(QStringLiteral("id1000"));
  mdiArea_->setViewMode(QMdiArea::TabbedView);
  mdiArea_->setTabsClosable(true);
  mdiArea_->setTabsMovable(true);
  mdiArea_->setDocumentMode(true);
  setCentralWidget(mdiArea_);

  BuildBars();
  BuildStatusBar();

  // Without a store the defaults are used, and nothing is written back on save.
  settings_ = store_ ? store_->Load() : DefaultSettings();
  QStringList memo;
  for (const std::u16string& line : settings_.memoLines) memo << QString::fromStdU16String(line);
  // memoBar_ is created in BuildBars, so the bars must be built before this.
  memoBar_->SetLines(memo);
  memoBar_->hide();

  BuildMenus();
  ConnectFrameCommands();
  ConnectWindowCommands();
  ConnectDocumentCommands();
  // The highlight commands need the command table, which already exists at this point.
  highlight_ = std::make_unique<CHighlightCommands>(*this, KeywordFilePath());
  new CDialogCommands(this);
  new CReplaceCommands(this);
  // CFindCommands takes the frame as its QObject parent, so the frame owns it without keeping a
  // pointer.
  new CFindCommands(this);
  new CViewCommands(this);
  new CScriptCommands(this);
  RegisterEditCommands(*commands_, [this] { return ActiveView(); });
  // The size comes from the settings loaded above, so this must follow the load.
  ApplyWindowSize();
  RebuildRecentFiles();

  connect(commands_, &CCommandTable::executed, this, [this] { UpdateCommandUi(); });
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this] { OnSubWindowActivated(); });
  // Sets the initial enabled and checked states before any command has run.
  UpdateCommandUi();
}

CMainFrame::~CMainFrame() {
  // SaveSettings returns early when closeEvent has already saved, so the settings are written
  // once.
  SaveSettings();
  // Tearing down the document area activates one window after another; nothing may react.
  destroying_ = true;
  delete mdiArea_;
}

QAction* CMainFrame::Action(int id) { return commands_->Action(id); }

void CMainFrame::BuildBars() {
  editBar_ = new CEditBar([this](int id) { return commands_->Action(id); }, this);
  addToolBar(Qt::TopToolBarArea, editBar_);
  addToolBarBreak(Qt::TopToolBarArea);

  mainToolBar_ = new QToolBar(QStringLiteral("Toolbar"), this);
  mainToolBar_->setObjectName(QStringLiteral("mainToolBar"));
  mainToolBar_->setIconSize(QSize(16, 16));
  // A 0 entry becomes a separator; every other entry is a command id whose action is added.
  const int buttons[] = {cmd::ToggleLineNumbers, cmd::ToggleWrap, 0,
                         cmd::ModeNone,          cmd::ModeC,      cmd::ModeAutoKey,
                         cmd::ModeShell,         169,             170,
                         171,                    172,             0,
                         cmd::CrLf,              cmd::Lf};
  for (int id : buttons) {
    if (id == 0)
      mainToolBar_->addSeparator();
    else
      mainToolBar_->addAction(commands_->Action(id));
  }
  addToolBar(Qt::TopToolBarArea, mainToolBar_);

  memoBar_ = new CMyBar(this);
  addDockWidget(Qt::LeftDockWidgetArea, memoBar_);
}

void CMainFrame::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("statusBar"));
  auto makePane = [bar](const QString& name, const QString& text, int width, bool permanent) {
    auto* label = new QLabel(text, bar);
    label->setObjectName(name);
    if (width > 0) label->setMinimumWidth(width);
    if (permanent)
      bar->addPermanentWidget(label);
    else
      bar->addWidget(label, 1);
    return label;
  };
  // Pane 0 stretches and holds messages. Pane 1 is the one SetLastElapsedText writes to.
  panes_[0] = makePane(QStringLiteral("messagePane"), QStringLiteral("Ready"), 0, false);
  panes_[1] = makePane(QStringLiteral("id154"), QStringLiteral("Performance Time"), 100, true);
  panes_[2] = makePane(QStringLiteral("id153"), QString(), 60, true);
  panes_[3] = makePane(QStringLiteral("id152"), QString(), 60, true);
  // The keyboard lock states cannot be read portably under Qt, so the three lock panes keep
  // their places but stay empty.
  panes_[4] = makePane(QStringLiteral("capsLock"), QString(), 30, true);
  panes_[5] = makePane(QStringLiteral("numLock"), QString(), 30, true);
  panes_[6] = makePane(QStringLiteral("scrollLock"), QString(), 30, true);
}

void CMainFrame::ApplyWindowSize() {
  // With a default position only the size is applied and the window is not moved.
  const InitialWindowGeometry geometry = MainWindowGeometry(settings_);
  resize(geometry.width, geometry.height);
  if (!geometry.defaultPosition) move(geometry.x, geometry.y);
}

void CMainFrame::SaveSettings() {
  if (settingsSaved_) return;
  settingsSaved_ = true;
  settings_.memoLines.clear();
  for (const QString& line : memoBar_->Lines()) settings_.memoLines.push_back(line.toStdU16String());
  // The size of the window itself, not of the window manager's frame around it, so the size
  // stored is the size restored at the next start; a minimized window keeps its normal size.
  const QRect rect = isMinimized() ? normalGeometry() : geometry();
  settings_.windowWidth = rect.width();
  settings_.windowHeight = rect.height();
  if (store_) store_->Save(settings_);
}

void CMainFrame::SetLastElapsedText(const QString& text) {
  lastElapsedText_ = text;
  // Empty text is stored, but the pane keeps showing the previous text.
  if (!text.isEmpty()) panes_[1]->setText(text);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
    // The first subwindow that refuses to close cancels the whole close. Subwindows closed before
    // it stay closed.
    if (!window->close()) {
      event->ignore();
      return;
    }
  }
  SaveSettings();
  // The help window is a separate top-level window, so it is closed explicitly.
  if (help_) help_->close();
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    // Non-local URLs are skipped. Each local file is only emitted as an open request; the frame
    // does not open it here.
    if (url.isLocalFile()) emit openFileRequested(url.toLocalFile());
  }
  event->acceptProposedAction();
}

void CMainFrame::ShowHelp() {
  // Created on first use and then reused, so repeated help commands show the same window.
  if (!help_) help_ = new CHelpWindow(this);
  help_->show();
  help_->raise();
  help_->activateWindow();
}
