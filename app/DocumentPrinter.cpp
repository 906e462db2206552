#include "app/DocumentPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QTextDocument>
#include <QTextOption>

void PrintText(const QString& text, const QFont& font, int tabSize, QPagedPaintDevice* device) {
  QTextDocument document;
  document.setDefaultFont(font);
  QTextOption option = document.defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char('A')) *
                            (tabSize < 1 ? 8 : tabSize));
  document.setDefaultTextOption(option);
  // CR LF line ends print as one line end; a lone CR is not a line end of this text.
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  document.setPlainText(plain);
  document.print(device);
}
