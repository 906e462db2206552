#pragma once
// The script's side of the Editor object: lives on the script's thread, turns the arguments of
// a call into plain values, hands the call to the GUI thread and waits for its result. A
// failed call becomes a runtime error of the script.

#include <QJSValue>
#include <QObject>
#include <functional>

#include "macro/EditorCalls.h"

class QJSEngine;

class CScriptBridge : public QObject {
  Q_OBJECT
public:
  // `carry` performs the call on the GUI thread and returns its result.
  using Carry = std::function<ScriptCallResult(const EditorMethod& method, std::vector<ScriptValue>& args)>;
  CScriptBridge(QJSEngine& engine, Carry carry);

  // The JavaScript the Editor object is made of: a Proxy whose properties are the methods,
  // named in any case. Evaluated once per run; its value is the object.
  static QString ProxySource();

  // Called by the Proxy with the name as the script wrote it and the arguments as an array.
  Q_INVOKABLE QJSValue call(int index, const QJSValue& args);
  // The method position of `name` (any case), or -1.
  Q_INVOKABLE int find(const QString& name) const;

  long long calls = 0;
  int lastMethod = -1;

private:
  QJSEngine& engine_;
  Carry carry_;
};
