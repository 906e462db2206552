#pragma once
// A 128-bit fingerprint of a byte string, written as 32 hexadecimal digits.
//
// Not cryptographic: it tells apart contents that differ by accident (a file edited after a
// batch run wrote it, a damaged copy of an original), which is what the batch run and its undo
// journal compare contents by.

#include <string>
#include <string_view>

std::string ContentFingerprint(std::string_view bytes);
