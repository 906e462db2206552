#pragma once
// How a script run ended.

#include <QString>

struct ScriptOutcome {
  enum class Kind { Finished, Error, Interrupted };
  Kind kind = Kind::Finished;
  // The script engine's name for the kind of error ("SyntaxError", "TypeError", ...) and its
  // description.
  QString errorName;
  QString description;
  // Where in the script file the run stopped, counted from 1; 0 when the engine did not say.
  int line = 0;
  int column = 0;
  // How many Editor calls the script made, and the name of the last one.
  long long calls = 0;
  QString lastCall;
};
