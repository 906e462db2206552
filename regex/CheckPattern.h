#pragma once
// The pre-check every user-entered pattern passes before it is compiled for replacing or
// finding: a pattern starting with * or +, two of them in a row outside brackets, or
// unbalanced brackets or parentheses are refused with the message "Regexpression have err"
// (through the message sink) before they reach the compiler. ? and { are not looked at.

bool CheckPattern(const char16_t* pattern);

// The same test without the message, for callers that must stay silent (the search-hit
// marking of the paint).
bool PatternLooksSound(const char16_t* pattern);
