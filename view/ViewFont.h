#pragma once
// The editor font from its eight stored values: the face (empty means the system's fixed
// font), the pixel height from the height's absolute value, the weight, and fixed pitch from
// the pitch bits. The other stored values have no counterpart here and are only carried.

#include <QFont>

#include "settings/QuillmorphSettings.h"

QFont FontFromSettings(const FontSettings& settings);
