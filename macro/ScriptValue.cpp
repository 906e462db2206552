/*
 * Converts a script value for an editor call: to text, where undefined and null become empty, or
 * to a 32-bit whole number, where text is trimmed and read as a double and then rounded the same
 * way as a number.
 */
#include "macro/ScriptValue.h"

#include <cmath>
#include <limits>

namespace {

std::optional<int32_t> Rounded(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // nearbyint in the default rounding mode sends halves to even, so 2.5 gives 2 and 3.5 gives 4; a
  // result outside the int32 range gives no value.
  const double rounded = std::nearbyint(value);
  if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(rounded);
}

}  // namespace

QString ScriptValue::ToText() const {
  return type == Type::Empty || type == Type::Null ? QString() : text;
}

std::optional<int32_t> ScriptValue::ToInt() const {
  switch (type) {
    case Type::Empty: return 0;
    case Type::Null: return std::nullopt;
    case Type::Bool: return boolean ? -1 : 0;
    case Type::Number: return Rounded(number);
    case Type::Text: {
      bool ok = false;
      const double value = text.trimmed().toDouble(&ok);
      return ok ? Rounded(value) : std::nullopt;
    }
  }
  return std::nullopt;
}
