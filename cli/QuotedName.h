#pragma once
// File names as qmorph prints them. A name that holds a control character (a newline would
// split a report line in two) or bytes that are no UTF-8 is quoted the way GNU tools quote it
// for the shell: 'a'$'\n''b'. Any other name is printed as it stands.

#include <string>
#include <string_view>

std::string QuoteFileName(std::string_view name);
