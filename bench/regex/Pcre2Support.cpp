// Builds and owns the PCRE2 objects the peers use. CompilePcre2 compiles a pattern, creates match
// data and a match context, and with jit set also JIT-compiles it and assigns its own stack to
// that context. Free and the move assignment release the objects and null the pointers, so a freed
// or moved-from Pcre2Code reports Valid() false and is released again harmlessly. Pcre2Message
// turns an error code into ASCII text.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "bench/regex/Pcre2Support.h"

#include <utility>

namespace qmbench {

// Self-move is a no-op. Otherwise this object's objects are freed before it takes the other's, and
// the other is left all null, so its destructor frees nothing.
Pcre2Code& Pcre2Code::operator=(Pcre2Code&& other) noexcept {
  if (this != &other) {
    Free();
    code = std::exchange(other.code, nullptr);
    data = std::exchange(other.data, nullptr);
    context = std::exchange(other.context, nullptr);
    stack = std::exchange(other.stack, nullptr);
  }
  return *this;
}

void Pcre2Code::Free() {
  pcre2_match_data_free(data);
  pcre2_match_context_free(context);
  pcre2_jit_stack_free(stack);
  pcre2_code_free(code);
  code = nullptr;
  data = nullptr;
  context = nullptr;
  stack = nullptr;
}

std::string Pcre2Message(int code) {
  PCRE2_UCHAR16 buffer[256];
  const int n = pcre2_get_error_message(code, buffer, 256);
  std::string out;
  // A negative n (error) runs no iterations and gives an empty string. Non-ASCII units become '?'
  // because the message is narrowed to char.
  for (int i = 0; i < n; ++i) out += static_cast<char>(buffer[i] < 128 ? buffer[i] : '?');
  return out;
}

Pcre2Code CompilePcre2(const std::u16string& pattern, bool jit, std::string& error) {
  Pcre2Code result;
  pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(compileContext, PCRE2_NEWLINE_LF);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  result.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR16>(pattern.data()), pattern.size(),
                              PCRE2_MULTILINE, &errorCode, &errorOffset, compileContext);
  // The compile context is needed only during pcre2_compile, so it is freed right after, success
  // or not.
  pcre2_compile_context_free(compileContext);
  if (result.code == nullptr) {
    error = "compile error at " + std::to_string(errorOffset) + ": " + Pcre2Message(errorCode);
    return result;
  }
  // Match data is sized from the pattern's capture count.
  result.data = pcre2_match_data_create_from_pattern(result.code, nullptr);
  result.context = pcre2_match_context_create(nullptr);
  if (jit) {
    const int rc = pcre2_jit_compile(result.code, PCRE2_JIT_COMPLETE);
    if (rc != 0) {
      error = "JIT compile error: " + Pcre2Message(rc);
      // A JIT failure releases everything, so the result reports Valid() false and the counter's
      // Compile fails.
      result.Free();
      return result;
    }
    result.stack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
    // The JIT stack starts at 32 KiB and grows to at most 1 MiB. It is attached to the same
    // context that pcre2_jit_match receives.
    pcre2_jit_stack_assign(result.context, nullptr, result.stack);
  }
  return result;
}

}  // namespace qmbench
