#pragma once
// Format (command 114): re-indents the selected lines of C-like code with tabs, as one undo
// step. It acts only in highlight mode 1 ("C,C++") and on a non-empty selection.
//
// Each line of the selection that ends with an LF gets, in place of its leading blanks, the
// indentation of the line above the selection (the base), one tab per open brace level and one
// per unfinished statement line before it; labels (a last code character ":") and preprocessor
// lines go to column 0. A line that closes more braces than it opens drops the brace level to
// nothing, so nested blocks come out flat after their first closing brace. Braces, colons and
// semicolons inside quotes and comments do not count.

class CEditModel;

// True when the text changed.
bool FormatSelection(CEditModel& model);
