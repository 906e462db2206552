/*
 * Maps encoding values to their status-bar and menu texts, and holds the process-wide encoding
 * that opening is forced to. The forced encoding lives in an atomic integer, and both its getter
 * and setter check the value, so anything outside 0 to 7 reads back as Auto.
 */
#include "core/TextEncoding.h"

#include <atomic>

namespace {

// Held as a raw int32_t rather than the enum, so that every load can be checked with
// IsValidTextEncoding.
std::atomic<int32_t> forcedOpenEncoding{Auto};

// Indexed in menu order. The Auto row's empty save text and command 0 are what mark it as absent
// from the save menu.
constexpr EncodingMenuItem kMenuItems[kTextEncodingCount] = {
    {Auto, u"Auto", 183, u"", 0},
    {Utf16Be, u"UTF16-BIG", 187, u"UTF16-Big Endian", 144},
    {Utf16Le, u"UTF16", 186, u"UNICODE(utf16)", 142},
    {Utf8Bom, u"UTF8-BOM", 189, u"UTF8-BOM", 146},
    {Utf8, u"UTF8", 188, u"UTF8", 145},
    {Ansi, u"ANSI(shift-jis)", 182, u"ANSIC(shift-jis)", 139},
    {Euc, u"EUC", 184, u"EUC", 140},
    {Jis, u"JIS", 185, u"JIS", 141},
};

}  // namespace

std::u16string_view EncodingStatusText(int32_t encoding) {
  switch (encoding) {
    case Auto: return u"????";
    case Utf16Be: return u"UNICODE BIG";
    case Utf16Le: return u"UNICODE";
    case Utf8Bom: return u"UTF8_BOM";
    case Utf8: return u"UTF8";
    case Euc: return u"EUC";
    case Jis: return u"JIS";
    // Ansi and every out-of-range value land here.
    default: return u"ANSIC";
  }
}

const EncodingMenuItem* EncodingMenuItems() { return kMenuItems; }

TextEncoding GetForcedOpenEncoding() {
  int32_t value = forcedOpenEncoding.load(std::memory_order_relaxed);
  return IsValidTextEncoding(value) ? static_cast<TextEncoding>(value) : Auto;
}

void SetForcedOpenEncoding(TextEncoding encoding) {
  forcedOpenEncoding.store(IsValidTextEncoding(encoding) ? encoding : Auto,
                           std::memory_order_relaxed);
}
