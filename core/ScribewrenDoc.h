#pragma once
// CScribewrenDoc: one open document without its window. It owns the text store, remembers the
// encoding the next save writes, reads a file whole through the decoder and writes it back
// whole through the encoder, and carries the undo history.
//
// Opening never changes the document unless it succeeds: a file that cannot be read, or whose
// decoded text holds a NUL (which the store cannot keep, so saving would cut the file), leaves
// the document as it was and reports failure. Saving goes through an atomic file write: a save
// that fails leaves the old file whole and the document modified.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/ColorString.h"
#include "core/TextEncoding.h"
#include "core/Undo.h"
#include "core/UndoRecord.h"

class CScribewrenDoc : public CUndo {
public:
  // Receives the progress of opening a file: 0 once the text is in the store, 100 when done.
  using ProgressCallback = std::function<void(int position)>;

  // highlightMode is the mode the document starts in (the main frame's current one).
  explicit CScribewrenDoc(int32_t highlightMode = 0);
  ~CScribewrenDoc() override = default;

  // An empty text, saved as UTF-8 with mark, titled "Untitled", with one base undo step.
  bool OnNewDocument();
  // Reads, decodes and takes in the file. False when it cannot be read (no message; errno-style
  // code in lastError()) or when its text holds a NUL or is too long (a message says so).
  // `as`, when given, is the encoding to read it in (Auto: detected) instead of the one chosen in
  // "Specified Encoding". A failed open leaves the document as it was.
  bool OnOpenDocument(const std::filesystem::path& path, const ProgressCallback& progress = {},
                      std::optional<TextEncoding> as = std::nullopt);
  // Encodes the whole text in `encoding` (Auto as UTF-8 with mark) and writes it atomically.
  // On success the path and title become the file's and the modified flag is cleared; on
  // failure nothing changes and lastErrorText() says why.
  bool OnSaveDocument(const std::filesystem::path& path);
  // Empties the text.
  void DeleteContents() override;

  // The save-encoding commands: the change takes effect at the next save, and marks nothing
  // modified.
  TextEncoding GetEncoding() const { return encoding; }
  void SetEncoding(TextEncoding e) { encoding = IsValidTextEncoding(e) ? e : Auto; }

  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified = true) { modified_ = modified; }
  const std::filesystem::path& GetPathName() const { return path_; }
  const std::u16string& GetTitle() const { return title_; }

  // Whether the last successful save had to replace or leave out characters its encoding
  // cannot express.
  bool lastSaveLossy() const { return lastSaveLossy_; }
  // How many halves of surrogate pairs without their other half the last successful save wrote
  // (as invalid UTF-8 or UTF-16 sequences; the other encodings count them as lossy).
  size_t lastSaveLoneSurrogates() const { return lastSaveLoneSurrogates_; }
  int lastError() const { return lastError_; }
  const std::string& lastErrorText() const { return lastErrorText_; }
  // True when the last failed open has told the user why itself, so the caller adds no message.
  bool lastErrorShown() const { return lastErrorShown_; }

  // Text reads.
  char16_t GetChar(int32_t pos) const { return text.GetChar(pos); }
  std::u16string GetLine(int32_t line) const { return text.GetLine(line); }
  std::u16string GetText(int32_t from, int32_t to) const { return text.GetText(from, to); }

  // Records one step: sets the record's fields, then CheckPoint.
  void RecordStep(int32_t kind, int32_t position, int32_t length, std::u16string stepText,
                  int32_t caret = 0);
  // A whole-text command records the text it is about to replace.
  void RecordWholeText(int32_t caret = 0);

  // The view that ApplyStep tells about its changes; none until a view attaches.
  void SetUndoListener(IUndoListener* listener) { listener_ = listener; }

  int32_t highlightMode = 0;
  TextEncoding encoding = Utf8Bom;
  CColorString text;
  UndoRecord undoRecord;

protected:
  void Serialize(CStepArchive& archive) override;
  void ApplyStep() override;
  CColorString& UndoTextStore() override { return text; }
  // Insertions, deletions and replacements go through the store's Insert and Erase.
  bool StepKeptLineIndex() const override { return undoRecord.kind != kUndoWholeText; }

private:
  void ResetHistory();

  bool modified_ = false;
  std::filesystem::path path_;
  std::u16string title_ = u"Untitled";
  bool lastSaveLossy_ = false;
  size_t lastSaveLoneSurrogates_ = 0;
  int lastError_ = 0;
  std::string lastErrorText_;
  bool lastErrorShown_ = false;
  IUndoListener* listener_ = nullptr;
};
