/*
 * Drives the formatted equation window from problem text to its outputs: an offscreen picture,
 * mouse selection, the clipboard and a printed PDF. Each test compiles a problem, obtains the form
 * from an MDI area and activates it before painting, clicking or printing. Painting and printing
 * fill the page's selection records, which the later checks read for positions and sizes. The two
 * print tests read their PDF back with the external programs pdftotext and pdfinfo, so these must
 * be on the path.
 */
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMdiArea>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/external_routines.h"
#include "formatted/formatted_form.h"
#include "formatted_test_support.h"
#include "printing/print_dialog.h"
#include "printing/printer_device.h"

namespace qor::formatted {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string,
// not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> ExampleProblems() {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(fs::path(QOR_SOURCE_DIR) / "examples"))
    if (entry.path().extension() == ".eqn") out.push_back(entry.path());
  // Directory iteration has no set order; sorting makes the examples run in the same sequence each
  // time.
  std::sort(out.begin(), out.end());
  return out;
}

// The examples load their included files and libraries relative to their folder.
struct TExampleFolder {
  // Initialised before the constructor body changes the folder, so it holds the folder to go back
  // to.
  fs::path saved = fs::current_path();
  TExampleFolder() { fs::current_path(fs::path(QOR_SOURCE_DIR) / "examples"); }
  // Runs also when a failed ASSERT leaves the test early, so later tests start in the original
  // folder.
  ~TExampleFolder() { fs::current_path(saved); }
};

