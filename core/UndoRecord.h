#pragma once
// One edit step as the undo history keeps it, read as the change that led to the current text:
//   kind 0 (insertion):   `length` units were inserted at `position`;
//   kind 1 (deletion):    `text` was deleted at `position`;
//   kind 2 (replacement): `text` at `position` was replaced by `length` units;
//   kind 3 (whole text):  the whole text replaced `text`.
// caret and previousKind belong to the view and are not stored with the step.

#include <cstdint>
#include <string>

enum UndoKind : int32_t {
  kUndoInsert = 0,
  kUndoDelete = 1,
  kUndoReplace = 2,
  kUndoWholeText = 3,
};

struct UndoRecord {
  int32_t caret = 0;
  int32_t kind = kUndoInsert;
  int32_t previousKind = kUndoInsert;
  int32_t position = 0;
  int32_t length = 0;
  std::u16string text;
};
