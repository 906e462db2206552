#pragma once
// Which script files can run: the engine registry by file extension, and the extension of a
// script's path.

#include <QString>

// The text after the last "." of the path when no "/" follows it; otherwise empty.
QString ScriptExtension(const QString& path);

// Whether an engine runs files with this extension (any case): "js" and "jse" run on the
// JavaScript engine.
bool HasScriptEngine(const QString& extension);
