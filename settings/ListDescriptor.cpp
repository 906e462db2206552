/*
 * Set fills every field and derives `defined`. MakeListDescriptor wraps Set. ListDisplayName picks
 * the label used in messages: the given name, the file name from the path, or a numbered family
 * label when the list is undefined.
 */
#include "settings/ListDescriptor.h"

#include <string>

void ListDescriptor::Set(int32_t newNumber, ListKind newKind, std::u16string newPath,
                         std::u16string newName, std::u16string newFilter,
                         std::u16string newFound, std::u16string newNotFound) {
  number = newNumber;
  kind = newKind;
  path = std::move(newPath);
  name = std::move(newName);
  filterPattern = std::move(newFilter);
  foundTemplate = std::move(newFound);
  notFoundTemplate = std::move(newNotFound);
  // `defined` depends only on the path being non-empty. Whether the file exists is not checked.
  defined = !path.empty();
}

ListDescriptor MakeListDescriptor(int32_t number, ListKind kind, std::u16string path,
                                  std::u16string name, std::u16string filter,
                                  std::u16string found, std::u16string notFound) {
  ListDescriptor d;
  d.Set(number, kind, std::move(path), std::move(name), std::move(filter), std::move(found),
        std::move(notFound));
  return d;
}

namespace {

std::u16string Numbered(std::u16string_view prefix, int32_t number) {
  std::u16string out(prefix);
  // std::to_string gives ASCII digits, widened one to one. A negative number keeps its '-'.
  for (char c : std::to_string(number)) out.push_back(static_cast<char16_t>(c));
  return out;
}

}  // namespace

std::u16string ListDisplayName(const ListDescriptor& d) {
  if (d.defined) {
    if (!d.name.empty()) return d.name;
    // Both separators are accepted. For example, "lists\\a.txt" and "lists/a.txt" both give
    // "a.txt".
    size_t cut = d.path.find_last_of(u"/\\");
    return cut == std::u16string::npos ? d.path : d.path.substr(cut + 1);
  }
  // An undefined list gets its family label and number. For example, plain list 4 gives
  // "Replace4", and a Script list gives an empty name.
  switch (d.kind) {
    case ListKind::Plain:
      return Numbered(u"Replace", d.number);
    case ListKind::Regex:
      return Numbered(u"Quillmorph", d.number);
    case ListKind::Script:
      break;
  }
  return {};
}