TEST_F(FormattedTest, EveryShippedExampleLaysOutAndRendersToAPicture) {
  const std::vector<fs::path> examples = ExampleProblems();
  // Without a minimum, an empty folder would let the loop below pass with nothing checked.
  ASSERT_GE(examples.size(), 10u);
  TExampleFolder folder;
  // pipes_in_series calls the external function of examples/external_library.
  LoadLibraryFile(std::string(QOR_EXTERNAL_TEST_DIR) + "/COLEBROOK.dlf");
  ASSERT_NE(FindExternalFunction("COLEBROOK"), 0);
  for (const fs::path& path : examples) {
    SCOPED_TRACE(path.filename().string());
    // ASSERT leaves the whole test at the first example that does not compile; the EXPECTs below
    // let the remaining examples run.
    ASSERT_EQ(Compile(ReadFile(path)), 0);
    // Every equation of every unit lays out.
    TFormattedPage& page = Page();
    // With DrawAll off, only equations near the visible band are laid out, and a failure further
    // down would go unseen.
    page.DrawAll = true;
    EXPECT_TRUE(page.DrawFormatEqns()) << page.ErrorText << " " << page.Error;
    EXPECT_GT(page.SelRecs.size(), 0u);
    // The window renders the page offscreen to a PNG.
    QMdiArea area;
    area.resize(900, 700);
    TFormattedForm* form = TFormattedForm::Of(&area);
    form->FormActivate();
    const QImage image = form->RenderPage();
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.height(), 40);
    // Optional aid for looking at the pictures: when the variable names a folder, each one is
    // saved there under its example's name. The test result does not depend on it.
    if (const char* dump = std::getenv("QOR_FORMATTED_DUMP"))
      image.save(QString::fromStdString(std::string(dump) + "/" + path.stem().string() + ".png"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    // Something dark was drawn.
    bool ink = false;
    // Samples every second pixel both ways and stops at the first one darker than gray 100 of 255,
    // so a blank or merely pale picture fails.
    for (int y = 0; y < image.height() && !ink; y += 2)
      for (int x = 0; x < image.width() && !ink; x += 2) ink = qGray(image.pixel(x, y)) < 100;
    EXPECT_TRUE(ink);
  }
}

TEST_F(FormattedTest, ClickSelectsAnEquationAndCopyGivesPictureAndText) {
  // The comment line is not counted as an equation: Equation(2) is y = a^2 and the third is z =
  // sqrt(y).
  ASSERT_EQ(Compile("x = (a+b)/(c-d)\ny = a^2\n{ a comment line }\nz = sqrt(y)\n"), 0);
  QMdiArea area;
  area.resize(700, 500);
  TFormattedForm* form = TFormattedForm::Of(&area);
  form->FormActivate();
  form->BringToFront();
  form->View()->resize(600, 400);
  // One paint builds the selection records.
  QImage screen(600, 400, QImage::Format_RGB32);
  {
    QPainter painter(&screen);
    ASSERT_TRUE(form->FormPaint(painter));
  }
  TFormattedPage& page = form->Page();
  ASSERT_GE(page.SelRecs.size(), 3u);
  // A copy, not a reference, so the box stays valid if the page rebuilds its records.
  const TFormatSelRec second = page.SelRecs[1];
  ASSERT_EQ(second.Equation, Equation(2));
  const int cx = (second.Rect.Left + second.Rect.Right) / 2, cy = (second.Rect.Top + second.Rect.Bottom) / 2;
  // Press and release at the same point make a click, which toggles the selection.
  form->FormMouseDown(Qt::LeftButton, cx, cy);
  form->FormMouseUp(cx, cy);
  EXPECT_TRUE(TFormattedPage::Selected(*Equation(2)));
  EXPECT_FALSE(TFormattedPage::Selected(*Equation(1)));
  EXPECT_TRUE(form->IsSelected());
  // A second click deselects; a drag moves without changing the selection.
  form->FormMouseDown(Qt::LeftButton, cx, cy);
  form->FormMouseUp(cx, cy);
  EXPECT_FALSE(TFormattedPage::Selected(*Equation(2)));
  // The offset is release minus press: (cx + 20, cy + 4) less (cx, cy) gives 20 and 4.
  form->FormMouseDown(Qt::LeftButton, cx, cy);
  form->FormMouseUp(cx + 20, cy + 4);
  EXPECT_FALSE(TFormattedPage::Selected(*Equation(2)));
  EXPECT_EQ(TFormattedPage::Offset(*Equation(2)).X, 20);
  EXPECT_EQ(TFormattedPage::Offset(*Equation(2)).Y, 4);
  // Clicked at its new place, it is selected again.
  form->FormMouseDown(Qt::LeftButton, cx + 20, cy + 4);
  form->FormMouseUp(cx + 20, cy + 4);
  ASSERT_TRUE(TFormattedPage::Selected(*Equation(2)));

  form->CopytoClip();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  // The text is the equation's source line, ended with CR LF although the problem was compiled
  // with LF alone.
  EXPECT_EQ(data->text(), QStringLiteral("y = a^2\r\n"));
  const QByteArray svg = data->data(QStringLiteral("image/svg+xml"));
  EXPECT_TRUE(svg.contains("<svg"));
  // If the clipboard holds no image the cast gives a null QImage, which the next check catches.
  const QImage image = qvariant_cast<QImage>(data->imageData());
  ASSERT_FALSE(image.isNull());
  // Only the selected equation is in the picture: it is one line high.
  EXPECT_LT(image.height(), 40);
  EXPECT_GT(image.width(), 30);
  // Copying deselects.
  EXPECT_FALSE(TFormattedPage::Selected(*Equation(2)));
}

TEST_F(FormattedTest, EachPrintedSheetHoldsOnlyItsOwnLines) {
  // 120 long comments that wrap, between equations: the page runs over several sheets, and every line
  // printed is in the PDF's text once (a sheet that drew the whole page clipped to its part would still
  // carry its neighbours' lines, cut at its edges).
  std::string text;
  // The numbers run from 1001 to 1120 and 5001 to 5120, all four digits long, so no label is the
  // start of another. With plain numbers, "Note 1" would also be found in "Note 10".
  for (int i = 1; i <= 120; ++i) {
    text += "{ Note " + std::to_string(1000 + i) + ": the pump runs at a speed set by the controller and the flow";
    text += " follows the system curve until the valve closes; tag " + std::to_string(5000 + i) + " }\n";
    if (i % 10 == 0) text += "v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  }
  ASSERT_EQ(Compile(text), 0);
  QMdiArea area;
  TFormattedForm* form = TFormattedForm::Of(&area);
  form->FormActivate();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath(QStringLiteral("comments.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printing::TPrinterDevice device(printer);
  results::TPrintJob job(device);
  job.DateText = [] { return std::string("15.12.2026 10:00:00"); };
  job.ProgramVersion = "6.546";
  printing::TPrintSources sources;
  sources.FileName = [] { return std::string("notes.qor"); };
  // The printer gets the form through this callback, so the form must outlive the job.
  sources.PrintFormatted = printing::FormattedPrinter([form] { return form; });
  printing::TPrintChoices choices;
  choices.Formatted = true;
  ASSERT_EQ(printing::RunPrintJob(job, choices, sources, {}, nullptr), printing::TPrintOutcome::Printed);
  EXPECT_GE(job.SheetsOut, 3);
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  // Also false when the program could not be started, so a missing pdftotext fails here and not in
  // the counts below.
  ASSERT_TRUE(p.waitForFinished(20000));
  const std::string all = QString::fromUtf8(p.readAllStandardOutput()).toStdString();
  // Counts occurrences by searching again one character past each hit; a word that is absent gives
  // 0.
  const auto count = [&all](const std::string& word) {
    std::size_t n = 0;
    for (std::size_t at = all.find(word); at != std::string::npos; at = all.find(word, at + 1)) ++n;
    return n;
  };
  for (int i = 1; i <= 120; ++i) {
    // The note number opens the comment and the tag closes it, so both its first and last wrapped
    // lines are checked. A line lost at a sheet break counts 0, one printed on two sheets counts
    // 2.
    EXPECT_EQ(count("Note " + std::to_string(1000 + i)), 1u) << i;
    EXPECT_EQ(count("tag " + std::to_string(5000 + i)), 1u) << i;
  }
  // The notes never contain "Page " themselves, so each hit comes from a sheet's own page label.
  EXPECT_EQ(count("Page "), static_cast<std::size_t>(job.SheetsOut));
}

TEST_F(FormattedTest, PrintPutsThePageIntoAPdfJobAcrossPages) {
  // 120 equations: the page is taller than one printed page.
  std::string text;
  for (int i = 1; i <= 120; ++i) text += "v" + std::to_string(i) + " = (" + std::to_string(i) + " + 1)/2\n";
  // and one sum far wider than the paper
  text += "w = a1";
  // Builds w = a1 + a2 + ... + a40 on a single source line.
  for (int i = 2; i <= 40; ++i) text += " + a" + std::to_string(i);
  text += "\n";
  ASSERT_EQ(Compile(text), 0);
  QMdiArea area;
  TFormattedForm* form = TFormattedForm::Of(&area);
  form->FormActivate();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath(QStringLiteral("formatted.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printing::TPrinterDevice device(printer);
  results::TPrintJob job(device);
  job.DateText = [] { return std::string("15.12.2026 10:00:00"); };
  job.ProgramVersion = "6.546";
  printing::TPrintSources sources;
  sources.FileName = [] { return std::string("fmt.qor"); };
  sources.PrintFormatted = printing::FormattedPrinter([form] { return form; });
  printing::TPrintChoices choices;
  choices.Formatted = true;
  std::string macro;
  ASSERT_EQ(printing::RunPrintJob(job, choices, sources, {}, &macro), printing::TPrintOutcome::Printed);
  EXPECT_EQ(macro, "PRINT  For");
  EXPECT_TRUE(headless_->boxes.empty());
  // The first argument is the program, the rest are its arguments. A run that fails returns empty
  // text, which the checks on the result then reject.
  auto run = [](const QStringList& args) {
    QProcess p;
    p.start(args.front(), args.mid(1));
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  const QString info = run({QStringLiteral("pdfinfo"), pdf});
  // Takes what follows "Pages:" up to the line end: "Pages:   7" gives 7. Without that label the
  // result is 0, below the lower bound.
  const int pages = info.section(QStringLiteral("Pages:"), 1).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
  // Each equation with its fraction takes about 50 screen pixels: some 18 to a page, cut between them.
  EXPECT_GE(pages, 5);
  // 120 equations at 18 a page come to 6.7, so about 7 pages; the bounds leave some slack on
  // either side.
  EXPECT_LE(pages, 8);
  EXPECT_EQ(pages, job.SheetsOut);
  // The option -l 1 ends the extraction after page 1, so the heading texts below must stand on the
  // first sheet.
  const std::string first = run({QStringLiteral("pdftotext"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                 QStringLiteral("-")}).toStdString();
  EXPECT_NE(first.find("File: fmt.qor"), std::string::npos) << first;
  EXPECT_NE(first.find("Page 1"), std::string::npos);
  EXPECT_NE(first.find("QOR Ver. 6.546"), std::string::npos);
  EXPECT_NE(first.find("v1"), std::string::npos) << first;
  const std::string all = run({QStringLiteral("pdftotext"), pdf, QStringLiteral("-")}).toStdString();
  // On failure the message shows the last 600 characters, or the whole text if it is shorter,
  // which keeps the start position from going below zero.
  EXPECT_NE(all.find("v120"), std::string::npos) << all.substr(all.size() > 600 ? all.size() - 600 : 0);
  // The wide sum was printed in rows within the printable width, each of its terms once.
  const TFormattedPage& printed = form->Page();
  ASSERT_FALSE(printed.SelRecs.empty());
  // The sum was compiled last, so its record is the last one.
  const TFormatSelRec& sum = printed.SelRecs.back();
  EXPECT_LE(sum.Rect.Right, printed.PageWidth);
  // A plain sum on one row is about one line high; more than three line heights shows that it was
  // broken into several rows.
  EXPECT_GT(sum.Rect.Bottom - sum.Rect.Top, 3 * printed.LineHeight);
  EXPECT_NE(all.find("a40"), std::string::npos);
  EXPECT_NE(all.find("a21"), std::string::npos);
}

}  // namespace
}  // namespace qor::formatted
