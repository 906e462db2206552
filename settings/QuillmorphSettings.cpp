/*
 * Maps QuillmorphSettings to and from a PrivateProfile and the settings file, and adds small
 * helpers the frame and dialogs use on the loaded object. ReadSettings starts from DefaultSettings
 * and reads each key, and WriteSettings writes each field back under the same names. LoadSettings
 * and SaveSettings wrap those two around a profile loaded from disk; SaveSettings loads the file
 * again before writing, so keys it does not manage are kept. Key builds the numbered keys, counts
 * read from the file are clamped before use, and the writers keep counts and entries in step so
 * the next read finds what was written.
 */
#include "settings/QuillmorphSettings.h"

#include <algorithm>
#include <system_error>

#include "settings/PrivateProfile.h"

namespace {

// Section names shared by ReadSettings and WriteSettings, so both sides address the same sections.
constexpr std::u16string_view kReplaceItem = u"Replace Item";
constexpr std::u16string_view kSettingItem = u"Setting Item";
constexpr std::u16string_view kDialogSetting = u"Dialog Setting";
constexpr std::u16string_view kSearchAndReplace = u"Search and Replace";
constexpr std::u16string_view kBatchReplace = u"BatchReplace";
constexpr std::u16string_view kBatchItem = u"Batch Item";
constexpr std::u16string_view kMainWindow = u"MainWindow Setting";
constexpr std::u16string_view kRecentFileList = u"Recent File List";
constexpr std::u16string_view kFrameworkSettings = u"Settings";

// "prefix<n>": the numbered keys of the file.
std::u16string Key(std::u16string_view prefix, size_t n) {
  // Widens the decimal digits one by one, which works because they are ASCII; e.g. Key(u"replace",
  // 12) gives u"replace12".
  std::u16string key(prefix);
  for (char c : std::to_string(n)) key.push_back(static_cast<char16_t>(c));
  return key;
}

// Reads one descriptor per slot, kListsPerKind in all whatever the file holds. Slot i is read from
// keys with suffix i but gets list number i + 1, so "replace0" feeds list 1. Only plain lists
// carry the three filter keys.
std::vector<ListDescriptor> ReadFamily(const PrivateProfile& p, ListKind kind) {
  std::vector<ListDescriptor> family(kListsPerKind);
  for (size_t i = 0; i < family.size(); ++i) {
    const int32_t number = static_cast<int32_t>(i) + 1;
    switch (kind) {
      case ListKind::Plain:
        family[i].Set(number, kind, p.GetString(kReplaceItem, Key(u"replace", i)),
                      p.GetString(kReplaceItem, Key(u"replaceName", i)),
                      p.GetString(kReplaceItem, Key(u"filter", i)),
                      p.GetString(kReplaceItem, Key(u"2filter", i)),
                      p.GetString(kReplaceItem, Key(u"3filter", i)));
        break;
      case ListKind::Regex:
        family[i].Set(number, kind, p.GetString(kReplaceItem, Key(u"quillmorph", i)),
                      p.GetString(kReplaceItem, Key(u"quillmorphName", i)));
        break;
      case ListKind::Script:
        family[i].Set(number, kind, p.GetString(kReplaceItem, Key(u"JavaScript", i)),
                      p.GetString(kReplaceItem, Key(u"JavaScriptName", i)));
        break;
    }
  }
  return family;
}

// Mirror of ReadFamily with the same key names and zero-based suffixes; it writes only as many
// slots as the vector holds and writes no keys for slots beyond its size.
void WriteFamily(PrivateProfile& p, const std::vector<ListDescriptor>& family, ListKind kind) {
  for (size_t i = 0; i < family.size(); ++i) {
    const ListDescriptor& d = family[i];
    switch (kind) {
      case ListKind::Plain:
        p.WriteString(kReplaceItem, Key(u"replace", i), d.path);
        p.WriteString(kReplaceItem, Key(u"replaceName", i), d.name);
        p.WriteString(kReplaceItem, Key(u"filter", i), d.filterPattern);
        p.WriteString(kReplaceItem, Key(u"2filter", i), d.foundTemplate);
        p.WriteString(kReplaceItem, Key(u"3filter", i), d.notFoundTemplate);
        break;
      case ListKind::Regex:
        p.WriteString(kReplaceItem, Key(u"quillmorph", i), d.path);
        p.WriteString(kReplaceItem, Key(u"quillmorphName", i), d.name);
        break;
      case ListKind::Script:
        p.WriteString(kReplaceItem, Key(u"JavaScript", i), d.path);
        p.WriteString(kReplaceItem, Key(u"JavaScriptName", i), d.name);
        break;
    }
  }
}

// A count read from the file, kept within 0..limit. A file may claim any number; only the
// entries that can exist are read, so a huge count cannot make loading crawl.
size_t ClampedCount(int32_t stored, size_t limit) {
  // Example: a stored -3 gives 0, and a stored 500 with limit 51 gives 51. The sign check comes
  // first, so the cast to size_t never sees a negative value.
  if (stored <= 0) return 0;
  return std::min(static_cast<size_t>(stored), limit);
}

// Reads prefix0 .. prefix<count-1> in order and pushes a string for every key, so the result
// always has exactly count entries.
std::vector<std::u16string> ReadNumbered(const PrivateProfile& p, std::u16string_view section,
                                         std::u16string_view prefix, size_t count) {
  std::vector<std::u16string> entries;
  entries.reserve(count);
  for (size_t i = 0; i < count; ++i) entries.push_back(p.GetString(section, Key(prefix, i)));
  return entries;
}

// Writes the smaller of limit and the vector size, with the zero-based suffixes ReadNumbered
// expects.
void WriteNumbered(PrivateProfile& p, std::u16string_view section, std::u16string_view prefix,
                   const std::vector<std::u16string>& entries, size_t limit) {
  for (size_t i = 0; i < entries.size() && i < limit; ++i) {
    p.WriteString(section, Key(prefix, i), entries[i]);
  }
}

}  // namespace

