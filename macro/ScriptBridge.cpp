/*
 * Converts values between the JavaScript engine and ScriptValue, and gives the Proxy built from
 * ProxySource its find and call. find maps a name to its position in EditorMethods(); the Proxy
 * caches that position and passes it back to call. call checks the position, converts the argument
 * array, counts the call, hands it to carry_ and turns a failed result into a thrown script error.
 */
#include "macro/ScriptBridge.h"

#include <QJSEngine>

namespace {

ScriptValue FromScript(const QJSValue& v) {
  if (v.isUndefined()) return {};
  // null is kept apart from undefined, which becomes the Empty value.
  if (v.isNull()) return {ScriptValue::Type::Null, false, 0, {}};
  if (v.isBool()) return ScriptValue::Bool(v.toBool());
  // A number also carries the engine's text form of it, so 3 arrives with the text "3".
  if (v.isNumber()) return ScriptValue::Number(v.toNumber(), v.toString());
  // Anything else, objects and arrays included, arrives as its string form.
  return ScriptValue::Text(v.toString());
}

QJSValue ToScript(const ScriptValue& v) {
  switch (v.type) {
    case ScriptValue::Type::Empty: return QJSValue(QJSValue::UndefinedValue);
    case ScriptValue::Type::Null: return QJSValue(QJSValue::NullValue);
    case ScriptValue::Type::Bool: return QJSValue(v.boolean);
    case ScriptValue::Type::Number: return QJSValue(v.number);
    case ScriptValue::Type::Text: return QJSValue(v.text);
  }
  return {};
}

}  // namespace

CScriptBridge::CScriptBridge(QJSEngine& engine, Carry carry) : engine_(engine), carry_(std::move(carry)) {}

QString CScriptBridge::ProxySource() {
  // The Proxy stands between the script and the bridge. Inside `with`, a bare name is looked
  // up on it first: it claims only method names, and none that the script declared itself as
  // a global, so the script's own variables (say `left` or `count`) keep working. Each method
  // is made once and kept, so a loop of calls makes no new functions.
  return QStringLiteral(R"JS(
(function (bridge, global) {
  var made = Object.create(null);
  // Every bare name of the script passes the `has` trap, so the answer for each name is kept:
  // the names a script spells are few.
  var positions = Object.create(null);
  function find(name) {
    var index = positions[name];
    if (index === undefined) index = positions[name] = bridge.find(name);
    return index;
  }
  // Names computed at run time (Editor[name]) may be any number: only methods are kept.
  function findComputed(name) {
    var index = positions[name];
    if (index !== undefined) return index;
    index = bridge.find(name);
    if (index >= 0) positions[name] = index;
    return index;
  }
  function method(name) {
    if (typeof name !== 'string') return undefined;
    var index = findComputed(name);
    if (index < 0) return undefined;
    var f = made[index];
    if (!f) {
      f = function () { return bridge.call(index, Array.prototype.slice.call(arguments)); };
      made[index] = f;
    }
    return f;
  }
  return new Proxy(Object.create(null), {
    has: function (target, name) {
      if (typeof name !== 'string' || find(name) < 0) return false;
      return !Object.prototype.hasOwnProperty.call(global, name);
    },
    get: function (target, name) { return method(name); },
    set: function () { return false; },
    deleteProperty: function () { return false; }
  });
})
)JS");
}

int CScriptBridge::find(const QString& name) const {
  const EditorMethod* method = FindEditorMethod(
      std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()), static_cast<size_t>(name.size())));
  // The position is the found entry's distance from the start of EditorMethods(), so
  // FindEditorMethod must return a pointer into that same table; call indexes the table back with
  // it.
  return method ? static_cast<int>(method - EditorMethods().data()) : -1;
}

QJSValue CScriptBridge::call(int index, const QJSValue& args) {
  const auto methods = EditorMethods();
  // A position outside the table throws a TypeError into the script and returns undefined.
  if (index < 0 || static_cast<size_t>(index) >= methods.size()) {
    engine_.throwError(QJSValue::TypeError, QStringLiteral("Editor has no such method"));
    return {};
  }
  const EditorMethod& method = methods[static_cast<size_t>(index)];
  std::vector<ScriptValue> values;
  // args is the array the Proxy built with slice; a missing length reads as 0, and a negative one
  // gives no arguments.
  const int count = args.property(QStringLiteral("length")).toInt();
  values.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) values.push_back(FromScript(args.property(static_cast<quint32>(i))));
  // The counters are set before carry_ runs, so a call that fails still counts and is named as the
  // last call.
  ++calls;
  lastMethod = index;
  const ScriptCallResult result = carry_(method, values);
  if (!result.ok) {
    // The thrown error is what the script sees; the empty value returned here is not used.
    engine_.throwError(QJSValue::GenericError, result.error);
    return {};
  }
  return ToScript(result.value);
}
