// The list export reader: any bytes parse, and what is written reads back as the same sections
// and fields.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/ProFile.h"

namespace {

std::u16string Dump(const CProFile& file) {
  std::u16string out;
  for (const auto& section : file.Sections()) {
    out += u'[' + section->name + u"]\n";
    for (const auto& field : section->fields) out += field->key + u'=' + field->value + u'\n';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CProFile file;
  file.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  CProFile back;
  back.Parse(file.Serialize());
  if (Dump(back) != Dump(file)) std::abort();
  return 0;
}
