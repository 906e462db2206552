/*
 * Opens, creates and saves one document, and records and applies its undo steps. Opening reads and
 * decodes the whole file, refuses text that holds a NUL or is too long for int32_t positions, and
 * changes the store, path, title and history only after those checks. Saving encodes under the
 * store's lock and writes atomically, updating state only on success. Edits are recorded by
 * filling undoRecord and calling CheckPoint.
 */
#include "core/ScribewrenDoc.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>

#include "core/AtomicFile.h"
#include "core/MessageSink.h"
#include "core/TextDecoder.h"
#include "core/TextEncoder.h"
#include "core/TextFileReader.h"
#include "core/Utf.h"

namespace {

std::u16string FileTitle(const std::filesystem::path& path) {
  return Utf8ToUtf16(path.filename().string());
}

}  // namespace

CScribewrenDoc::CScribewrenDoc(int32_t mode) : highlightMode(mode) {
  // Nothing has been coloured yet.
  text.coloredFrom = -1000;
  text.coloredTo = -1000;
}

// Clears the history, then checkpoints an empty insertion as its one base step.
void CScribewrenDoc::ResetHistory() {
  ClearHistory();
  undoRecord.kind = kUndoInsert;
  undoRecord.position = 0;
  undoRecord.length = 0;
  undoRecord.text.clear();
  CheckPoint();
}

void CScribewrenDoc::DeleteContents() { text.Assign(u""); }

bool CScribewrenDoc::OnNewDocument() {
  DeleteContents();
  text.ClearLineStates();
  text.BeginUpdate();
  text.EndUpdate();
  encoding = Utf8Bom;
  path_.clear();
  title_ = u"Untitled";
  modified_ = false;
  ResetHistory();
  return true;
}

bool CScribewrenDoc::OnOpenDocument(const std::filesystem::path& path, const ProgressCallback& progress,
                                    std::optional<TextEncoding> as) {
  // Cleared first; only the failure paths that show a message set it.
  lastErrorShown_ = false;
  std::string bytes;
  if (int err = ReadFileBytes(path, bytes); err != 0) {
    lastError_ = err;
    lastErrorText_ = "cannot read " + path.string() + ": " + std::strerror(err);
    return false;
  }
  CTextDecoder decoder;
  if (as) decoder.ChooseEncoding(*as);
  decoder.Decode(bytes);
  std::string().swap(bytes);  // the bytes are no longer needed: free them before the store grows
  const TextEncoding found = decoder.encoding();
  const std::u16string name = Utf8ToUtf16(path.string());
  if (decoder.containsNul()) {
    // The store cannot hold U+0000; cutting the text there would lose the rest on the next save.
    lastError_ = EILSEQ;
    lastErrorText_ = "the text read from " + path.string() + " contains a NUL character";
    ShowMessage(u"Cannot open \"" + name + u"\": read as " +
                    std::u16string(EncodingStatusText(found)) +
                    u", it contains a NUL character, which this editor cannot keep. If the file is "
                    u"in another encoding, choose it in \"Specified Encoding\" and open the file "
                    u"again.",
                MessageIcon::Warning);
    lastErrorShown_ = true;
    return false;
  }
  // Positions and lengths in the store are int32_t, so a text over INT32_MAX units (about 2.1
  // billion) cannot be addressed.
  if (decoder.text().size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    lastError_ = EFBIG;
    lastErrorText_ = path.string() + " is too large to edit";
    ShowMessage(u"Cannot open \"" + name + u"\": the file is too large to edit.", MessageIcon::Warning);
    lastErrorShown_ = true;
    return false;
  }

  // Every check has passed: only from here does the document change.
  encoding = found;
  text.BeginUpdate();
  text.Assign(decoder.TakeText());
  if (progress) progress(0);
  text.ClearLineStates();
  text.EndUpdate();  // builds the line index once

  path_ = path;
  title_ = FileTitle(path);
  modified_ = false;
  lastError_ = 0;
  lastErrorText_.clear();
  ResetHistory();  // the text as read is the oldest step
  if (progress) progress(100);
  return true;
}

