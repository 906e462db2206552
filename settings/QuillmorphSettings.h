#pragma once
// Everything the program keeps between runs, as one plain object: the list descriptors, the
// display settings, the editor font, the memo lines, the search and replace histories, the
// search/replace rule set, the batch dialog's position, the main window's size and the recent
// files. The main frame loads it once when it is created and saves it once when it closes;
// dialogs, the batch run and qmorph read and change the fields directly.
//
// File layout (section: keys), every key read with the default given here when it is missing:
//   "Replace Item":       replace<i> replaceName<i> filter<i> 2filter<i> 3filter<i>  (plain)
//                         quillmorph<i> quillmorphName<i>                           (regex)
//                         JavaScript<i> JavaScriptName<i>                           (scripts)
//                         i = 0..29, giving list numbers 1..30
//   "Setting Item":       Tatob CrlfOrLf TAB_SIZE ShowTAB ShowSpace ShowFullSpace FontName
//                         FontHight FontWeight FontCharSet FontOutPrecision FontClipPrecision
//                         FontQuality FontPitchAndFamily ModeType vmt_line vmt<i>
//   "Dialog Setting":     DLG_X DLG_Y
//   "Batch Item":         path mask
//   "Search and Replace": SCN search<i> RPN replace<i>
//   "BatchReplace":       BatchRepalce_IsReg BatchRepalce_Advanced GRID_SEARCH<i> GRID_REPLACE<i>
//   "MainWindow Setting": Width Height
//   "Recent File List":   File1..File10          "Settings": PreviewPages
// The key names (misspellings included) are the ones existing settings files hold.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ListDescriptor.h"
#include "settings/SearchReplaceRuleSet.h"

class PrivateProfile;

// Histories hold at most this many entries; a larger count in the file is cut to it.
inline constexpr int kHistoryMax = 51;
// The recent-file list holds at most this many paths.
inline constexpr int kRecentFileMax = 10;

// The eight stored fields of the editor font (a Windows logical-font record in the file; the
// view maps them onto a QFont). An empty face name means the system's fixed font.
struct FontSettings {
  std::u16string faceName;  // "FontName"
  int32_t height = 0;       // "FontHight"
  int32_t weight = 0;
  int32_t charSet = 0;
  int32_t outPrecision = 0;
  int32_t clipPrecision = 0;
  int32_t quality = 0;
  int32_t pitchAndFamily = 0;

  bool operator==(const FontSettings&) const = default;
};

struct QuillmorphSettings {
  // 30 each, index i holding number i + 1 with kind Plain, Regex and Script. Loading always
  // makes all 30; saving writes the descriptors present, in order.
  std::vector<ListDescriptor> plainLists;
  std::vector<ListDescriptor> regexLists;
  std::vector<ListDescriptor> scripts;

  int32_t direction = 0;      // "Tatob": 0 "A->B", 1 "A<-B", for every plain list and lookup
  int32_t lineEndMode = 0;    // "CrlfOrLf": 0 Enter types CR LF, 1 LF
  int32_t tabSize = 1;        // "TAB_SIZE": the view uses 8 for a value below 1
  int32_t showTab = 0;        // non-zero: marks drawn for tabs,
  int32_t showSpace = 0;      //   blanks,
  int32_t showFullSpace = 0;  //   and full-width blanks (U+3000)
  FontSettings font;
  int32_t modeType = 0;       // highlight mode (0..7) of the next new document

  // The memo bar's text, one entry per line without its line end ("vmt_line", "vmt<i>").
  std::vector<std::u16string> memoLines;

  int32_t batchReplaceDialogX = 0;  // "DLG_X", "DLG_Y": left and top of the rule-set dialog
  int32_t batchReplaceDialogY = 0;

  // The folder and the file masks (separated by ';') the batch file dialog last used.
  std::u16string batchPath;  // "path"
  std::u16string batchMask;  // "mask"

  // Most recent first, at most kHistoryMax entries each ("SCN"/"search<i>", "RPN"/"replace<i>").
  std::vector<std::u16string> searchHistory;
  std::vector<std::u16string> replaceHistory;

  SearchReplaceRuleSet ruleSet;  // "BatchReplace"

  int32_t windowWidth = 0;   // "Width", "Height": outer size of the main window; 0 = never saved
  int32_t windowHeight = 0;

  // The framework's part of the file: most recent first, at most kRecentFileMax paths
  // ("File1" is the first), and the print preview's page count.
  std::vector<std::u16string> recentFiles;
  int32_t previewPages = 0;

  bool operator==(const QuillmorphSettings&) const = default;
};

// A settings object holding every default: 30 undefined descriptors of each family, tab size 1,
// CR LF line ends, empty histories, memo, rule set and recent files.
QuillmorphSettings DefaultSettings();

// Reads every key of `file` into `settings` (which is first reset to the defaults). A missing
// file is not an error: the defaults stand. Returns false, with a reason in `error`, when the
// file exists but cannot be read; the caller should then not save over it (SaveSettings
// re-reads the file and refuses as well).
bool LoadSettings(const std::filesystem::path& file, QuillmorphSettings& settings,
                  std::string* error = nullptr);

// Writes every key into `file`, keeping every other section, key, comment and blank line of
// it as it was, in the text form the file already has (a new file is UTF-8). The folder is
// created when missing; the write is atomic, so a failure leaves the old file whole and
// returns false with a reason.
bool SaveSettings(const std::filesystem::path& file, const QuillmorphSettings& settings,
                  std::string* error = nullptr);

// The same two steps on a profile in memory (used by the two functions above and by tests).
QuillmorphSettings ReadSettings(const PrivateProfile& profile);
void WriteSettings(const QuillmorphSettings& settings, PrivateProfile& profile);

// --- Helpers for the frame and the dialogs -------------------------------------------------

// Where and how big the main window opens: the stored size at the desktop's default position,
// or 500 x 500 at (300, 200) when no usable size is stored (either value 0 or below).
struct InitialWindowGeometry {
  int32_t x = 300;
  int32_t y = 200;
  int32_t width = 500;
  int32_t height = 500;
  bool defaultPosition = false;  // true: place the window where the desktop chooses (x, y unused)
};
InitialWindowGeometry MainWindowGeometry(const QuillmorphSettings& settings);

// The memo text made of its lines, each followed by `lineEnd`.
std::u16string MemoTextFromLines(const std::vector<std::u16string>& lines,
                                 std::u16string_view lineEnd = u"\r\n");
// The memo's lines: split at CR LF, LF or CR; a line end at the very end makes no extra empty
// line, so text -> lines -> text is stable across sessions.
std::vector<std::u16string> MemoLinesFromText(std::u16string_view text);

// Puts `text` at the top of a history: equal entries (code-unit comparison, case counts) are
// removed first, and the history is cut to kHistoryMax entries.
void AddToHistory(std::vector<std::u16string>& history, std::u16string_view text);

// Puts `path` at the top of the recent-file list, without duplicates, cut to kRecentFileMax.
void AddToRecentFiles(std::vector<std::u16string>& recentFiles, std::u16string_view path);
