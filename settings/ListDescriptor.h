#pragma once
// One numbered replace list or script slot, as the settings file stores it and RegexpManager
// keeps it. Three families of 30 each: plain lists, regular-expression lists and scripts. Only
// numbers 1 to 10 of the two list families are ever loaded or applied; the rest are kept and
// stored so that nothing the user entered is lost.

#include <cstdint>
#include <string>
#include <string_view>

enum class ListKind : int32_t { Plain = 1, Regex = 2, Script = 3 };

// Every family holds this many descriptors, numbered 1 to kListsPerKind.
inline constexpr int kListsPerKind = 30;
// Only lists 1 to kAppliedLists of each family are loaded, offered in menus and applied.
inline constexpr int kAppliedLists = 10;

struct ListDescriptor {
  int32_t number = 0;  // 1-based
  ListKind kind = ListKind::Plain;
  // Invariant: defined == !path.empty(). Use Set() (or MakeListDescriptor) so it holds.
  bool defined = false;
  std::u16string path;
  std::u16string name;  // the user's display name; may be empty
  // Plain lists only (empty for the other kinds): the pattern run on a found lookup value, the
  // template used when a lookup key is found and the one used when it is not.
  std::u16string filterPattern;
  std::u16string foundTemplate;
  std::u16string notFoundTemplate;

  // Replaces every field and recomputes `defined`.
  void Set(int32_t newNumber, ListKind newKind, std::u16string newPath, std::u16string newName,
           std::u16string newFilter = {}, std::u16string newFound = {},
           std::u16string newNotFound = {});

  bool operator==(const ListDescriptor&) const = default;
};

ListDescriptor MakeListDescriptor(int32_t number, ListKind kind, std::u16string path,
                                  std::u16string name, std::u16string filter = {},
                                  std::u16string found = {}, std::u16string notFound = {});

// The name menus and dialogs show: the user's name, else the file-name part of the path
// (after the last "/" or "\\", so paths carried over from other systems read well); for an
// undefined list "Replace<n>" (plain) or "Quillmorph<n>" (regular expression, and scripts).
std::u16string ListDisplayName(const ListDescriptor& descriptor);