// Builds kListsPerKind empty descriptors per family through MakeListDescriptor, numbered from 1;
// every other field keeps its in-class default.
QuillmorphSettings DefaultSettings() {
  QuillmorphSettings s;
  for (int i = 0; i < kListsPerKind; ++i) {
    s.plainLists.push_back(MakeListDescriptor(i + 1, ListKind::Plain, {}, {}));
    s.regexLists.push_back(MakeListDescriptor(i + 1, ListKind::Regex, {}, {}));
    s.scripts.push_back(MakeListDescriptor(i + 1, ListKind::Script, {}, {}));
  }
  return s;
}

QuillmorphSettings ReadSettings(const PrivateProfile& p) {
  // Starting from the defaults means recentFiles, which is appended to below, begins empty; each
  // family is then replaced wholesale by ReadFamily.
  QuillmorphSettings s = DefaultSettings();
  s.plainLists = ReadFamily(p, ListKind::Plain);
  s.regexLists = ReadFamily(p, ListKind::Regex);
  s.scripts = ReadFamily(p, ListKind::Script);

  s.direction = p.GetInt(kSettingItem, u"Tatob", 0);
  s.lineEndMode = p.GetInt(kSettingItem, u"CrlfOrLf", 0);
  // TAB_SIZE alone defaults to 1 here, the same as the struct's own default.
  s.tabSize = p.GetInt(kSettingItem, u"TAB_SIZE", 1);
  s.showTab = p.GetInt(kSettingItem, u"ShowTAB", 0);
  s.showSpace = p.GetInt(kSettingItem, u"ShowSpace", 0);
  s.showFullSpace = p.GetInt(kSettingItem, u"ShowFullSpace", 0);
  s.font.faceName = p.GetString(kSettingItem, u"FontName");
  s.font.height = p.GetInt(kSettingItem, u"FontHight", 0);
  s.font.weight = p.GetInt(kSettingItem, u"FontWeight", 0);
  s.font.charSet = p.GetInt(kSettingItem, u"FontCharSet", 0);
  s.font.outPrecision = p.GetInt(kSettingItem, u"FontOutPrecision", 0);
  s.font.clipPrecision = p.GetInt(kSettingItem, u"FontClipPrecision", 0);
  s.font.quality = p.GetInt(kSettingItem, u"FontQuality", 0);
  s.font.pitchAndFamily = p.GetInt(kSettingItem, u"FontPitchAndFamily", 0);
  s.modeType = p.GetInt(kSettingItem, u"ModeType", 0);
  // The memo has no fixed limit; it cannot hold more lines than the section has entries.
  s.memoLines = ReadNumbered(p, kSettingItem, u"vmt",
                             ClampedCount(p.GetInt(kSettingItem, u"vmt_line", 0),
                                          p.EntryCount(kSettingItem)));

  s.batchReplaceDialogX = p.GetInt(kDialogSetting, u"DLG_X", 0);
  s.batchReplaceDialogY = p.GetInt(kDialogSetting, u"DLG_Y", 0);
  s.batchPath = p.GetString(kBatchItem, u"path");
  s.batchMask = p.GetString(kBatchItem, u"mask");

  // SCN and RPN decide how many search<i> and replace<i> keys are read; e.g. SCN=3 reads
  // search0..search2 and ignores any search3 left in the file.
  s.searchHistory = ReadNumbered(p, kSearchAndReplace, u"search",
                                 ClampedCount(p.GetInt(kSearchAndReplace, u"SCN", 0), kHistoryMax));
  s.replaceHistory = ReadNumbered(p, kSearchAndReplace, u"replace",
                                  ClampedCount(p.GetInt(kSearchAndReplace, u"RPN", 0), kHistoryMax));

  // Any non-zero stored value counts as true; the writer stores 1 or 0.
  s.ruleSet.isRegex = p.GetInt(kBatchReplace, u"BatchRepalce_IsReg", 0) != 0;
  s.ruleSet.advanced = p.GetInt(kBatchReplace, u"BatchRepalce_Advanced", 0) != 0;
  // All kRuleSetRows rows are read whatever their content, row 0 included, so the dialog's pair
  // comes from the same section as the grid.
  for (size_t i = 0; i < kRuleSetRows; ++i) {
    s.ruleSet.search[i] = p.GetString(kBatchReplace, Key(u"GRID_SEARCH", i));
    s.ruleSet.replace[i] = p.GetString(kBatchReplace, Key(u"GRID_REPLACE", i));
  }

  s.windowWidth = p.GetInt(kMainWindow, u"Width", 0);
  s.windowHeight = p.GetInt(kMainWindow, u"Height", 0);

  // The framework numbers its entries from 1 and stops at the first one missing.
  for (size_t i = 1; i <= kRecentFileMax; ++i) {
    // Example: with File1 and File2 present and File3 empty, two paths are read; a File4 after the
    // gap is never reached.
    std::u16string path = p.GetString(kRecentFileList, Key(u"File", i));
    if (path.empty()) break;
    s.recentFiles.push_back(std::move(path));
  }
  s.previewPages = p.GetInt(kFrameworkSettings, u"PreviewPages", 0);
  return s;
}

