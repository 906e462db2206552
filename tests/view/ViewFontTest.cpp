// The view font: the stored values, and the Japanese face added when the chosen face has no
// Japanese glyphs.

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

#include "view/ViewFont.h"

namespace {

TEST(ViewFont, ChoiceOfJapaneseFace) {
  const QSet<QString> fixed = {QStringLiteral("IPAGothic"), QStringLiteral("Some Mono JP"),
                               QStringLiteral("Noto Sans Mono CJK JP")};
  const auto isFixed = [&](const QString& family) { return fixed.contains(family); };
  struct Case {
    int line;
    QStringList families;
    QString expected;
  } cases[] = {
      {__LINE__, {}, QString()},
      {__LINE__, {QStringLiteral("Droid Sans Fallback")}, QStringLiteral("Droid Sans Fallback")},
      // A monospaced face before a proportional one.
      {__LINE__,
       {QStringLiteral("Droid Sans Fallback"), QStringLiteral("Some Mono JP")},
       QStringLiteral("Some Mono JP")},
      // A known Japanese face before any other, in the order of preference, whatever the
      // system's order; names compared without case.
      {__LINE__,
       {QStringLiteral("Some Mono JP"), QStringLiteral("ipagothic"),
        QStringLiteral("Droid Sans Fallback")},
       QStringLiteral("ipagothic")},
      {__LINE__,
       {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")},
       QStringLiteral("Noto Sans Mono CJK JP")},
      {__LINE__,
       {QStringLiteral("Droid Sans Fallback"), QStringLiteral("Noto Sans CJK JP")},
       QStringLiteral("Noto Sans CJK JP")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseJapaneseFallback(c.families, isFixed), c.expected) << "line " << c.line;
}

bool CoversJapanese(const QString& family) {
  return QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
}

// The face each character of `text` is drawn from, one entry per glyph run.
QStringList FacesDrawing(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QStringList faces;
  for (const QGlyphRun& run : layout.glyphRuns()) faces << run.rawFont().familyName();
  return faces;
}

TEST(ViewFont, SystemFixedFontGetsAJapaneseFace) {
  const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
  if (japanese.isEmpty()) GTEST_SKIP() << "no font with Japanese glyphs is installed";
  const QFont systemFixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (CoversJapanese(QFontInfo(systemFixed).family()))
    GTEST_SKIP() << "the system's fixed font has Japanese glyphs itself";

  FontSettings settings;
  settings.height = -16;
  const QFont font = FontFromSettings(settings);
  ASSERT_EQ(font.families().size(), 2);
  EXPECT_EQ(font.families()[0], systemFixed.family());  // Latin text keeps the user's face
  EXPECT_TRUE(CoversJapanese(font.families()[1])) << font.families()[1].toStdString();
  EXPECT_EQ(font.pixelSize(), 16);

  // Kana and kanji are drawn from that face.
  const QStringList faces = FacesDrawing(font, QStringLiteral("あ漢字カナ"));
  ASSERT_FALSE(faces.isEmpty());
  for (const QString& face : faces) EXPECT_EQ(face, font.families()[1]);
}

TEST(ViewFont, JapaneseFaceChosenByTheUserStandsAlone) {
  const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
  if (japanese.isEmpty()) GTEST_SKIP() << "no font with Japanese glyphs is installed";
  FontSettings settings;
  settings.faceName = japanese.front().toStdU16String();
  const QFont font = FontFromSettings(settings);
  EXPECT_EQ(font.families(), QStringList{japanese.front()});
}

}  // namespace
