/*
 * Reads and writes the frame's settings file and remembers whether the last Load failed, so that
 * Save refuses to write after a failed read; both report trouble as warning messages.
 */
#include "app/ProfileSettingsStore.h"

#include "core/MessageSink.h"
#include "core/Utf.h"

QuillmorphSettings CProfileSettingsStore::Load() {
  QuillmorphSettings settings;
  std::string error;
  // readFailed_ is set again on every Load, so a later successful Load lets Save write once more.
  readFailed_ = !LoadSettings(file_, settings, &error);
  if (readFailed_) {
    ShowMessage(Utf8ToUtf16("The settings file " + file_.string() + " cannot be read (" + error +
                            "); the defaults are used and the file is left as it is."),
                MessageIcon::Warning);
    return DefaultSettings();
  }
  return settings;
}

bool CProfileSettingsStore::Save(const QuillmorphSettings& settings) {
  if (readFailed_) return false;
  std::string error;
  if (SaveSettings(file_, settings, &error)) return true;
  ShowMessage(Utf8ToUtf16("The settings cannot be written to " + file_.string() + ": " + error),
              MessageIcon::Warning);
  return false;
}
