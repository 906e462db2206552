#pragma once
// UTF-16 text to the bytes of one of the eight encodings, mark first when asked.
//
// EncodeText is the whole conversion in memory; CTextEncoder does the same in pieces and hands
// the bytes to an output buffer or an open file. Saving a document encodes to memory and then
// writes the file atomically (AtomicFile.h), so a failed save never leaves half a file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/JisCodec.h"
#include "core/TextEncoding.h"

// The bytes of the text in the encoding, with the encoding's mark first when withBom is set
// (Auto is written as Utf8Bom). *lossy is set when a character could not be expressed: it
// became "?" (Ansi, Jis) or was left out (Euc).
std::string EncodeText(std::u16string_view text, TextEncoding encoding, bool withBom,
                       bool* lossy = nullptr);

class CTextEncoder {
public:
  CTextEncoder() = default;
  ~CTextEncoder();
  CTextEncoder(const CTextEncoder&) = delete;
  CTextEncoder& operator=(const CTextEncoder&) = delete;

  // Where the bytes go: appended to *out, and/or written to file. The encoder takes the file
  // over and closes it when it is released. Without either, Write writes nothing.
  void SetOutput(std::string* out) { output_ = out; }
  void SetFile(std::FILE* file);
  void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }
  void SetBomPending(bool pending) { bomPending_ = pending; }

  // Encodes count code units; returns the number of bytes produced, or -1 when writing to the
  // file failed. The first call writes the mark if it is pending.
  int64_t Write(const char16_t* text, size_t count);
  int64_t Write(std::u16string_view text) { return Write(text.data(), text.size()); }

  // Closes the file if one was set; false if closing reported an error.
  bool Close();

  bool lossy() const { return lossy_; }
  TextEncoding encoding() const { return encoding_; }

private:
  std::FILE* file_ = nullptr;
  std::string* output_ = nullptr;
  TextEncoding encoding_ = Auto;
  bool bomPending_ = false;
  bool lossy_ = false;
  std::string buffer_;
  CJisWriter jis_;
};

// Encoders of single encodings, appending to out.
void AppendUtf8(std::u16string_view text, std::string& out);
void AppendUtf16(std::u16string_view text, bool bigEndian, std::string& out);
// Returns false when a character was left out.
bool AppendEuc(std::u16string_view text, std::string& out);

// The code units of the text that are half of no surrogate pair. No encoding has a character
// for them: UTF-8 and UTF-16 can only carry them as invalid sequences, the others not at all.
size_t CountLoneSurrogates(std::u16string_view text);
