#pragma once
// CUndo: the bounded undo and redo history of a document.
//
// Each step is the document's undo record serialized into its own buffer. undoList holds the
// steps newest first; its oldest entry is the base step stored when the document was opened or
// made new, so at most undoLevels (30) steps can be undone in a row and the list holds at most
// 31 entries. Undo moves the head to redoList after applying it backwards; any new recording
// empties redoList. ApplyStep both performs a record and turns it into its inverse, so one
// function serves both directions.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class CColorString;

// A growable memory buffer holding one stored step, written and read field by field.
class CStepArchive {
public:
  CStepArchive(std::vector<uint8_t>& buffer, bool storing) : buffer_(buffer), storing_(storing) {}
  bool IsStoring() const { return storing_; }
  void WriteInt(int32_t v);
  void WriteString(std::u16string_view s);
  // Reads past the end give 0 and the empty string.
  int32_t ReadInt();
  std::u16string ReadString();

private:
  std::vector<uint8_t>& buffer_;
  bool storing_;
  size_t readPos_ = 0;
};

// What the view learns while a step is applied; the view implements it.
class IUndoListener {
public:
  virtual ~IUndoListener() = default;
  // The caret moves to the offset stored with the step, before anything changes.
  virtual void SetCaret(int32_t caret) = 0;
  // count units at pos are about to go away.
  virtual void OnRemoved(int32_t pos, int32_t count) = 0;
  // count units were inserted at pos.
  virtual void OnInserted(int32_t pos, int32_t count) = 0;
  // The whole text was replaced: the selection is cleared.
  virtual void OnSelectionCleared() = 0;
};

class CUndo {
public:
  static constexpr int32_t kGrowBytes = 1024;
  static constexpr int32_t kUndoLevels = 30;

  CUndo() = default;
  virtual ~CUndo() = default;
  CUndo(const CUndo&) = delete;
  CUndo& operator=(const CUndo&) = delete;

  // Stores the current record as the newest step (unless checkpointHold > 0), dropping the
  // oldest beyond undoLevels, and empties the redo list.
  void CheckPoint();
  void ClearRedoList();
  // Empties both lists (a document that is reloaded or made new starts over).
  void ClearHistory();
  // Applies the newest step backwards, when there is more than the base step.
  void Undo();
  // Applies the newest undone step forwards again, when there is one.
  void Redo();

  bool CanUndo() const { return undoList_.size() > 1; }
  bool CanRedo() const { return !redoList_.empty(); }
  size_t UndoListSize() const { return undoList_.size(); }
  size_t RedoListSize() const { return redoList_.size(); }

  int32_t checkpointHold = 0;

protected:
  // Stores or loads the document's record.
  virtual void Serialize(CStepArchive& archive) = 0;
  virtual void DeleteContents() = 0;
  // Performs the record on the text and turns it into its inverse.
  virtual void ApplyStep() = 0;
  // The store whose line index is rebuilt after an Undo or Redo that did not keep it in step.
  virtual CColorString& UndoTextStore() = 0;
  // Whether the step ApplyStep just performed kept the store's line index in step itself (an
  // insert or an erase in place does; a whole text assigned is rebuilt anyway), so the
  // rebuild, a pass over the whole text, can be left out.
  virtual bool StepKeptLineIndex() const { return false; }

private:
  std::vector<uint8_t> Store();
  void Load(std::vector<uint8_t>& buffer);
  void RebuildText();

  std::deque<std::vector<uint8_t>> undoList_;  // newest first
  std::deque<std::vector<uint8_t>> redoList_;  // newest first
};
