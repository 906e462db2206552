// Printing to PDF, read back with poppler-utils: a 200,000-line document prints every line once
// and in order on the page count the layout promised, titled with the document's name; page
// ranges, page order and copies; Cancel leaves no file; the preview shows the text one page at
// a time.

#include "app/DocumentPrinter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "app/DocumentPrinterPreview.h"
#include "view/StringTextSource.h"

namespace {

// Standard output of a poppler tool; empty when it failed.
QString Poppler(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  // A run longer than two minutes or a non-zero exit both count as failure. ADD_FAILURE marks the
  // test failed but lets it go on, and the empty result makes Info match nothing and PageText
  // yield no numbers.
  if (!process.waitForFinished(120000) || process.exitCode() != 0) {
    ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return QString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

QString Info(const QString& pdf, const QString& field) {
  // MultilineOption lets ^ and $ match at each line of the pdfinfo report, so "Pages:   42" gives
  // "42". The field name goes into the pattern as it stands.
  const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
  return re.match(Poppler(QStringLiteral("pdfinfo"), {pdf})).captured(1).trimmed();
}

// The text of pages `first` to `last` (from 1).
QString PageText(const QString& pdf, int first, int last) {
  // -f and -l are 1-based and inclusive, and "-" as the output file sends the text to standard
  // output.
  return Poppler(QStringLiteral("pdftotext"),
                 {QStringLiteral("-f"), QString::number(first), QStringLiteral("-l"), QString::number(last), pdf,
                  QStringLiteral("-")});
}

// Numbers(3) is "1\n2\n3\n". Every line holds its own number, so the text read back shows both
// loss and order.
std::u16string Numbers(int count) {
  std::u16string text;
  for (int i = 1; i <= count; ++i) text += QString::number(i).toStdU16String() + u'\n';
  return text;
}

// The monospace font at 10 points fixes the rows per page. The tab size of 4 is what the tab
// test's "a {3}b" relies on.
PrintOptions Options(const QString& title, bool lineNumbers = false) {
  PrintOptions options;
  options.font = QFont(QStringLiteral("DejaVu Sans Mono"));
  options.font.setPointSize(10);
  options.tabSize = 4;
  options.showLineNumbers = lineNumbers;
  options.title = title;
  return options;
}

class PrintTest : public ::testing::Test {
protected:
  // Every test prints to out.pdf in its own temporary folder. Cases within a test overwrite the
  // same file on each Print.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setPageSize(QPageSize(QPageSize::A4));
    printer_.setOutputFileName(Pdf());
  }
  QString Pdf() const { return dir_.filePath(QStringLiteral("out.pdf")); }

  QTemporaryDir dir_;
  QPrinter printer_{QPrinter::HighResolution};
};

TEST_F(PrintTest, LongDocumentPrintsEveryLineOnTheRightNumberOfPages) {
  constexpr int kLines = 200000;
  StringTextSource text(Numbers(kLines));
  CDocumentPrinter document(text, Options(QStringLiteral("nums.txt")));
  document.SetDevice(printer_);
  int reports = 0;
  // Returning true lets pagination go on, and the count shows the callback was called at least
  // once.
  ASSERT_TRUE(document.Paginate([&](double) { return ++reports > 0; }));
  EXPECT_GT(reports, 0);  // a text this long reports progress while it is laid out
  // Each number is one short line, so each takes one row. With 60 rows a page, 200000 lines give
  // (200000 + 59) / 60 = 3334 pages.
  const int rows = document.Pages().Grid().rowsPerPage;
  ASSERT_GT(rows, 20);
  const int pages = (kLines + rows - 1) / rows;
  ASSERT_EQ(document.PageCount(), pages);

  int lastDone = -1;
  ASSERT_EQ(document.Print(printer_, [&](int done, int total) {
    EXPECT_EQ(total, pages);
    lastDone = done;
    return true;
  }), CDocumentPrinter::Outcome::Printed);
  EXPECT_EQ(lastDone, pages);

  EXPECT_EQ(Info(Pdf(), QStringLiteral("Pages")).toInt(), pages);
  EXPECT_EQ(Info(Pdf(), QStringLiteral("Title")), QStringLiteral("nums.txt"));
  // The last page must hold the last line and the page label "N / N", where N is the page count.
  const QString last = PageText(Pdf(), pages, pages);
  EXPECT_TRUE(last.contains(QStringLiteral("200000"))) << last.toStdString();
  EXPECT_TRUE(last.contains(QStringLiteral("%1 / %1").arg(pages))) << last.toStdString();

  // Every line once and in order: the lines that are numbers only (the headings are not).
  const QStringList all = PageText(Pdf(), 1, pages).split(u'\n');
  // expected follows the last number read, so one lost or doubled line counts as one mismatch, not
  // as a shift of every later line. Only the first four mismatches are reported one by one.
  int expected = 1;
  int mismatches = 0;
  for (const QString& line : all) {
    bool number = false;
    const int value = line.trimmed().toInt(&number);
    if (!number) continue;
    if (value != expected && ++mismatches < 5) ADD_FAILURE() << "expected " << expected << ", found " << value;
    expected = value + 1;
  }
  // Reaching 200001 means the number lines ran up to the last line.
  EXPECT_EQ(expected, kLines + 1);
  EXPECT_EQ(mismatches, 0);
}

TEST_F(PrintTest, PageRangeOrderAndCopies) {
  StringTextSource text(Numbers(400));
  CDocumentPrinter document(text, Options(QStringLiteral("n.txt")));
  document.SetDevice(printer_);
  ASSERT_TRUE(document.Paginate());
  const int rows = document.Pages().Grid().rowsPerPage;
  ASSERT_GE(document.PageCount(), 4);
  // The first line of page p (from 1).
  auto firstLine = [rows](int p) { return QString::number((p - 1) * rows + 1); };

  struct Case {
    int line;
    int from, to;
    QPrinter::PageOrder order;
    int copies;
    int pages;
    int firstPrinted;  // the page whose text opens the PDF
  } cases[] = {
      {__LINE__, 2, 3, QPrinter::FirstPageFirst, 1, 2, 2},
      {__LINE__, 2, 3, QPrinter::LastPageFirst, 1, 2, 3},
      {__LINE__, 3, 3, QPrinter::FirstPageFirst, 2, 2, 3},
      {__LINE__, 0, 0, QPrinter::FirstPageFirst, 1, document.PageCount(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A case with from 0 prints all pages. The last case then expects the whole page count,
    // opening with page 1.
    printer_.setPrintRange(c.from > 0 ? QPrinter::PageRange : QPrinter::AllPages);
    printer_.setFromTo(c.from, c.to);
    printer_.setPageOrder(c.order);
    printer_.setCopyCount(c.copies);
    ASSERT_EQ(document.Print(printer_), CDocumentPrinter::Outcome::Printed);
    EXPECT_EQ(Info(Pdf(), QStringLiteral("Pages")).toInt(), c.pages);
    // Only the PDF's first page is read. Page 3 printed twice gives two PDF pages, and
    // LastPageFirst makes page 3 open the file.
    const QStringList lines = PageText(Pdf(), 1, 1).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(firstLine(c.firstPrinted))) << lines.join(u' ').toStdString();
  }
}

TEST_F(PrintTest, CancelLeavesNoHalfWrittenFile) {
  StringTextSource text(Numbers(2000));
  CDocumentPrinter document(text, Options(QStringLiteral("n.txt")));
  document.SetDevice(printer_);
  ASSERT_TRUE(document.Paginate());
  ASSERT_GT(document.PageCount(), 3);
  // The callback returns false once two pages are done, so Print stops with Cancelled and no file
  // may be left at the output path.
  EXPECT_EQ(document.Print(printer_, [](int done, int) { return done < 2; }), CDocumentPrinter::Outcome::Cancelled);
  EXPECT_FALSE(QFile::exists(Pdf()));
}

TEST_F(PrintTest, LineNumbersAndTabStopsOfTheView) {
  StringTextSource text(u"a\tb\nsecond line\n");
  CDocumentPrinter document(text, Options(QStringLiteral("t.txt"), /*lineNumbers=*/true));
  document.SetDevice(printer_);
  ASSERT_TRUE(document.Paginate());
  ASSERT_EQ(document.Print(printer_), CDocumentPrinter::Outcome::Printed);
  // -layout keeps horizontal spacing. The tab after "a" in cell 0 runs to the stop at cell 4, so
  // three spaces stand before "b".
  const QString layout = Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf(), QStringLiteral("-")});
  // The number, the text after it, and the tab running to the stop four cells on.
  EXPECT_TRUE(layout.contains(QRegularExpression(QStringLiteral("(^|\\n)\\s*1\\s+a {3}b"))))
      << layout.toStdString();
  EXPECT_TRUE(layout.contains(QRegularExpression(QStringLiteral("\\n\\s*2\\s+second line")))) << layout.toStdString();
}

// Dark pixels in a window.
int Inked(QWidget& widget) {
  // Every pixel of the widget's grab is checked; a gray level under 64 counts as dark.
  const QImage image = widget.grab().toImage();
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 64) ++dark;
  return dark;
}

