#include "cli/UnchangedTextCheck.h"

#include <cstring>

#include "core/TextRoundTrip.h"

bool UnchangedTextCheck::Take(std::string_view bytes) {
  // A mark is one character, so the first bytes hold it whole or not at all.
  if (!started_ && !bytes.empty()) {
    started_ = true;
    if (bytes.starts_with("\xEF\xBB\xBF")) return false;
  }
  if (std::memchr(bytes.data(), 0, bytes.size()) != nullptr || !IsWellFormedUtf8(bytes)) return false;
  // An escape matters only in a file of ASCII alone, which the detection could take for JIS.
  if (!high_) {
    high_ = !IsAscii(bytes);
    escape_ = escape_ || (!high_ && std::memchr(bytes.data(), 0x1B, bytes.size()) != nullptr);
  }
  return true;
}
