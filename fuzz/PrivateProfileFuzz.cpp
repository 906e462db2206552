// The settings file reader: any bytes parse, come back unchanged when nothing is written, and
// written keys read back while every other entry keeps its value.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/PrivateProfile.h"
#include "settings/QuillmorphSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  PrivateProfile profile;
  profile.Parse(bytes);
  if (profile.Serialize() != bytes) std::abort();
  const QuillmorphSettings before = ReadSettings(profile);

  profile.WriteString(u"Fuzz Added", u"Text", u" \u65E5\U0001F600 ");
  profile.WriteInt(u"Fuzz Added", u"Count", -12);
  PrivateProfile back;
  back.Parse(profile.Serialize());
  if (back.GetString(u"Fuzz Added", u"Text") != u" \u65E5\U0001F600 ") std::abort();
  if (back.GetInt(u"Fuzz Added", u"Count", 0) != -12) std::abort();
  if (ReadSettings(back) != before) std::abort();
  return 0;
}