void WriteSettings(const QuillmorphSettings& s, PrivateProfile& p) {
  WriteFamily(p, s.plainLists, ListKind::Plain);
  WriteFamily(p, s.regexLists, ListKind::Regex);
  WriteFamily(p, s.scripts, ListKind::Script);

  p.WriteInt(kSettingItem, u"Tatob", s.direction);
  p.WriteInt(kSettingItem, u"CrlfOrLf", s.lineEndMode);
  p.WriteInt(kSettingItem, u"TAB_SIZE", s.tabSize);
  p.WriteInt(kSettingItem, u"ShowTAB", s.showTab);
  p.WriteInt(kSettingItem, u"ShowSpace", s.showSpace);
  p.WriteInt(kSettingItem, u"ShowFullSpace", s.showFullSpace);
  p.WriteString(kSettingItem, u"FontName", s.font.faceName);
  p.WriteInt(kSettingItem, u"FontHight", s.font.height);
  p.WriteInt(kSettingItem, u"FontWeight", s.font.weight);
  p.WriteInt(kSettingItem, u"FontCharSet", s.font.charSet);
  p.WriteInt(kSettingItem, u"FontOutPrecision", s.font.outPrecision);
  p.WriteInt(kSettingItem, u"FontClipPrecision", s.font.clipPrecision);
  p.WriteInt(kSettingItem, u"FontQuality", s.font.quality);
  p.WriteInt(kSettingItem, u"FontPitchAndFamily", s.font.pitchAndFamily);
  p.WriteInt(kSettingItem, u"ModeType", s.modeType);
  // The count written is the full number of memo lines, and WriteNumbered gets that same number as
  // its limit, so every line is written.
  p.WriteInt(kSettingItem, u"vmt_line", static_cast<int32_t>(s.memoLines.size()));
  WriteNumbered(p, kSettingItem, u"vmt", s.memoLines, s.memoLines.size());

  p.WriteInt(kDialogSetting, u"DLG_X", s.batchReplaceDialogX);
  p.WriteInt(kDialogSetting, u"DLG_Y", s.batchReplaceDialogY);
  p.WriteString(kBatchItem, u"path", s.batchPath);
  p.WriteString(kBatchItem, u"mask", s.batchMask);

  // The counts are cut to kHistoryMax before they are stored, so SCN and RPN equal the number of
  // search<i> and replace<i> keys written in this call.
  const size_t scn = std::min<size_t>(s.searchHistory.size(), kHistoryMax);
  const size_t rpn = std::min<size_t>(s.replaceHistory.size(), kHistoryMax);
  p.WriteInt(kSearchAndReplace, u"SCN", static_cast<int32_t>(scn));
  WriteNumbered(p, kSearchAndReplace, u"search", s.searchHistory, scn);
  p.WriteInt(kSearchAndReplace, u"RPN", static_cast<int32_t>(rpn));
  WriteNumbered(p, kSearchAndReplace, u"replace", s.replaceHistory, rpn);

  p.WriteInt(kBatchReplace, u"BatchRepalce_IsReg", s.ruleSet.isRegex ? 1 : 0);
  p.WriteInt(kBatchReplace, u"BatchRepalce_Advanced", s.ruleSet.advanced ? 1 : 0);
  for (size_t i = 0; i < kRuleSetRows; ++i) {
    p.WriteString(kBatchReplace, Key(u"GRID_SEARCH", i), s.ruleSet.search[i]);
    p.WriteString(kBatchReplace, Key(u"GRID_REPLACE", i), s.ruleSet.replace[i]);
  }

  p.WriteInt(kMainWindow, u"Width", s.windowWidth);
  p.WriteInt(kMainWindow, u"Height", s.windowHeight);

  // The framework rewrites its list whole: the entries held, and no stale ones after them.
  size_t written = 0;
  // Empty paths are skipped without using up a number, keeping File1..Filen contiguous for a
  // reader that stops at the first empty entry; e.g. {"a", "", "b"} becomes File1=a and File2=b,
  // and File3..File10 are deleted.
  for (const std::u16string& path : s.recentFiles) {
    if (written == kRecentFileMax) break;
    if (path.empty()) continue;
    p.WriteString(kRecentFileList, Key(u"File", ++written), path);
  }
  for (size_t i = written + 1; i <= kRecentFileMax; ++i) p.DeleteKey(kRecentFileList, Key(u"File", i));
  // A zero count is not written, so whatever PreviewPages value the file already holds stays as it
  // was.
  if (s.previewPages != 0) p.WriteInt(kFrameworkSettings, u"PreviewPages", s.previewPages);
}

