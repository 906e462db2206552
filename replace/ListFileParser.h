#pragma once
// The text of a list file to its pairs (plain lists) or rules (regular-expression lists).
//
// Lines end at CR or LF. A line starting with '#' is a comment. Leading and trailing blanks
// (space, tab) are cut; a line holding nothing else is skipped like an empty line. A line holds
// up to two fields separated by blanks; a field starting with ' or " runs to the matching quote
// (the quote written twice inside stands for one) and may hold blanks. Anything after the second
// field is ignored; a missing second field is empty.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

using ListPairs = std::vector<std::pair<std::u16string, std::u16string>>;

ListPairs ParseListText(std::u16string_view text);

// True when the text holds anything besides line ends. A list file that does not is loaded as
// an empty list without recording its time, so it is read again at the next application.
bool HasListContent(std::u16string_view text);
