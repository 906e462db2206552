#include "app/FontChoice.h"

#include <QFontDialog>
#include <QFontInfo>

#include "view/ViewFont.h"

namespace {

// The pitch bits of the stored pitch-and-family value, and the family bits for a fixed font.
constexpr int32_t kFixedPitch = 1;
constexpr int32_t kVariablePitch = 2;
constexpr int32_t kModernFamily = 0x30;

}  // namespace

FontSettings FontSettingsFromFont(const QFont& font, const FontSettings& previous) {
  const QFontInfo info(font);
  FontSettings s = previous;
  s.faceName = font.family().toStdU16String();
  // A negative height is the character height in pixels, the form a point size turns into.
  s.height = -info.pixelSize();
  s.weight = static_cast<int32_t>(font.weight());
  s.pitchAndFamily = info.fixedPitch() ? (kFixedPitch | kModernFamily) : kVariablePitch;
  return s;
}

bool ChooseEditorFont(QWidget* parent, FontSettings& settings) {
  QFontDialog dialog(FontFromSettings(settings), parent);
  dialog.setObjectName(QStringLiteral("fontDialog"));
  dialog.setWindowTitle(QStringLiteral("Font"));
  if (dialog.exec() != QDialog::Accepted) return false;
  settings = FontSettingsFromFont(dialog.selectedFont(), settings);
  return true;
}
