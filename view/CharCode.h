#pragma once
// The character-code indicator of the status bar: the code unit at the caret, or for a
// document whose encoding is Auto (0) the unit in the ANSI code page, lead byte in the high
// half; a unit the code page cannot express shows as the code page's default character "?".

#include <cstdint>

uint32_t StatusCharCode(char16_t unit, int32_t encoding);
