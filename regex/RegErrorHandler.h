#pragma once
// The error text of one compile pass (or match state): raising a code stores its fixed
// message and makes the current operation fail. The text dies with its owner.

#include <string>

#include "regex/RegError.h"

namespace qmregex {

class CRegErrorHandler {
public:
  // Always returns false so that a caller can write `return Raise(code);`.
  bool Raise(int code) {
    if (code_ == kRegOk) {  // the first error is the cause; later ones are consequences
      code_ = code;
      text_ = std::u16string(RegErrorMessage(code));
    }
    return false;
  }
  bool Failed() const { return code_ != kRegOk; }
  int ErrorCode() const { return code_; }
  const std::u16string& ErrorText() const { return text_; }

private:
  int code_ = kRegOk;
  std::u16string text_;
};

}  // namespace qmregex