bool CScribewrenDoc::OnSaveDocument(const std::filesystem::path& path) {
  std::string bytes;
  bool lossy = false;
  size_t lone = 0;
  {
    // The store is locked only while its text is read and encoded; the file write below runs
    // unlocked.
    std::lock_guard<const CThreadLock> lock(text);
    bytes = EncodeText(text.Text(), encoding, true, &lossy);
    // Lone surrogates are counted only when the save was lossless; a lossy save leaves the count
    // at 0.
    if (!lossy) lone = CountLoneSurrogates(text.Text());
  }
  std::string error;
  if (!WriteFileAtomically(path, bytes, &error)) {
    // On failure the path, title and modified flag stay unchanged; errno is taken as the write
    // left it.
    lastError_ = errno;
    lastErrorText_ = error;
    return false;
  }
  lastSaveLossy_ = lossy;
  lastSaveLoneSurrogates_ = lone;
  lastError_ = 0;
  lastErrorText_.clear();
  path_ = path;
  title_ = FileTitle(path);
  SetModifiedFlag(false);
  return true;
}

void CScribewrenDoc::RecordStep(int32_t kind, int32_t position, int32_t length,
                                std::u16string stepText, int32_t caret) {
  undoRecord.caret = caret;
  undoRecord.kind = kind;
  undoRecord.position = position;
  undoRecord.length = length;
  undoRecord.text = std::move(stepText);
  CheckPoint();
}

void CScribewrenDoc::RecordWholeText(int32_t caret) {
  std::u16string whole;
  {
    std::lock_guard<const CThreadLock> lock(text);
    whole = text.Text();
  }
  // Stored as a whole-text record with position and length 0; ApplyStep swaps this text with the
  // store's.
  RecordStep(kUndoWholeText, 0, 0, std::move(whole), caret);
}

void CScribewrenDoc::Serialize(CStepArchive& archive) {
  if (archive.IsStoring()) {
    archive.WriteInt(undoRecord.kind);
    archive.WriteInt(undoRecord.position);
    archive.WriteInt(undoRecord.length);
    archive.WriteString(undoRecord.text);
  } else {
    undoRecord.kind = archive.ReadInt();
    undoRecord.position = archive.ReadInt();
    undoRecord.length = archive.ReadInt();
    undoRecord.text = archive.ReadString();
  }
}

// Applies the record and rewrites it as its own inverse, so the same record serves undo and redo.
// For example, an insert at 5 of length 3 reads those 3 units, erases them and becomes a delete
// holding them; applied again, it reinserts them.
void CScribewrenDoc::ApplyStep() {
  UndoRecord& r = undoRecord;
  if (listener_) listener_->SetCaret(r.caret);
  switch (r.kind) {
    case kUndoInsert: {
      r.text = text.GetText(r.position, r.position + r.length);
      const int32_t removed = static_cast<int32_t>(r.text.size());
      // The listener hears of the removal before the erase, while the removed range still exists
      // in the store.
      if (listener_) listener_->OnRemoved(r.position, removed);
      text.Erase(r.position, removed);
      r.kind = kUndoDelete;
      break;
    }
    case kUndoDelete: {
      r.length = static_cast<int32_t>(r.text.size());
      if (text.Insert(r.position, r.text) && listener_) listener_->OnInserted(r.position, r.length);
      r.kind = kUndoInsert;
      break;
    }
    case kUndoReplace: {
      // Swaps the recorded text with the current range, so the record's length becomes the
      // inserted text's and its text the removed one.
      std::u16string old = std::move(r.text);
      r.text = text.GetText(r.position, r.position + r.length);
      const int32_t removed = static_cast<int32_t>(r.text.size());
      if (listener_) listener_->OnRemoved(r.position, removed);
      text.Erase(r.position, removed);
      r.length = static_cast<int32_t>(old.size());
      if (text.Insert(r.position, old) && listener_) listener_->OnInserted(r.position, r.length);
      break;
    }
    case kUndoWholeText: {
      // Swaps the whole store with the recorded text, keeping the old text for the next apply; no
      // removal or insertion is reported, only a cleared selection.
      std::u16string old = std::move(r.text);
      {
        std::lock_guard<const CThreadLock> lock(text);
        r.text = text.Text();
      }
      text.Assign(std::move(old));
      if (listener_) listener_->OnSelectionCleared();
      break;
    }
    default:
      break;  // a record of no known kind changes nothing
  }
}