bool LoadSettings(const std::filesystem::path& file, QuillmorphSettings& settings,
                  std::string* error) {
  // settings is overwritten from the profile whether or not Load succeeded; a failed read shows
  // only in the return value and in error.
  PrivateProfile profile;
  const bool ok = profile.Load(file, error);
  settings = ReadSettings(profile);
  return ok;
}

bool SaveSettings(const std::filesystem::path& file, const QuillmorphSettings& settings,
                  std::string* error) {
  // Read the file as it is now, so that whatever else it holds (keys of other versions, the
  // user's comments, edits made while the program ran) is kept.
  PrivateProfile profile;
  if (!profile.Load(file, error)) return false;
  WriteSettings(settings, profile);
  // A bare file name has an empty parent and needs no folder. Otherwise the folder is created with
  // the error_code form, so a failure is reported through error rather than thrown.
  const std::filesystem::path folder = file.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      if (error) *error = folder.string() + ": " + ec.message();
      return false;
    }
  }
  return profile.Save(file, error);
}

// --- Helpers --------------------------------------------------------------------------------

InitialWindowGeometry MainWindowGeometry(const QuillmorphSettings& s) {
  // Example: a stored 800 x 0 keeps all four defaults, while 800 x 600 sets the size and lets the
  // desktop choose the position.
  InitialWindowGeometry g;
  // Negative sizes are as unusable as 0: they come from a damaged or hand-edited file.
  if (s.windowWidth > 0 && s.windowHeight > 0) {
    g.width = s.windowWidth;
    g.height = s.windowHeight;
    g.defaultPosition = true;
  }
  return g;
}

std::u16string MemoTextFromLines(const std::vector<std::u16string>& lines,
                                 std::u16string_view lineEnd) {
  // Every line, the last included, is followed by lineEnd, so {"a", "b"} gives "a\r\nb\r\n" and an
  // empty vector gives an empty text.
  std::u16string text;
  for (const std::u16string& line : lines) {
    text += line;
    text += lineEnd;
  }
  return text;
}

std::vector<std::u16string> MemoLinesFromText(std::u16string_view text) {
  std::vector<std::u16string> lines;
  // Each pass takes the text up to the next CR or LF and steps over that character, plus an LF
  // right after a CR. The loop ends when start reaches the size, which is why a final line end
  // adds no empty line. Example: "a\r\n\nb" gives "a", "", "b", and "a\r\n\r\n" gives "a", "".
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == u'\r' && start < text.size() && text[start] == u'\n') ++start;
  }
  return lines;
}

void AddToHistory(std::vector<std::u16string>& history, std::u16string_view text) {
  // Duplicates are removed before the insert, so an existing entry moves to the top instead of
  // appearing twice; e.g. {x, y, z} plus y gives {y, x, z}. The cut afterwards drops the oldest
  // entries.
  std::erase_if(history, [text](const std::u16string& e) { return e == text; });
  history.insert(history.begin(), std::u16string(text));
  if (history.size() > kHistoryMax) history.resize(kHistoryMax);
}

void AddToRecentFiles(std::vector<std::u16string>& recentFiles, std::u16string_view path) {
  // An empty path is ignored, the same rule WriteSettings applies when it skips empty entries.
  if (path.empty()) return;
  std::erase_if(recentFiles, [path](const std::u16string& e) { return e == path; });
  recentFiles.insert(recentFiles.begin(), std::u16string(path));
  if (recentFiles.size() > kRecentFileMax) recentFiles.resize(kRecentFileMax);
}