TEST_F(PrintTest, PreviewShowsTheTextOnePageAtATime) {
  // An empty text still paginates to a page with its heading, which gives the ink baseline for the
  // preview below.
  StringTextSource empty;
  CDocumentPrinter blank(empty, Options(QStringLiteral("n.txt")));
  blank.SetDevice(printer_);
  ASSERT_TRUE(blank.Paginate());
  CPrintPreviewDialog headingOnly(blank, printer_);
  headingOnly.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&headingOnly));

  StringTextSource text(Numbers(1000));
  CDocumentPrinter document(text, Options(QStringLiteral("n.txt")));
  document.SetDevice(printer_);
  ASSERT_TRUE(document.Paginate());
  CPrintPreviewDialog dialog(document, printer_);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Both controls are found by object name. ASSERT stops the test before a null one is used.
  auto* count = dialog.findChild<QLabel*>(QStringLiteral("pageCount"));
  auto* number = dialog.findChild<QSpinBox*>(QStringLiteral("pageNumber"));
  ASSERT_TRUE(count && number);
  EXPECT_EQ(count->text().trimmed(), QStringLiteral("/ %1").arg(document.PageCount()));
  // A page of text shows far more ink than one with only its heading.
  EXPECT_GT(Inked(dialog), Inked(headingOnly) + 500);

  // CurrentPage counts from 0 and the spin box from 1, so the last page shows as PageCount in the
  // box.
  QTest::keyClick(&dialog, Qt::Key_End);
  EXPECT_EQ(dialog.CurrentPage(), document.PageCount() - 1);
  EXPECT_EQ(number->value(), document.PageCount());
  QTest::keyClick(&dialog, Qt::Key_PageUp);
  EXPECT_EQ(dialog.CurrentPage(), document.PageCount() - 2);
  // Setting the box to 2 moves to page index 1.
  number->setValue(2);
  EXPECT_EQ(dialog.CurrentPage(), 1);
  dialog.SetPage(100000);  // past the end: the last page
  EXPECT_EQ(dialog.CurrentPage(), document.PageCount() - 1);
}

}  // namespace
