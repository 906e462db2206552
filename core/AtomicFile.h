#pragma once
// Replacing a whole file so that it is either completely the new content or still completely the
// old one. Shared by the editor's save, the batch run, undo and the settings files.
//
// The usual way: the bytes go to a temporary file in the same folder, which takes the old file's
// owner, group, extended attributes and mode, is flushed to disk and renamed over the target.
// A new file cannot always stand in for the old one: the other names of a file with several hard
// links would keep the old text, and a user may not give a new file the old one's owner, group
// or attributes (a group-writable file of a colleague). Such a file is written in place: its old
// bytes are first copied to a temporary file beside it and flushed, the new bytes are written
// over it, and a write that fails puts the old bytes back; after a crash the copy is still there.
//
// A symbolic link is written through to the file it points to, so the link stays. A file this
// user has no permission to write is left alone (ReplaceFailure::ReadOnly), although replacing
// it by a rename would be possible: for the superuser, who may write anything, a file without any
// write bit counts as read-only.
//
// Temporary names are ".NAME.XXXXXXXX.qmtmp", NAME cut short (at a character boundary) so that
// the whole name fits the folder's name limit; IsTemporaryName tells them from the user's files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/FileIdentity.h"

// What the file to be replaced must still be for the replacement to go ahead: the file a caller
// read and the content it read there. Anything else (another file renamed over it, an edit, a
// deletion) fails the replacement with ReplaceFailure::Changed.
struct ExpectedContent {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::string fingerprint;  // ContentFingerprint of the bytes read
};

// Told the name of every temporary file before it is created: `backup` is set for the copy of
// old bytes made before an in-place write. A journal records them so that what a killed process
// left behind can be found. Returning false stops the replacement; the target is untouched.
using TemporaryHook =
    std::function<bool(const std::filesystem::path& temp, const std::filesystem::path& target,
                       bool backup)>;

struct ReplaceOptions {
  const ExpectedContent* expected = nullptr;
  TemporaryHook announce;
};

enum class ReplaceFailure {
  None,
  ReadOnly,  // this user may not write the file
  Changed,   // the file is no longer what ReplaceOptions::expected describes
  Failed,    // the system refused (no space, no folder, not a regular file ...)
};

// Returns true when the file now holds exactly bytes. On failure the old file (if any) holds its
// old content, no temporary file is left behind, errno is set, *error (if given) holds a message
// naming the path and the reason and *why (if given) the kind of failure.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr, const ReplaceOptions& options = {},
                         ReplaceFailure* why = nullptr);

// A new content waiting in a temporary file beside the file it will replace: the first half of
// WriteFileAtomically, for writers that flush and replace many files together.
struct StagedFile {
  std::filesystem::path target;  // the file the content replaces, links resolved
  std::filesystem::path temp;    // the temporary file holding the content, not yet flushed
  std::filesystem::path folder;  // the folder of both
  bool inPlace = false;          // the target is written in place at commit, not renamed over
};

// Writes bytes to a temporary file in the folder of the file `path` resolves to, with that
// file's owner, group, attributes and mode (or marked for an in-place write); nothing is flushed
// or replaced. On failure the old file is untouched, no temporary file is left, errno is set and
// *error / *why say why.
bool StageFileReplacement(const std::filesystem::path& path, std::string_view bytes,
                          StagedFile& staged, std::string* error = nullptr,
                          const ReplaceOptions& options = {}, ReplaceFailure* why = nullptr);

// The second half, once the temporary is on disk: checks the target against options.expected,
// then renames the temporary over it or writes it in place (flushing the in-place write). The
// folder itself is not flushed. On failure the target holds its old content and the temporary is
// gone; only when even putting the old bytes back failed does their copy stay, named in *error.
bool CommitStagedFile(const StagedFile& staged, const ReplaceOptions& options,
                      std::string* error = nullptr, ReplaceFailure* why = nullptr);

// Removes the temporary of a staged file that will not be committed.
void AbandonStagedFile(const StagedFile& staged);

// False when the file `path` resolves to exists and this user may not write it (see above).
bool MayReplaceFile(const std::filesystem::path& path);

// True for a name this module gives its temporary files.
bool IsTemporaryName(std::string_view fileName);
