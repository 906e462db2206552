/*
 * Finds a script path's extension and whether an engine runs it.
 */
#include "macro/ScriptEngines.h"

QString ScriptExtension(const QString& path) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // In "dir.v2/run" a slash follows the last dot, so the result is empty.
  if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0) return {};
  return path.mid(dot + 1);
}

bool HasScriptEngine(const QString& extension) {
  const QString ext = extension.toLower();
  return ext == QLatin1String("js") || ext == QLatin1String("jse");
}
