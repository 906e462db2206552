#pragma once
// A value crossing between the script and the editor: what a script passed as an argument, or
// what a function gives back. It is plain data, so it can be handed from the script's thread
// to the GUI thread and back.

#include <QString>
#include <cstdint>
#include <optional>

struct ScriptValue {
  enum class Type { Empty, Null, Bool, Number, Text };
  Type type = Type::Empty;
  bool boolean = false;
  double number = 0;
  // The value as the script itself turns it into text (for every type but Empty and Null).
  QString text;

  static ScriptValue Number(double n, QString asText) { return {Type::Number, false, n, std::move(asText)}; }
  static ScriptValue Text(QString s) { return {Type::Text, false, 0, std::move(s)}; }
  static ScriptValue Bool(bool b) { return {Type::Bool, b, 0, b ? QStringLiteral("true") : QStringLiteral("false")}; }

  // A command's argument as text: nothing (undefined or null) is the empty text.
  QString ToText() const;
  // A function's whole-number argument: a number rounded to the nearest (halves to even), a
  // text that reads as one, true as -1 and false as 0, nothing as 0. None when the value is not
  // a number or lies outside 32 bits.
  std::optional<int32_t> ToInt() const;
};
