/*
 * ReadInputText resets out, then tries ReadInBlocks. Only when that returns false, because the
 * open failed or the reader declined the file, are the bytes read whole by ReadInput and decoded
 * by CTextDecoder.
 */
#include "cli/InputText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cli/EncodingNames.h"
#include "core/BlockTextReader.h"
#include "core/TextDecoder.h"

namespace {

// Reads in blocks when the input is for it; false when it was not (nothing taken from it).
bool ReadInBlocks(const std::string& path, InputText& out, int& error, bool needComesBack) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // An open failure is not reported here; the whole read that follows reports it.
  if (fd < 0) return false;  // the whole read says why
  BlockReadText read;
  const BlockRead how = ReadRegularFileInBlocks(fd, read, &error, needComesBack);
  if (!standardInput) ::close(fd);
  if (how == BlockRead::NotForMe) return false;
  // A read error ends here with its errno in error and no fallback; out keeps the empty text from
  // the reset.
  if (how == BlockRead::Failed) return true;
  out.text = std::move(read.text);
  out.encoding = read.encoding;
  out.nulPosition = read.nulPosition;
  out.lost = read.lost;
  out.readInBlocks = true;
  return true;
}

}  // namespace

int ReadInputText(const std::string& path, InputText& out, bool needComesBack) {
  out = InputText{};
  int error = 0;
  if (ReadInBlocks(path, out, error, needComesBack)) return error;
  if (int err = ReadInput(path, out.bytes); err != 0) return err;
  CTextDecoder decoder;
  decoder.Decode(out.bytes);
  out.encoding = decoder.encoding();
  out.nulPosition = decoder.nulPosition();
  out.lost = decoder.lost();
  out.text = decoder.TakeText();
  return 0;
}
