#pragma once
// The "Font" command's dialog and the way a chosen font is kept: only the eight stored values
// of the editor font survive (face, height as a negative pixel height, weight, pitch; the
// character set, precisions and quality are carried over unchanged). Italic, underline and
// the like are not kept.

#include <QFont>

#include "settings/QuillmorphSettings.h"

class QWidget;

// The stored values of `font`; `previous` gives the values a font has no counterpart for.
FontSettings FontSettingsFromFont(const QFont& font, const FontSettings& previous);

// Opens the font dialog on the stored font; true, with `settings` changed, on OK.
bool ChooseEditorFont(QWidget* parent, FontSettings& settings);
