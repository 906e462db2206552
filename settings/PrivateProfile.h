#pragma once
// The settings file's INI reader and writer, with the rules of the desktop's private-profile
// functions that existing settings files were written with:
//  - "[name]" starts a section; "key=value" is an entry; blanks around key and value do not
//    count; a value inside a pair of matching quotes (" or ') is read without them;
//  - section and key names are compared without regard to ASCII case; the first section of a
//    name and the first matching key in it win;
//  - an integer is the value's leading decimal number (sign allowed), 0 when it has none, the
//    default when the key is missing or its value empty.
// Nothing read is lost: every line (comments, blank lines, unknown sections and keys, lines the
// format does not know) is written back byte for byte unless a write replaced that very entry.
// Text forms: UTF-16LE with mark, UTF-8 with or without mark, and the ANSI code page. A file is
// written in the form it was read in; a new file is UTF-8 without mark. When the form cannot
// hold a character that was written into it, the whole file moves to UTF-8 (or to UTF-16LE
// when even UTF-8 cannot hold it), so no character ever becomes "?".

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class PrivateProfile {
public:
  enum class Form { Utf8, Utf8Bom, Utf16Le, Ansi };

  // Reads `file`, replacing the content. A missing file gives an empty profile in the UTF-8
  // form and true; a file that exists but cannot be read gives false, a reason in `error` and
  // an empty profile.
  bool Load(const std::filesystem::path& file, std::string* error = nullptr);
  // Parses the bytes of a file (form detected from them).
  void Parse(std::string_view bytes);

  // The bytes of the whole file in the form chosen as the header says.
  std::string Serialize() const;
  // Writes Serialize() atomically to `file`; on failure the old file stays whole.
  bool Save(const std::filesystem::path& file, std::string* error = nullptr) const;

  std::optional<std::u16string> Find(std::u16string_view section, std::u16string_view key) const;
  std::u16string GetString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view fallback = {}) const;
  int32_t GetInt(std::u16string_view section, std::u16string_view key, int32_t fallback) const;
  // Number of distinct keys in the first section of that name (0 when there is none).
  size_t EntryCount(std::u16string_view section) const;

  // Sets the value of the first matching key, or appends the key to the end of the first
  // matching section, or appends a new section. An entry whose value already reads as `value`
  // is left exactly as it stands. CR and LF cannot stand inside one line: each becomes a blank.
  void WriteString(std::u16string_view section, std::u16string_view key,
                   std::u16string_view value);
  void WriteInt(std::u16string_view section, std::u16string_view key, int32_t value);
  // Removes every entry of that key from the first section of that name.
  void DeleteKey(std::u16string_view section, std::u16string_view key);

  Form ReadForm() const { return form_; }
  // The form Serialize() writes: the read form, unless it cannot hold the content.
  Form WriteForm() const;

  // The leading decimal number of `text` (see the header comment); nullopt when empty.
  static std::optional<int32_t> ParseLeadingInt(std::u16string_view text);

private:
  struct Line {
    std::u16string text;  // without its line end
    std::u16string eol;   // u"\r\n", u"\n" or empty (last line of a file without a final end)
    std::string raw;      // the original bytes, line end included, while `hasRaw`
    bool hasRaw = false;
  };
  struct Section {
    std::vector<Line> lines;  // lines[0] is the "[name]" line, except in the preamble
    // Blank lines at the end of the section: new keys go before them, so the blank line that
    // separates two sections stays where it was.
    std::vector<Line> trailingBlank;
    std::unordered_map<std::u16string, size_t> keys;  // folded key -> first line holding it
  };

  void AddLine(std::u16string text, std::u16string eol, std::string raw, bool hasRaw);
  void IndexLine(size_t sectionIndex, size_t lineIndex);
  const Section* FindSection(std::u16string_view name) const;
  Section& SectionForWrite(std::u16string_view name);
  std::u16string DefaultEol() const;
  bool CanHold(Form form) const;

  Form form_ = Form::Utf8;
  std::u16string defaultEol_;  // the first line end read; empty: none read yet
  std::vector<Section> sections_ = std::vector<Section>(1);  // [0]: lines before any section
  std::unordered_map<std::u16string, size_t> sectionIndex_;   // folded name -> first section
  std::string oddTail_;  // a lone last byte of a UTF-16 file, kept so it is not lost
};
