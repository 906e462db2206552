#pragma once
// What a running script reaches through its Editor object: one call of a method with its
// arguments, carried out on the GUI thread.

#include <QString>
#include <vector>

#include "macro/EditorMethodTable.h"
#include "macro/ScriptValue.h"

struct ScriptCallResult {
  // False stops the script with a runtime error whose text is `error`.
  bool ok = true;
  ScriptValue value;
  QString error;

  static ScriptCallResult Value(ScriptValue v) { return {true, std::move(v), {}}; }
  static ScriptCallResult Fail(QString text) { return {false, {}, std::move(text)}; }
};

class IEditorCalls {
public:
  virtual ~IEditorCalls() = default;
  virtual ScriptCallResult Call(const EditorMethod& method, const std::vector<ScriptValue>& args) = 0;
};
