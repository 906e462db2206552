#pragma once
// The apply filter a window of lines at a time, for standard input that is a regular file of
// UTF-8 or ASCII text and steps that work on lines (LineLocalSteps.h): the input is read in
// blocks and each window rewritten as it comes, so neither the input's text nor the output's is
// ever held whole, only the output's bytes. Those wait for the end: nothing is written when a
// step fails or the input turns out to be other text, which is known only at its end.

#include <string>

#include "batch/BatchRun.h"

class RegexpManager;

struct WindowedOutput {
  bool handled = false;  // false: read standard input the usual way, from where it stood
  std::string failure;   // why nothing may be written; empty when `bytes` is the output
  std::string bytes;
};

WindowedOutput FilterInWindows(RegexpManager& lists, const BatchChoice& choice);
