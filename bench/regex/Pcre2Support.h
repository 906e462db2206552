#pragma once
// A compiled PCRE2 16-bit pattern with its match data and match context, shared by the
// match counter and the substitution benchmark. Include after defining
// PCRE2_CODE_UNIT_WIDTH 16 and including <pcre2.h>.

#include <string>
#include <utility>

namespace qmbench {

struct Pcre2Code {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* stack = nullptr;

  Pcre2Code() = default;
  Pcre2Code(const Pcre2Code&) = delete;
  Pcre2Code& operator=(const Pcre2Code&) = delete;
  Pcre2Code(Pcre2Code&& other) noexcept { *this = std::move(other); }
  Pcre2Code& operator=(Pcre2Code&& other) noexcept;
  ~Pcre2Code() { Free(); }

  bool Valid() const { return code != nullptr; }
  void Free();
};

// Compiles pattern in multi-line mode with LF line ends, code-unit semantics (no PCRE2_UTF),
// and, when jit is set, JIT-compiles it with a JIT stack of 1 MB. Invalid on failure.
Pcre2Code CompilePcre2(const std::u16string& pattern, bool jit, std::string& error);

std::string Pcre2Message(int code);

}  // namespace qmbench
