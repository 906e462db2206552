#include "app/MyOpenDlgModel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/TextDecoder.h"

namespace {

std::vector<std::u16string_view> SplitAt(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool EndsWithTxt(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".txt";
}

// At most `limit` bytes from the start of a regular file; nothing for anything else. The file
// is opened without blocking, so a FIFO or a device named *.txt cannot hang the dialog.
std::string ReadHead(const std::filesystem::path& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {};
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    bytes.resize(limit);
    std::size_t got = 0;
    while (got < limit) {
      const ssize_t n = ::read(fd, bytes.data() + got, limit - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

std::vector<std::u16string> NameFiltersFromPairs(std::u16string_view pairs) {
  std::vector<std::u16string> filters;
  const std::vector<std::u16string_view> parts = SplitAt(pairs, u'|');
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // the "||" that ends the list
    std::u16string patterns;
    for (std::u16string_view pattern : SplitAt(parts[i + 1], u';')) {
      if (pattern.empty()) continue;
      if (!patterns.empty()) patterns.push_back(u' ');
      patterns += pattern == u"*.*" ? u"*" : pattern;
    }
    // The name often shows its patterns already; Qt reads the last parenthesis as the patterns.
    std::u16string name(parts[i]);
    const std::size_t paren = name.rfind(u'(');
    if (paren != std::u16string::npos && name.back() == u')') name.erase(paren);
    while (!name.empty() && name.back() == u' ') name.pop_back();
    filters.push_back(name + u" (" + patterns + u")");
  }
  return filters;
}

std::u16string FilePreviewText(const std::filesystem::path& path) {
  if (!EndsWithTxt(path.filename().native())) return {};
  const std::string bytes = ReadHead(path, kPreviewBytes);
  if (bytes.empty()) return {};
  CTextDecoder decoder;
  decoder.Decode(bytes);
  std::u16string text = decoder.TakeText();
  if (decoder.containsNul()) text.resize(decoder.nulPosition());
  if (bytes.size() == kPreviewBytes) text += u"...";
  return text;
}
