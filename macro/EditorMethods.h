#pragma once
// The handlers of the methods this editor carries out: commands by name (EditorCommands.cpp),
// functions by id (EditorFunctions.cpp). `name` is the method's name, for error texts.

#include <QString>
#include <string_view>
#include <vector>

#include "macro/EditorCalls.h"

class CEditorObject;

using EditorHandler = ScriptCallResult (*)(CEditorObject& editor, const std::vector<ScriptValue>& args,
                                          const QString& name);
using EditorCommand = EditorHandler;
using EditorFunction = EditorHandler;

// Null when the command (function) has no counterpart in this editor.
EditorCommand FindEditorCommand(std::u16string_view name);
EditorFunction FindEditorFunction(int32_t id);

// The names the command handlers are registered under, in table order.
std::vector<std::u16string_view> CarriedOutCommands();
