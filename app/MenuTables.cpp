/*
 * Builds the two menu bars and the accelerator table as plain data. Each is built once, on the
 * first call of its accessor, which returns a const reference to a function-local static. Small
 * helpers fill the MenuNode records so that only items carry an id and only popups carry children.
 * The accelerator table joins a fixed list of keys with ten Ctrl and ten Alt digit keys taken from
 * the command id arrays.
 */
#include "app/MenuTables.h"

#include "app/CommandIds.h"

namespace {

// An item has no children; grayed defaults to false, so unless a caller passes true, only the
// handlers decide whether the item is enabled.
MenuNode Item(const char* text, int id, bool grayed = false) {
  return {MenuNode::Kind::Item, text, id, grayed, {}};
}
// Separators carry id 0, as popups do, so a node's kind and not its id tells its role.
MenuNode Sep() { return {MenuNode::Kind::Separator, "", 0, false, {}}; }
// The children arrive by value and are moved into the node, so a popup's entries keep exactly the
// order written in the braces.
MenuNode Popup(const char* text, std::vector<MenuNode> children) {
  return {MenuNode::Kind::Popup, text, 0, false, std::move(children)};
}

// Both menu builders call this, so each menu gets its own copy of the same eight
// open-with-encoding items.
MenuNode OpenEncodingPopup() {
  return Popup("Specified Encoding",
               {Item("Auto", cmd::OpenAuto), Item("UTF16-BIG", cmd::OpenUtf16Be),
                Item("UTF16", cmd::OpenUtf16Le), Item("UTF8-BOM", cmd::OpenUtf8Bom),
                Item("UTF8", cmd::OpenUtf8), Item("ANSI(shift-jis)", cmd::OpenAnsi),
                Item("EUC", cmd::OpenEuc), Item("JIS", cmd::OpenJis)});
}

// The File menu here has no Close, Save or Print entries, and Recent File is passed grayed, so it
// stays disabled whatever its handler reports.
std::vector<MenuNode> MakeNoDocumentMenu() {
  return {
      Popup("&File", {Item("&New\tCtrl+N", cmd::FileNew), Item("&Open...\tCtrl+O", cmd::FileOpen),
                      OpenEncodingPopup(), Sep(), Item("&Batch...", cmd::BatchReplace),
                      Item("Undo the last batch run", cmd::UndoBatchRun), Sep(),
                      Item("P&rint Setup...", cmd::FilePrintSetup),
                      Sep(), Item("Recent File", cmd::FileMru, true), Sep(),
                      Item("E&xit", cmd::AppExit)}),
      Popup("&View", {Item("&Toolbar", cmd::ViewToolbar), Item("&Status Bar", cmd::ViewStatusBar)}),
      Popup("&Setting", {Item("R&eplaceList", cmd::PlainListDlg),
                         Item("&QuillmorphList", cmd::RegexListDlg), Item("Config", cmd::Config),
                         Item("Font", cmd::Font)}),
      Popup("&Help", {Item("&About Quillmorph...", cmd::AppAbout)}),
  };
}

std::vector<MenuNode> MakeDocumentMenu() {
  // The ten plain list entries have their ids written as numbers, and the tenth carries the id
  // between the first's and the second's, so the ids do not follow the menu order.
  std::vector<MenuNode> plain = {Item("Replace1", 128),           Item("Replace&2...\tCtrl+2", 130),
                                 Item("Replace&3...\tCtrl+3", 131), Item("Replace&4...\tCtrl+4", 132),
                                 Item("Replace&5...\tCtrl+5", 133), Item("Replace6", 134),
                                 Item("Replace7", 135),           Item("Replace8", 136),
                                 Item("Replace9", 137),           Item("Replace10", 129)};
  // The regex list entries use the same layout: 118 for the first, 119 for the tenth, then 120 to
  // 127 for the second to the ninth.
  std::vector<MenuNode> regex = {Item("Quillmorph1", 118), Item("Quillmorph2", 120),
                                 Item("Quillmorph3", 121), Item("Quillmorph4", 122),
                                 Item("Quillmorph5", 123), Item("Quillmorph6", 124),
                                 Item("Quillmorph7", 125), Item("Quillmorph8", 126),
                                 Item("Quillmorph9", 127), Item("Quillmorph10", 119)};
  // The Setting popup holds both a Config popup (CRLF, LF) and a Config item; they differ by kind,
  // and only the item carries a command id.
  return {
      Popup("File(&F)",
            {Item("&New\tCtrl+N", cmd::FileNew), Item("&Open...\tCtrl+O", cmd::FileOpen),
             Item("&Close", cmd::FileClose), Item("&Save\tCtrl+S", cmd::FileSave),
             Item("Save &As...", cmd::FileSaveAs), OpenEncodingPopup(),
             Popup("Encoding",
                   {Item("UTF16-Big Endian", cmd::SaveUtf16Be), Item("UNICODE(utf16)", cmd::SaveUtf16Le),
                    Item("UTF8-BOM", cmd::SaveUtf8Bom), Item("UTF8", cmd::SaveUtf8),
                    Item("ANSIC(shift-jis)", cmd::SaveAnsi), Item("EUC", cmd::SaveEuc),
                    Item("JIS", cmd::SaveJis)}),
             Sep(), Item("&Batch...", cmd::BatchReplace),
             Item("Undo the last batch run", cmd::UndoBatchRun), Sep(),
             Item("&Print...\tCtrl+P", cmd::FilePrint),
             Item("Print Pre&view", cmd::FilePrintPreview),
             Item("P&rint Setup...", cmd::FilePrintSetup), Sep(), Item("Recent File", cmd::FileMru),
             Sep(), Item("E&xit", cmd::AppExit)}),
      Popup("&Edit",
            {Item("&Undo\tCtrl+Z", cmd::Undo), Item("&Redo\tCtrl+Y", cmd::Redo), Sep(),
             Item("Cu&t\tCtrl+X", cmd::EditCut), Item("&Copy\tCtrl+C", cmd::EditCopy),
             Item("&Paste\tCtrl+V", cmd::EditPaste),
             Item("Paste &Special...", cmd::EditPasteSpecial),
             Item("Select A&ll\tCtrl+A", cmd::EditSelectAll), Sep(),
             Item("&Find...\tCtrl+F", cmd::Find), Item("F&ind Next\tF3", cmd::EditRepeat),
             Item("R&eplace\tCtrl+H", cmd::EditReplace),
             Item("Next Bookmark\tF2", cmd::NextBookmark),
             Item("Previous Bookmark\tShift+f2", cmd::PrevBookmark),
             Item("Toggle Bookmark\tCtrl+f2", cmd::ToggleBookmark),
             Popup("Replace&List...\tCtrl+L", plain), Popup("Quillmorph(&P)...\tCtrl+P", regex),
             Popup("more", {Item("Format", cmd::Format), Item("Search/Replace", cmd::SearchReplaceSet),
                            Item("TO upper case", cmd::ToUpper), Item("TO lower case", cmd::ToLower)}),
             Sep(), Item("Insert &New Object...", cmd::OleInsertNew),
             Item("Lin&ks...", cmd::OleEditLinks),
             Item("Object P&roperties\tAlt+Enter", cmd::OleEditProperties),
             Item("<<OLE VERBS GO HERE>>", cmd::OleVerbFirst)}),
      Popup("&Debug", {Item("Step\tF10", cmd::Step)}),
      Popup("&View", {Item("&Toolbar", cmd::ViewToolbar), Item("&Status Bar", cmd::ViewStatusBar),
                      Item("V-M-T", cmd::MemoBar), Sep(), Item("Show LineNumber", cmd::ToggleLineNumbers),
                      Item("Bending", cmd::ToggleWrap)}),
      Popup("&Setting",
            {Popup("Config", {Item("CRLF", cmd::CrLf), Item("LF", cmd::Lf)}), Item("Config", cmd::Config),
             Popup("High light mode",
                   {Item("non", 173), Item("C,C++", 168), Item("shell", 174), Item("AUTOKEY", 167),
                    Item("Customize1", 169), Item("Customize2", 170), Item("Customize3", 171),
                    Item("Customize4", 172)}),
             Item("R&eplaceList", cmd::PlainListDlg), Item("&QuillmorphList", cmd::RegexListDlg),
             Item("&JScriptList", cmd::ScriptListDlg), Item("importList", cmd::ImportList),
             Item("ExportList", cmd::ExportList), Item("Font", cmd::Font)}),
      Popup("&Window", {Item("&New Window", cmd::WindowNew), Item("&Cascade", cmd::WindowCascade),
                        Item("&Tile", cmd::WindowTile), Item("&Arrange Icons", cmd::WindowArrange)}),
      Popup("&JavaScript", {Item("js1", cmd::ScriptFirst)}),
      Popup("&Help", {Item("&About Quillmorph...", cmd::AppAbout), Item("help", cmd::Help)}),
  };
}

// Several keys may map to one id: F3 and Shift+F3 both give EditFind, and Ctrl+V and Shift+Ins
// both give EditPaste.
std::vector<Accelerator> MakeAccelerators() {
  std::vector<Accelerator> table = {
      {"Esc", cmd::Escape},         {"F10", cmd::Step},
      {"Ctrl+C", cmd::EditCopy},    {"Ctrl+X", cmd::EditCut},
      {"F3", cmd::EditFind},        {"Shift+F3", cmd::EditFind},
      {"Alt+F8", cmd::Format},      {"Ctrl+V", cmd::EditPaste},
      {"Shift+Ins", cmd::EditPaste}, {"Ctrl+H", cmd::EditReplace},
      {"Ctrl+A", cmd::EditSelectAll}, {"Alt+Backspace", cmd::EditUndoFramework},
      {"Ctrl+N", cmd::FileNew},     {"Ctrl+O", cmd::FileOpen},
      {"Ctrl+P", cmd::FilePrint},   {"Ctrl+S", cmd::FileSave},
      {"Ctrl+U", cmd::ToLower},     {"Ctrl+Shift+U", cmd::ToUpper},
      {"F6", cmd::NextPane},        {"Shift+F6", cmd::PrevPane},
      {"Alt+Return", cmd::OleEditProperties}, {"Ctrl+Y", cmd::Redo},
      {"Ctrl+F", cmd::Find},        {"Ctrl+Z", cmd::Undo},
      {"F2", cmd::NextBookmark},    {"Shift+F2", cmd::PrevBookmark},
      {"Ctrl+F2", cmd::ToggleBookmark},
  };
  // The digits run 1 to 9 and then 0, so index i holds digit (i + 1) % 10; at i = 9 this gives
  // Ctrl+0 and Alt+0.
  static const char* const kCtrlDigits[10] = {"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5",
                                              "Ctrl+6", "Ctrl+7", "Ctrl+8", "Ctrl+9", "Ctrl+0"};
  static const char* const kAltDigits[10] = {"Alt+1", "Alt+2", "Alt+3", "Alt+4", "Alt+5",
                                             "Alt+6", "Alt+7", "Alt+8", "Alt+9", "Alt+0"};
  // The loop reads indexes 0 to 9 of both command arrays, so each array needs at least ten
  // entries. It appends the Ctrl key before the Alt key, giving 27 fixed entries plus 20 digit
  // entries, 47 in all; i = 0 maps Ctrl+1 to the first regex list command and Alt+1 to the first
  // plain list command.
  for (int i = 0; i < 10; ++i) {
    table.push_back({kCtrlDigits[i], cmd::kRegexListCommands[i]});
    table.push_back({kAltDigits[i], cmd::kPlainListCommands[i]});
  }
  return table;
}

}  // namespace

// The static is built on the first call, only once even when threads race, and it lives until the
// program ends, so the returned reference never dangles; the text pointers are string literals and
// live as long.
const std::vector<MenuNode>& NoDocumentMenu() {
  static const std::vector<MenuNode> menu = MakeNoDocumentMenu();
  return menu;
}

// Every call returns the same tree, built on the first call.
const std::vector<MenuNode>& DocumentMenu() {
  static const std::vector<MenuNode> menu = MakeDocumentMenu();
  return menu;
}

// The table is built once, like the menus; the digit entries follow the 27 fixed ones.
const std::vector<Accelerator>& AcceleratorTable() {
  static const std::vector<Accelerator> table = MakeAccelerators();
  return table;
}
