#pragma once
// The "TO upper case" and "TO lower case" commands on an editing model: the ASCII letters of
// the selection change case, every other code unit stays (letters beyond ASCII included, as
// the C library's conversion leaves them). A box selection changes only the pieces its lines
// show selected. The change is one replacement step of the same length; the selection and
// the caret stay, and so do the bookmarks of the lines it spans, since no line end moves.

class CEditModel;

// False, with nothing recorded, when nothing is selected or nothing would change.
bool ConvertSelectionCase(CEditModel& edit, bool upper);
