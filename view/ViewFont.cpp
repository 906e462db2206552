#include "view/ViewFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <algorithm>
#include <cstdlib>

QString ChooseJapaneseFallback(const QStringList& japaneseFamilies,
                               const std::function<bool(const QString&)>& isFixedPitch) {
  // Monospaced faces keep kana and kanji on the view's two-cell grid without gaps; of those in
  // Debian, these are the ones made for Japanese rather than covering it as part of CJK.
  static const char* const kPreferred[] = {
      "Noto Sans Mono CJK JP", "IPAGothic",        "TakaoGothic",        "VL Gothic",
      "IPAexGothic",           "Noto Sans CJK JP", "Source Han Sans JP",
  };
  for (const char* name : kPreferred) {
    const QString wanted = QString::fromLatin1(name);
    for (const QString& family : japaneseFamilies)
      if (family.compare(wanted, Qt::CaseInsensitive) == 0) return family;
  }
  for (const QString& family : japaneseFamilies)
    if (isFixedPitch(family)) return family;
  return japaneseFamilies.isEmpty() ? QString() : japaneseFamilies.front();
}

namespace {

bool CoversJapanese(const QFont& font) {
  // The family the system actually gives for the name (an alias such as "Monospace" resolves
  // to a real face here).
  return QFontDatabase::writingSystems(QFontInfo(font).family()).contains(QFontDatabase::Japanese);
}

void AddJapaneseFallback(QFont& font) {
  if (CoversJapanese(font)) return;
  const QString fallback = ChooseJapaneseFallback(
      QFontDatabase::families(QFontDatabase::Japanese),
      [](const QString& family) { return QFontDatabase::isFixedPitch(family); });
  if (fallback.isEmpty()) return;
  font.setFamilies({font.family(), fallback});
}

}  // namespace

QFont FontFromSettings(const FontSettings& settings) {
  QFont font = settings.faceName.empty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                         : QFont(QString::fromStdU16String(settings.faceName));
  // A stored height of 0 means "the default size"; absurd heights are kept to something a
  // window can show.
  const int height = std::abs(settings.height);
  if (height > 0) font.setPixelSize(std::min(height, 400));
  if (settings.weight > 0)
    font.setWeight(static_cast<QFont::Weight>(std::clamp(settings.weight, 1, 1000)));
  constexpr int kFixedPitch = 1;
  if ((settings.pitchAndFamily & 3) == kFixedPitch) font.setFixedPitch(true);
  AddJapaneseFallback(font);
  return font;
}
