#pragma once
// UnchangedTextCheck: whether a file's bytes are text the decoder reads unchanged, each UTF-8
// byte sequence standing for its own character: well-formed UTF-8 holding a multi-byte
// sequence, or ASCII with no escape (which would be read as JIS), with no byte-order mark and no
// NUL. A literal then occurs in the decoded text exactly where its UTF-8 bytes occur in the file,
// which is what the searches in a file's bytes rest on. The bytes may come in pieces.

#include <string_view>

class UnchangedTextCheck {
public:
  // Takes the file's next bytes, which must end where a character does; false when they show
  // the file is not such text (whatever follows).
  bool Take(std::string_view bytes);
  // After the last piece: whether the file is such text, given every Take held.
  bool Holds() const { return high_ || !escape_; }

private:
  bool started_ = false;
  bool high_ = false;    // a multi-byte sequence was seen
  bool escape_ = false;  // an escape was seen while the bytes were ASCII alone
};
