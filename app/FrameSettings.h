#pragma once
// The values the main frame keeps for the whole run: read from the settings file when the frame
// is made, changed in memory by commands and dialogs, written back when the frame goes away.

#include <QString>
#include <QStringList>
#include <array>

struct ListSlot {
  QString path;
  QString name;
  bool Defined() const { return !path.isEmpty(); }
};

struct FrameSettings {
  // Display.
  int showSpace = 0;
  int showFullSpace = 0;
  int showTab = 0;
  int tabSize = 1;
  int crlfOrLf = 0;  // 0 CR LF, 1 LF
  int modeType = 0;
  // Font, as the eight stored values.
  QString fontName;
  int fontHeight = 0;
  int fontWeight = 0;
  int fontCharSet = 0;
  int fontOutPrecision = 0;
  int fontClipPrecision = 0;
  int fontQuality = 0;
  int fontPitchAndFamily = 0;
  // Main window outer size; 0 means "not stored".
  int width = 0;
  int height = 0;
  // Memo bar lines.
  QStringList memoLines;
  // Lists 1..30 of each family; the menus show the first ten.
  std::array<ListSlot, 30> plainLists;
  std::array<ListSlot, 30> regexLists;
  std::array<ListSlot, 30> scripts;
  // Most recent first, at most 10.
  QStringList recentFiles;
};

// The text a menu shows for list `number` (1-based) of a family: its name, else the file part of
// its path; an undefined list shows `fallbackPrefix` followed by its number.
QString ListDisplayName(const ListSlot& slot, int number, const QString& fallbackPrefix);
