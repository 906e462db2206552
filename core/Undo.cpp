/*
 * Keeps undo history as byte buffers, one serialized record per step. CStepArchive appends each
 * int as four raw bytes and each string as a length followed by its UTF-16 units; reads advance
 * readPos_ and give 0 or empty past the end. Undo and Redo each load a step, call ApplyStep, which
 * inverts the record, then store that inverse on the opposite list.
 */
#include "core/Undo.h"

#include <cstring>

#include "core/ColorString.h"

void CStepArchive::WriteInt(int32_t v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  // Reserving kGrowBytes beyond the need keeps small writes from reallocating. For example, size
  // 10 and capacity 12 reserves 1038.
  if (buffer_.capacity() - buffer_.size() < sizeof v)
    buffer_.reserve(buffer_.size() + sizeof v + CUndo::kGrowBytes);
  buffer_.insert(buffer_.end(), p, p + sizeof v);
}

void CStepArchive::WriteString(std::u16string_view s) {
  WriteInt(static_cast<int32_t>(s.size()));
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  buffer_.reserve(buffer_.size() + s.size() * 2 + CUndo::kGrowBytes);
  buffer_.insert(buffer_.end(), p, p + s.size() * 2);
}

int32_t CStepArchive::ReadInt() {
  int32_t v = 0;
  if (readPos_ + sizeof v > buffer_.size()) return 0;
  std::memcpy(&v, buffer_.data() + readPos_, sizeof v);
  readPos_ += sizeof v;
  return v;
}

std::u16string CStepArchive::ReadString() {
  int32_t n = ReadInt();
  // A zero, negative or overlong length gives the empty string; readPos_ stays just past the
  // length.
  if (n <= 0 || readPos_ + static_cast<size_t>(n) * 2 > buffer_.size()) return {};
  std::u16string s(static_cast<size_t>(n), u'\0');
  std::memcpy(s.data(), buffer_.data() + readPos_, static_cast<size_t>(n) * 2);
  readPos_ += static_cast<size_t>(n) * 2;
  return s;
}

std::vector<uint8_t> CUndo::Store() {
  std::vector<uint8_t> buffer;
  buffer.reserve(kGrowBytes);
  CStepArchive archive(buffer, true);
  Serialize(archive);
  // Drops the reserve slack, since up to 31 of these buffers are kept.
  buffer.shrink_to_fit();
  return buffer;
}

void CUndo::Load(std::vector<uint8_t>& buffer) {
  CStepArchive archive(buffer, false);
  Serialize(archive);
}

void CUndo::RebuildText() {
  CColorString& text = UndoTextStore();
  // An empty update pair; this is the line-index rebuild UndoTextStore describes.
  text.BeginUpdate();
  text.EndUpdate();
}

void CUndo::CheckPoint() {
  if (checkpointHold > 0) return;
  std::vector<uint8_t> step = Store();
  // At 31 entries the oldest goes before the push, so the list never exceeds 31.
  if (undoList_.size() > static_cast<size_t>(kUndoLevels)) undoList_.pop_back();
  undoList_.push_front(std::move(step));
  ClearRedoList();
}

void CUndo::ClearRedoList() { redoList_.clear(); }

void CUndo::ClearHistory() {
  undoList_.clear();
  redoList_.clear();
}

void CUndo::Undo() {
  bool indexKept = false;
  // The base step is never undone.
  if (undoList_.size() > 1) {
    std::vector<uint8_t> head = std::move(undoList_.front());
    undoList_.pop_front();
    Load(head);
    ApplyStep();
    indexKept = StepKeptLineIndex();
    // ApplyStep left the inverse in the record, so Redo can apply it forwards.
    redoList_.push_front(Store());
    Load(undoList_.front());  // the record describes the step behind the current text again
  }
  // Also runs when nothing was undone.
  if (!indexKept) RebuildText();
}

void CUndo::Redo() {
  bool indexKept = false;
  if (!redoList_.empty()) {
    std::vector<uint8_t> head = std::move(redoList_.front());
    redoList_.pop_front();
    Load(head);
    ApplyStep();
    indexKept = StepKeptLineIndex();
    std::vector<uint8_t> step = Store();
    // Unlike CheckPoint, the redo list is left intact.
    if (undoList_.size() > static_cast<size_t>(kUndoLevels)) undoList_.pop_back();
    undoList_.push_front(std::move(step));
  }
  if (!indexKept) RebuildText();
}
