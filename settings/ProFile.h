#pragma once
// CProFile: the list export file's own INI dialect. An ordered list of sections, each an ordered
// list of key=value fields; names, keys and values compared exactly (case counts). Read from
// UTF-16LE with mark or from the ANSI code page; written back to the bound file, in the form it
// was read in, when the object is released (or on Flush).
//
// Reading: lines end at LF (a CR before it belongs to the line end); each line is trimmed of
// blank, tab, CR and LF at both ends; "[name]" (also with the full-width brackets U+FF3B and
// U+FF3D) starts a new section, even when one of that name exists; any other line holding "="
// is a field split at the first "="; every other line is dropped. Writing: the fields of
// section 0 without a section line, then "[name]" and the fields of every further section, each
// line ending in CR LF, no blanks around "=".

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CField {
public:
  CField(std::u16string k, std::u16string v) : key(std::move(k)), value(std::move(v)) {}
  std::u16string key;
  std::u16string value;
};

class CSection {
public:
  explicit CSection(std::u16string sectionName) : name(std::move(sectionName)) {}
  void AddField(std::u16string_view key, std::u16string_view value);

  std::u16string name;
  std::vector<std::unique_ptr<CField>> fields;
};

class CProFile {
public:
  CProFile();
  // Release: writes the content to the bound file (see Flush) unless Unbind() was called.
  ~CProFile();
  CProFile(const CProFile&) = delete;
  CProFile& operator=(const CProFile&) = delete;

  // Binds `file` and appends what it holds to the content. A file that cannot be opened leaves
  // the content as it was and still succeeds, so release creates it; `fileRead` tells whether
  // the file was read.
  bool Load(const std::filesystem::path& file);
  // Appends the content of a file's bytes (form detected the same way); sets writeAnsi.
  void Parse(std::string_view bytes);

  void Clear();
  CSection& AddSection(std::u16string_view name);
  // The value of the first field named `key` in the last section named `section` (section 0
  // when none is so named); empty when there is none.
  std::u16string GetValue(std::u16string_view section, std::u16string_view key) const;

  // The written form of the content. UTF-16LE with mark, or the ANSI code page when writeAnsi
  // is set and the code page can hold every character (otherwise UTF-16LE, so that nothing
  // becomes "?").
  std::string Serialize() const;
  // Writes the content to the bound file now (atomically) and unbinds it, so release writes
  // nothing more. False with a reason when the file cannot be written; the old file stays
  // whole. True and nothing written when no file is bound.
  bool Flush(std::string* error = nullptr);
  // Forgets the bound file, so release writes nothing (a read-only use such as an import).
  void Unbind() { path.clear(); }

  const std::vector<std::unique_ptr<CSection>>& Sections() const { return sections; }

  int32_t currentSection = 0;  // the section parsed fields go to; -1 when there is none
  char16_t separator = u'=';
  bool writeAnsi = false;
  std::filesystem::path path;
  bool fileRead = false;

private:
  void ParseLine(std::u16string_view line);

  std::vector<std::unique_ptr<CSection>> sections;
};
