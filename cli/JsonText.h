#pragma once
// Text as a JSON string for qmorph's JSON output. Surrogate pairs become UTF-8; an unpaired
// surrogate is written as its \u escape so that the exact code units survive.

#include <string>
#include <string_view>

void AppendJsonString(std::string& out, std::u16string_view text);
