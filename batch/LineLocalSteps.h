#pragma once
// Whether a batch choice may be applied to a text a window of lines at a time, each window cut
// just after a line feed, with the same result as applying it to the whole text.
//
// That holds when no match of any rule holds a line feed or is empty, and every replacement
// depends on its match alone. A window's end then never starts a match, no match reaches over a
// cut, and every search arrives at a window's start as it would in the whole text: after a line
// feed, with nothing carried over. A rule's new text keeps the cuts, so the next rule meets them
// too.

#include "batch/BatchRun.h"

// Every step is a rule or a list given as a file (the lists of the settings and the rule set
// are not looked at here, and make it false), and for each of its rules:
// - a pattern: matches never empty and never holding a line feed, a template with no counter
//   (it goes on from match to match) and no line-joining mark (it deletes beside the match);
// - plain text: searched-for text that is not empty and holds no line feed.
// `direction` is the plain lists' (which side is searched for).
bool BatchStepsWorkOnLines(const BatchChoice& choice, int direction);
