/*
 * Integer command ids in namespace cmd, in three groups: the first block, the program's own
 * commands, and control ids. Being inline constexpr, they are compile-time values that every
 * including file shares as one definition. Some commands form ranges: 118 to 127 for
 * regular-expression lists, 128 to 137 for plain lists, and 197 to 226 for script slots. The two
 * list tables give each list's command by list index.
 */
#pragma once
// Numeric command ids of the menus, toolbars and accelerators. Tests, the settings and later
// features refer to commands by these numbers, so they never change.

namespace cmd {

// Files and the framework's own commands.
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileClose = 57602;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int FilePrintSetup = 57606;
inline constexpr int FilePrint = 57607;
inline constexpr int FilePrintPreview = 57609;
inline constexpr int FileMru = 57616;
inline constexpr int AppExit = 57665;
inline constexpr int AppAbout = 57664;
inline constexpr int EditCopy = 57634;
inline constexpr int EditCut = 57635;
inline constexpr int EditFind = 57636;
inline constexpr int EditPaste = 57637;
inline constexpr int EditPasteSpecial = 57639;
inline constexpr int EditRepeat = 57640;
inline constexpr int EditReplace = 57641;
inline constexpr int EditSelectAll = 57642;
inline constexpr int EditUndoFramework = 57643;
inline constexpr int WindowNew = 57648;
inline constexpr int WindowArrange = 57649;
inline constexpr int WindowCascade = 57650;
inline constexpr int WindowTile = 57651;
inline constexpr int NextPane = 57680;
inline constexpr int PrevPane = 57681;
inline constexpr int OleInsertNew = 57856;
inline constexpr int OleEditLinks = 57857;
inline constexpr int OleEditProperties = 57860;
inline constexpr int OleVerbFirst = 57872;
inline constexpr int ViewToolbar = 59392;
inline constexpr int ViewStatusBar = 59393;

// The program's own commands.
inline constexpr int BatchReplace = 102;
inline constexpr int EditBar101 = 101;
inline constexpr int CrLf = 104;
inline constexpr int Lf = 105;
inline constexpr int ToggleWrap = 103;
inline constexpr int ToggleLineNumbers = 106;
inline constexpr int Escape = 107;
inline constexpr int Step = 113;
inline constexpr int Format = 114;
inline constexpr int NextBookmark = 116;
inline constexpr int PrevBookmark = 117;
// The regular-expression range ends just below PlainListFirst, so the two list ranges are
// adjacent, 118 to 137 in all.
inline constexpr int RegexListFirst = 118;  // 118..127: regular-expression lists
inline constexpr int PlainListFirst = 128;  // 128..137: plain lists
inline constexpr int ToggleBookmark = 138;
inline constexpr int SaveAnsi = 139;
inline constexpr int SaveEuc = 140;
inline constexpr int SaveJis = 141;
inline constexpr int SaveUtf16Le = 142;
inline constexpr int SaveUtf16Be = 144;
inline constexpr int SaveUtf8 = 145;
inline constexpr int SaveUtf8Bom = 146;
inline constexpr int Help = 149;
inline constexpr int PaneEncoding = 152;
inline constexpr int PaneCharCode = 153;
inline constexpr int PanePerformance = 154;
inline constexpr int ToLower = 156;
inline constexpr int ToUpper = 158;
inline constexpr int Redo = 160;
inline constexpr int Find = 161;
inline constexpr int SearchReplaceSet = 162;
inline constexpr int Config = 166;
inline constexpr int ModeAutoKey = 167;
inline constexpr int ModeC = 168;
inline constexpr int ModeCustom1 = 169;
inline constexpr int ModeCustom4 = 172;
inline constexpr int ModeNone = 173;
inline constexpr int ModeShell = 174;
inline constexpr int ExportList = 176;
inline constexpr int ImportList = 177;
inline constexpr int ScriptListDlg = 178;
inline constexpr int RegexListDlg = 179;
inline constexpr int PlainListDlg = 180;
inline constexpr int Font = 181;
inline constexpr int OpenAnsi = 182;
inline constexpr int OpenAuto = 183;
inline constexpr int OpenEuc = 184;
inline constexpr int OpenJis = 185;
inline constexpr int OpenUtf16Le = 186;
inline constexpr int OpenUtf16Be = 187;
inline constexpr int OpenUtf8 = 188;
inline constexpr int OpenUtf8Bom = 189;
inline constexpr int Undo = 191;
inline constexpr int MemoBar = 196;
// ScriptLast - ScriptFirst + 1 gives 30 slots. Slot k is ScriptFirst + k - 1, so slot 5 is 201.
inline constexpr int ScriptFirst = 197;  // 197..226: script slots 1..30
inline constexpr int ScriptLast = 226;
inline constexpr int UndoBatchRun = 230;  // gives the files of the last batch run back

// Controls.
inline constexpr int StepBox = 1020;
inline constexpr int MemoBarId = 123;

// The commands of plain lists 1..10 and regular-expression lists 1..10, in list order.
inline constexpr int kPlainListCommands[10] = {128, 130, 131, 132, 133, 134, 135, 136, 137, 129};
// Same layout for regular-expression lists: list 1 is 118, lists 2 to 9 are 120 to 127, and list
// 10 is 119.
inline constexpr int kRegexListCommands[10] = {118, 120, 121, 122, 123, 124, 125, 126, 127, 119};

}  // namespace cmd
