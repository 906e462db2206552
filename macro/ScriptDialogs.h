#pragma once
// The windows a script can open: message boxes, the input box and the file dialogs. The
// editor shows Qt's dialogs; tests put answers of their own in place.

#include <QString>
#include <functional>
#include <optional>

class QWidget;

struct ScriptDialogs {
  // Message box styles and answers, numbered as scripts expect them.
  static constexpr int Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
  static constexpr int NoIcon = 0, Error = 0x10, Question = 0x20, Warning = 0x30, Information = 0x40;
  static constexpr int IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7;

  // `style` holds the buttons in its low four bits and the icon in the next four; the answer
  // is the button chosen (closing the box counts as Cancel, or as the only button).
  std::function<int(const QString& text, const QString& caption, int style)> messageBox;
  // The text entered, or nothing when cancelled; at most `maxLength` characters (0: no limit).
  std::function<std::optional<QString>(const QString& prompt, const QString& initial, int maxLength)> inputBox;
  // A path chosen, or the empty text when cancelled.
  std::function<QString(const QString& start, const QString& filter)> openFile;
  std::function<QString(const QString& start, const QString& filter)> saveFile;
  std::function<QString(const QString& start, const QString& caption)> folder;

  // Qt's dialogs over `parent`.
  static ScriptDialogs Standard(QWidget* parent);
};
