/*
 * Maps a code unit to the status-bar value; only the Auto encoding looks it up in the ANSI encode
 * table.
 */
#include "view/CharCode.h"

#include "core/AnsiCodePage.h"
#include "core/TextEncoding.h"

uint32_t StatusCharCode(char16_t unit, int32_t encoding) {
  if (encoding != Auto) return unit;
  const uint16_t bytes = AnsiTables().encode[unit];
  return bytes == AnsiCodePageTables::kUnmapped ? uint32_t{'?'} : bytes;
}
