#pragma once
// The menu bars and the accelerator table as data. The frame turns them into QMenus and
// QAction shortcuts; tests read them to check every item, text and id.

#include <vector>

struct MenuNode {
  enum class Kind { Item, Separator, Popup };
  Kind kind = Kind::Item;
  const char* text = "";
  int id = 0;  // items only
  bool grayed = false;  // shown disabled whatever the handlers say
  std::vector<MenuNode> children;  // popups only
};

// Menu 22: shown while no document is open.
const std::vector<MenuNode>& NoDocumentMenu();
// Menu 23: shown while documents are open.
const std::vector<MenuNode>& DocumentMenu();

struct Accelerator {
  const char* keys;  // QKeySequence portable text
  int id;
};
// Accelerator table 22.
const std::vector<Accelerator>& AcceleratorTable();
