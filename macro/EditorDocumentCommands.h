#pragma once
// The Editor commands that act on the script's document as a whole: closing it, reading it
// again from its file, and the line-end mode for typing.

#include "core/TextEncoding.h"
#include "macro/EditorMethods.h"

ScriptCallResult FileCloseCommand(CEditorObject& e, const std::vector<ScriptValue>& args, const QString& name);
// FileReopen reads the file in the encoding detected; the others in the one they name.
template <TextEncoding encoding>
ScriptCallResult FileReopenCommand(CEditorObject& e, const std::vector<ScriptValue>& args, const QString& name);
ScriptCallResult ChgmodEolCommand(CEditorObject& e, const std::vector<ScriptValue>& args, const QString& name);
