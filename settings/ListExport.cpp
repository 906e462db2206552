/*
 * Moves the plain and regular-expression list descriptors between memory and a CProFile list
 * export file, writing 30 slots of each family under zero-based keys. ExportLists rebuilds the
 * file's sections from scratch and writes them with one Flush. ImportLists reads the file and
 * swaps in fresh descriptors only once reading has succeeded.
 */
#include "settings/ListExport.h"

#include "settings/ProFile.h"

namespace {

// Appends the decimal index to the prefix, so Key(u"Replace", 0) gives "Replace0". The digits are
// ASCII, so each char widens to one UTF-16 unit.
std::u16string Key(std::u16string_view prefix, size_t n) {
  std::u16string key(prefix);
  for (char c : std::to_string(n)) key.push_back(static_cast<char16_t>(c));
  return key;
}

// Slots past the end of a shorter family read as an empty descriptor, so all 30 keys are still
// written, with empty values.
const ListDescriptor& At(const std::vector<ListDescriptor>& family, size_t i) {
  static const ListDescriptor kEmpty;
  return i < family.size() ? family[i] : kEmpty;
}

}  // namespace

std::filesystem::path ExportFileName(const std::filesystem::path& chosen) {
  const std::string& name = chosen.native();
  if (name.ends_with(".txt") || name.ends_with(".TXT")) return chosen;
  return std::filesystem::path(name + ".txt");
}

bool ExportLists(const std::filesystem::path& file, const std::vector<ListDescriptor>& plainLists,
                 const std::vector<ListDescriptor>& regexLists, std::string* error) {
  CProFile profile;
  profile.Load(file);  // learns whether the file already holds the ANSI form
  // Clear drops every section, including the one the constructor made, so the next line re-creates
  // the headerless first section that Serialize writes before any "[name]".
  profile.Clear();
  profile.AddSection(u"default");
  CSection& replace = profile.AddSection(u"ReplaceList");
  for (size_t i = 0; i < kListsPerKind; ++i) {
    const ListDescriptor& d = At(plainLists, i);
    replace.AddField(Key(u"Replace", i), d.path);
    replace.AddField(Key(u"ReplaceName", i), d.name);
    replace.AddField(Key(u"Filter", i), d.filterPattern);
    replace.AddField(Key(u"2Filter", i), d.foundTemplate);
    replace.AddField(Key(u"3Filter", i), d.notFoundTemplate);
  }
  CSection& regex = profile.AddSection(u"QuillmorphList");
  for (size_t i = 0; i < kListsPerKind; ++i) {
    const ListDescriptor& d = At(regexLists, i);
    regex.AddField(Key(u"Quillmorph", i), d.path);
    regex.AddField(Key(u"QuillmorphName", i), d.name);
  }
  // Flush clears the stored path before writing, so the destructor does not write the file a
  // second time.
  return profile.Flush(error);
}

bool ImportLists(const std::filesystem::path& file, std::vector<ListDescriptor>& plainLists,
                 std::vector<ListDescriptor>& regexLists, std::string* error) {
  CProFile profile;
  profile.Load(file);
  // Importing only reads: the user's file keeps its comments and layout.
  profile.Unbind();
  if (!profile.fileRead) {
    // A file that cannot be read would leave every list undefined; keep them instead.
    if (error) *error = file.string() + ": cannot be read";
    return false;
  }
  // Fresh vectors are filled first and moved in at the end, so the caller's lists change only
  // after a successful read. Key index i fills descriptor number i + 1.
  std::vector<ListDescriptor> plain(kListsPerKind);
  std::vector<ListDescriptor> regex(kListsPerKind);
  for (size_t i = 0; i < kListsPerKind; ++i) {
    const auto number = static_cast<int32_t>(i + 1);
    plain[i].Set(number, ListKind::Plain, profile.GetValue(u"ReplaceList", Key(u"Replace", i)),
                 profile.GetValue(u"ReplaceList", Key(u"ReplaceName", i)),
                 profile.GetValue(u"ReplaceList", Key(u"Filter", i)),
                 profile.GetValue(u"ReplaceList", Key(u"2Filter", i)),
                 profile.GetValue(u"ReplaceList", Key(u"3Filter", i)));
    regex[i].Set(number, ListKind::Regex,
                 profile.GetValue(u"QuillmorphList", Key(u"Quillmorph", i)),
                 profile.GetValue(u"QuillmorphList", Key(u"QuillmorphName", i)));
  }
  plainLists = std::move(plain);
  regexLists = std::move(regex);
  return true;
}
