/*
 * Reads and writes a simple key-and-value file kept as a list of named sections, each holding its
 * fields in file order. Load reads the bytes, and Parse appends sections and fields through
 * AddSection and AddField, with each field going to the section added last. GetValue looks values
 * up. Serialize rebuilds the whole file from the fields alone, and Flush writes it once to the
 * loaded path, also when called from the destructor.
 */
#include "settings/ProFile.h"

#include "core/AnsiCodePage.h"
#include "core/AtomicFile.h"
#include "settings/FileBytes.h"

namespace {

bool IsTrimmed(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

// Fullwidth brackets also mark a section header.
bool IsOpenBracket(char16_t c) { return c == u'[' || c == u'\uFF3B'; }
bool IsCloseBracket(char16_t c) { return c == u']' || c == u'\uFF3D'; }

std::string Utf16LeBytes(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  out.reserve(2 + text.size() * 2);
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

}  // namespace

void CSection::AddField(std::u16string_view key, std::u16string_view value) {
  fields.push_back(std::make_unique<CField>(std::u16string(key), std::u16string(value)));
}

CProFile::CProFile() { sections.push_back(std::make_unique<CSection>(u"default")); }

CProFile::~CProFile() {
  // Release writes; a file that cannot be written stays as it was.
  Flush(nullptr);
}

bool CProFile::Load(const std::filesystem::path& file) {
  path = file;
  std::string bytes;
  fileRead = ReadFileBytes(file, bytes) == FileReadStatus::kOk;
  if (fileRead) Parse(bytes);
  return true;
}

void CProFile::Parse(std::string_view bytes) {
  std::u16string text;
  // A UTF-16LE mark selects that form, and the text stops at the first NUL unit. Any other content
  // longer than two bytes is decoded from the ANSI code page up to its first NUL byte, and
  // writeAnsi records which form to write back. Content of two bytes or fewer reads as empty.
  if (bytes.size() > 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    writeAnsi = false;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8));
      if (unit == 0) break;  // text stops at its first NUL
      text.push_back(unit);
    }
  } else if (bytes.size() > 2) {
    writeAnsi = true;
    text = AnsiDecode(bytes.substr(0, bytes.find('\0')));
  } else {
    writeAnsi = false;
    return;
  }
  std::u16string_view rest = text;
  while (!rest.empty()) {
    // Lines split at LF; a CR before it is removed by Trim.
    const size_t lf = rest.find(u'\n');
    ParseLine(rest.substr(0, lf));
    if (lf == std::u16string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
}

void CProFile::ParseLine(std::u16string_view raw) {
  const std::u16string_view line = Trim(raw);
  if (line.empty()) return;
  if (line.size() >= 2 && IsOpenBracket(line.front()) && IsCloseBracket(line.back())) {
    AddSection(Trim(line.substr(1, line.size() - 2)));
    return;
  }
  const size_t sep = line.find(separator);
  if (sep == std::u16string_view::npos) return;  // no comment syntax: such a line is dropped
  // A field with no current section is dropped. After Clear, currentSection is -1 until the next
  // header.
  if (currentSection < 0 || static_cast<size_t>(currentSection) >= sections.size()) return;
  sections[static_cast<size_t>(currentSection)]->AddField(Trim(line.substr(0, sep)),
                                                          Trim(line.substr(sep + 1)));
}

void CProFile::Clear() {
  sections.clear();
  currentSection = -1;
}

CSection& CProFile::AddSection(std::u16string_view name) {
  sections.push_back(std::make_unique<CSection>(std::u16string(name)));
  currentSection = static_cast<int32_t>(sections.size()) - 1;
  return *sections.back();
}

// The last section with that name is used. With none, the key is searched in the first section. An
// absent key or an empty profile gives an empty string.
std::u16string CProFile::GetValue(std::u16string_view section, std::u16string_view key) const {
  const CSection* found = nullptr;
  for (const auto& s : sections) {
    if (s->name == section) found = s.get();  // the last of that name
  }
  if (found == nullptr) {
    if (sections.empty()) return {};
    found = sections.front().get();
  }
  for (const auto& f : found->fields) {
    if (f->key == key) return f->value;
  }
  return {};
}

std::string CProFile::Serialize() const {
  std::u16string text;
  for (size_t i = 0; i < sections.size(); ++i) {
    const CSection& s = *sections[i];
    // The first section is written without a header line, so its name never reaches the file.
    if (i > 0) {
      text += u'[';
      text += s.name;
      text += u"]\r\n";
    }
    for (const auto& f : s.fields) {
      text += f->key;
      text += separator;
      text += f->value;
      text += u"\r\n";
    }
  }
  if (writeAnsi) {
    bool lossy = false;
    std::string ansi = AnsiEncode(text, &lossy);
    if (!lossy) return ansi;
    // The code page would turn some characters into "?": the paths read back would name
    // other files. The UTF-16 form holds everything and is read by the same reader.
  }
  return Utf16LeBytes(text);
}

bool CProFile::Flush(std::string* error) {
  // Clearing path before writing makes later calls, including the destructor's, do nothing, even
  // when this write fails.
  if (path.empty()) return true;
  const std::filesystem::path target = path;
  path.clear();
  return WriteFileAtomically(target, Serialize(), error);
}
