#include "view/ViewFont.h"

#include <QFontDatabase>
#include <cstdlib>

QFont FontFromSettings(const FontSettings& settings) {
  QFont font = settings.faceName.empty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                         : QFont(QString::fromStdU16String(settings.faceName));
  // A stored height of 0 means "the default size"; absurd heights are kept to something a
  // window can show.
  const int height = std::abs(settings.height);
  if (height > 0) font.setPixelSize(std::min(height, 400));
  if (settings.weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(settings.weight, 1, 1000)));
  constexpr int kFixedPitch = 1;
  if ((settings.pitchAndFamily & 3) == kFixedPitch) font.setFixedPitch(true);
  return font;
}
