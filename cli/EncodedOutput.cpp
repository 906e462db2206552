#include "cli/EncodedOutput.h"

#include <string>

#include "core/TextEncoder.h"

bool CanLoseCharacters(TextEncoding encoding) {
  return encoding == Ansi || encoding == Euc || encoding == Jis;
}

bool WriteEncodedInSlices(std::FILE* out, std::u16string_view text, TextEncoding encoding, bool withBom) {
  // Big enough that a write call costs nothing next to encoding it, small enough to stay in cache.
  constexpr std::size_t kSlice = 1 << 15;
  std::string bytes;
  CTextEncoder encoder;
  encoder.SetOutput(&bytes);
  encoder.SetEncoding(encoding);
  encoder.SetBomPending(withBom);
  std::size_t at = 0;
  do {
    std::size_t end = text.size() - at > kSlice ? at + kSlice : text.size();
    // A pair cut in two would be written as two lone halves.
    if (end < text.size() && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
    bytes.clear();
    encoder.Write(text.substr(at, end - at));
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return false;
    at = end;
  } while (at < text.size());
  return true;
}
