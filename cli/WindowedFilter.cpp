#include "cli/WindowedFilter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "batch/LineLocalSteps.h"
#include "cli/LineWindows.h"
#include "core/BlockTextReader.h"
#include "core/HugePages.h"
#include "core/TextEncoder.h"
#include "core/TextRoundTrip.h"
#include "core/Utf.h"
#include "replace/RegexpManager.h"

namespace {

// Bytes read at a time and units a window holds before it is cut: the texts of a window and of
// its rewrites stay in the cache and their memory is used again from window to window.
constexpr std::size_t kBlock = std::size_t{256} << 10;

std::string NothingWritten(SkipReason reason) { return std::string("nothing written: ") + SkipReasonText(reason); }

}  // namespace

WindowedOutput FilterInWindows(RegexpManager& lists, const BatchChoice& choice) {
  WindowedOutput result;
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode) || !BatchStepsWorkOnLines(choice, lists.Direction()))
    return result;
  std::string& bytes = result.bytes;
  // Room for the output to grow by half, and for the encoder's bound of three bytes a unit for
  // the last window: pages never written are never backed, while a string outgrowing its room
  // is copied whole into twice the memory.
  const auto size = static_cast<std::size_t>(st.st_size);
  bytes.reserve(size + size / 2 + 6 * kBlock);
  AdviseHugePages(bytes.data(), bytes.capacity());
  // The input is well-formed UTF-8, which holds no half of a surrogate pair: any in the output
  // were split by a rule.
  std::size_t lone = 0;
  bool failed = false;
  SkipReason reason = SkipReason::None;
  LineWindows windows(kBlock);
  const LineWindows::Visit rewrite = [&](const std::u16string& window, std::size_t, bool) {
    if (failed) return true;  // read on all the same: only the whole input says what it is
    std::optional<std::u16string> out = ApplyBatchSteps(lists, window, choice, &reason, nullptr);
    if (!out) {
      failed = true;
      return true;
    }
    lone += CountLoneSurrogates(*out);  // a cut is never inside a pair
    AppendUtf8(*out, bytes);
    return true;
  };
  BlockReadInfo info;
  int error = 0;
  const BlockRead how = StreamRegularFileBlocks(
      STDIN_FILENO, [&](std::u16string_view piece) { return windows.Add(piece, rewrite); }, info, &error, true,
      kBlock);
  if (how == BlockRead::NotForMe) return WindowedOutput{};
  result.handled = true;
  if (how == BlockRead::Done) windows.Finish(rewrite);
  if (how == BlockRead::Failed) result.failure = std::string("cannot read standard input: ") + std::strerror(error);
  else if (info.nulPosition != std::u16string::npos) result.failure = "standard input holds a NUL character; nothing written";
  else if (failed) result.failure = NothingWritten(reason);
  else if (lone > 0) result.failure = NothingWritten(SkipReason::NotEncodable);
  else if (info.encoding == Ansi && !IsAscii(bytes)) {
    // ASCII is read and written through the code page; the new text is not ASCII any more.
    bool lossy = false;
    bytes = EncodeText(Utf8ToUtf16(bytes), Ansi, true, &lossy);
    if (lossy) result.failure = NothingWritten(SkipReason::NotEncodable);
  }
  if (!result.failure.empty()) std::string().swap(bytes);
  return result;
}
