#pragma once
// The editor font from its eight stored values: the face (empty means the system's fixed
// font), the pixel height from the height's absolute value, the weight, and fixed pitch from
// the pitch bits. The other stored values have no counterpart here and are only carried.
//
// When the face has no Japanese glyphs (the system's fixed font usually has none), a Japanese
// face is named as the font's second family. Qt would otherwise fill the missing characters
// from whatever face the system offers first for them, which for kanji may be a Chinese face
// with other glyph shapes, or none at all.

#include <QFont>
#include <QStringList>
#include <functional>

#include "settings/QuillmorphSettings.h"

QFont FontFromSettings(const FontSettings& settings);

// The face to take Japanese glyphs from, among the installed faces that cover Japanese: the
// first present of a few well-known Japanese gothic faces (monospaced ones first), else the
// first monospaced one, else the first one; empty when there is none.
QString ChooseJapaneseFallback(const QStringList& japaneseFamilies,
                               const std::function<bool(const QString&)>& isFixedPitch);
