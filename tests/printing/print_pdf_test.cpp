// Print runs to PDF files read back with pdftotext and pdfinfo: the Equations window with its page
// header, the Solution window, a Parametric table of 200 runs across pages, several windows in one job,
// the preview's page count, and an abandoned job that leaves no file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "pdf_reading.h"
#include "../results/print_test_support.h"
#include "../results/results_test_support.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "printing/print_dialog.h"
#include "printing/print_run.h"
#include "printing/printer_device.h"
#include "tables/table_model.h"

namespace qor::printing {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using printing::pdf_reading::ColouredPixels;
using printing::pdf_reading::PageCount;
using printing::pdf_reading::PageImage;
using printing::pdf_reading::PdfText;

class PrintPdf : public results::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
    pdf_ = dir_.filePath(QStringLiteral("out.pdf"));
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(pdf_);
    printer_->setPageSize(QPageSize(QPageSize::A4));
    sources_.FileName = [] { return std::string("/home/eng/pump.qor"); };
    sources_.EquationsText = [this] { return equations_; };
    sources_.Solution = [this] { return &layout_; };
  }
  void TearDown() override {
    DisposeAllTableWindows();
    ResultsTest::TearDown();
  }
  TPrintOutcome Print(const TPrintChoices& choices, const std::function<bool()>& aborted = {}) {
    TPrinterDevice device(*printer_);
    results::TPrintJob job(device);
    job.DateText = [] { return std::string("15.12.2026 10:00:00"); };
    job.ProgramVersion = "6.546";
    const TPrintOutcome outcome = RunPrintJob(job, choices, sources_, aborted, &macro_);
    sheets_ = job.SheetsOut;
    return outcome;
  }
  void ParametricOf200Runs() {
    ParametricColumnVars[0] = static_cast<std::int16_t>(Index("x"));
    ParametricColumnVars[1] = static_cast<std::int16_t>(Index("y"));
    TTableForm* form = NewTable(TableParametric, 200, 2);
    ASSERT_NE(form, nullptr);
    form->TableTitle = "Table 1";
    form->MultipleTableRefresh();
    form->Record(1)->PrintMark = 1;
    for (std::int32_t r = 1; r <= 200; ++r) {
      form->FirstColumn->Values[static_cast<std::size_t>(r)] = r;
      form->FirstColumn->Next->Values[static_cast<std::size_t>(r)] = 1000 + r;
    }
  }

  QTemporaryDir dir_;
  QString pdf_;
  std::unique_ptr<QPrinter> printer_;
  TPrintSources sources_;
  std::string equations_ = "{Pump sizing}\nx = 1\ny = 2*x + 3";
  std::string macro_;
  int sheets_ = 0;
};

TEST_F(PrintPdf, EquationsAndSolutionInOneJobWithThePageHeader) {
  ASSERT_EQ(Solve(equations_), 0);
  TPrintChoices choices;
  choices.Equations = choices.Solution = true;
  ASSERT_EQ(Print(choices), TPrintOutcome::Printed);
  EXPECT_EQ(macro_, "PRINT  Equ Sol");
  ASSERT_EQ(PageCount(pdf_), 1);
  EXPECT_EQ(sheets_, 1);
  const std::string page = PdfText(pdf_, 1);
  EXPECT_THAT(page, HasSubstr("File: /home/eng/pump.qor"));
  EXPECT_THAT(page, ContainsRegex("pump.qor +15.12.2026 10:00:00 +Page 1\n"));
  EXPECT_THAT(page, HasSubstr("QOR Ver. 6.546"));
  EXPECT_THAT(page, HasSubstr("{Pump sizing}"));
  EXPECT_THAT(page, HasSubstr("y = 2*x + 3"));
  EXPECT_THAT(page, HasSubstr("SOLUTION"));
  // The text reader joins the pieces of a variable's item: name, " = value " and units.
  EXPECT_THAT(page, ContainsRegex("x ?=1 +y ?=5"));
  EXPECT_THAT(page, Not(HasSubstr("Calculation time")));
  EXPECT_FALSE(QFile::exists(pdf_ + QStringLiteral(".part")));

  // With page breaks the Solution starts on page 2.
  choices.PageBreaks = true;
  ASSERT_EQ(Print(choices), TPrintOutcome::Printed);
  ASSERT_EQ(PageCount(pdf_), 2);
  EXPECT_THAT(PdfText(pdf_, 1), Not(HasSubstr("SOLUTION")));
  EXPECT_THAT(PdfText(pdf_, 2), HasSubstr("SOLUTION"));
  EXPECT_THAT(PdfText(pdf_, 2), HasSubstr("Page 2"));
}

// The printer outlives its jobs: a job without colour prints black, whatever colour the job before it on
// the same printer drew with last (its page header included), and a job in colour after it shows its
// colours again.
TEST_F(PrintPdf, EachJobStartsFromItsOwnColours) {
  results::TEquationPrintStyle green;
  green.CommentColor = green.BangCommentColor = TRgb{0, 160, 0};
  sources_.EquationStyle = green;
  equations_ = "x = 1\ny = 2 {green to the end}";
  TPrintChoices choices;
  choices.Equations = true;
  for (const bool inColor : {true, false, false, true}) {
    SCOPED_TRACE(inColor);
    choices.InColor = inColor;
    ASSERT_EQ(Print(choices), TPrintOutcome::Printed);
    const QImage page = PageImage(pdf_, 1);
    ASSERT_FALSE(page.isNull());
    if (inColor)
      EXPECT_GT(ColouredPixels(page), 20);
    else
      EXPECT_EQ(ColouredPixels(page), 0);
  }
}

TEST_F(PrintPdf, ParametricTableOf200RunsAcrossPagesAndThePageRange) {
  ASSERT_EQ(Solve(equations_), 0);
  ParametricOf200Runs();
  TPrintChoices choices;
  choices.Parametric = true;
  ASSERT_EQ(Print(choices), TPrintOutcome::Printed);
  EXPECT_EQ(macro_, "PRINT  PAR1");
  const int pages = PageCount(pdf_);
  ASSERT_GE(pages, 3);
  EXPECT_EQ(pages, sheets_);
  const std::string first = PdfText(pdf_, 1);
  EXPECT_THAT(first, HasSubstr("Parametric Table: Table 1"));
  EXPECT_THAT(first, HasSubstr("Run 1 "));
  EXPECT_THAT(first, HasSubstr("1001"));
  const std::string last = PdfText(pdf_, pages);
  EXPECT_THAT(last, HasSubstr("Parametric Table: Table 1"));  // the header is repeated
  EXPECT_THAT(last, HasSubstr("Run 200"));
  EXPECT_THAT(last, HasSubstr("1200"));

  // Pages 2 and 3 alone.
  choices.AllPages = false;
  choices.PageRange = "2-3";
  ASSERT_EQ(Print(choices), TPrintOutcome::Printed);
  ASSERT_EQ(PageCount(pdf_), 2);
  EXPECT_THAT(PdfText(pdf_, 1), HasSubstr("Page 2"));
  EXPECT_THAT(PdfText(pdf_, 2), HasSubstr("Page 3"));

  // A range with an illegal character prints nothing.
  QFile::remove(pdf_);
  choices.PageRange = "1a";
  EXPECT_EQ(Print(choices), TPrintOutcome::BadRange);
  EXPECT_EQ(ErrorNumber, 376);
  ErrorNumber = 0;
  EXPECT_FALSE(QFile::exists(pdf_));
}

// A PDF file makes no copies of its own: it is given the pages of every copy asked for, each copy
// numbered from page 1 and keeping the page range; the macro line names the windows once.
TEST_F(PrintPdf, EveryCopyAskedForIsInThePdf) {
  ASSERT_EQ(Solve(equations_), 0);
  ParametricOf200Runs();
  TPrintChoices choices;
  choices.Parametric = true;
  ASSERT_EQ(Print(choices), TPrintOutcome::Printed);
  const int single = PageCount(pdf_);
  ASSERT_GE(single, 3);
  struct TCase {
    int copies;
    bool allPages;
    std::string range;
    std::vector<std::string> pageNumbers;  // the "Page n" of each sheet written
  };
  const std::vector<std::string> one = [&] {
    std::vector<std::string> all;
    for (int p = 1; p <= single; ++p) all.push_back("Page " + std::to_string(p));
    return all;
  }();
  std::vector<std::string> twice = one;
  twice.insert(twice.end(), one.begin(), one.end());
  std::vector<std::string> thrice = twice;
  thrice.insert(thrice.end(), one.begin(), one.end());
  for (const TCase& c : {TCase{2, true, "", twice}, TCase{3, true, "", thrice},
                         TCase{2, false, "2-3", {"Page 2", "Page 3", "Page 2", "Page 3"}}}) {
    SCOPED_TRACE(c.copies);
    choices.Copies = c.copies;
    choices.AllPages = c.allPages;
    choices.PageRange = c.range;
    ASSERT_EQ(Print(choices), TPrintOutcome::Printed);
    EXPECT_EQ(macro_, "PRINT  PAR1");
    ASSERT_EQ(PageCount(pdf_), static_cast<int>(c.pageNumbers.size()));
    EXPECT_EQ(sheets_, static_cast<int>(c.pageNumbers.size()));
    for (std::size_t p = 0; p < c.pageNumbers.size(); ++p) {
      const std::string text = PdfText(pdf_, static_cast<int>(p) + 1);
      EXPECT_THAT(text, ContainsRegex(c.pageNumbers[p] + "\n")) << "sheet " << p + 1;
      EXPECT_THAT(text, HasSubstr("Parametric Table: Table 1"));
    }
  }
}

TEST_F(PrintPdf, PreviewShowsThePagesThatPrint) {
  ASSERT_EQ(Solve(equations_), 0);
  ParametricOf200Runs();
  TPrintChoices choices;
  choices.Equations = choices.Solution = choices.Parametric = true;
  ASSERT_EQ(Print(choices), TPrintOutcome::Printed);
  const int printed = PageCount(pdf_);
  ASSERT_GE(printed, 3);

  QPrinter previewPrinter(QPrinter::HighResolution);
  previewPrinter.setPageSize(QPageSize(QPageSize::A4));
  QPrintPreviewWidget preview(&previewPrinter);
  int jobs = 0;
  QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* p) {
    TPrinterDevice device(*p);
    results::TPrintJob job(device);
    job.PrintPreview = true;
    job.DateText = [] { return std::string("15.12.2026 10:00:00"); };
    EXPECT_EQ(RunPrintJob(job, choices, sources_, {}), TPrintOutcome::Printed);
    ++jobs;
  });
  preview.updatePreview();
  EXPECT_EQ(jobs, 1);
  EXPECT_EQ(preview.pageCount(), printed);
  // Every page of the preview shows its text (its header at least).
  preview.setViewMode(QPrintPreviewWidget::SinglePageView);
  preview.resize(700, 990);
  preview.show();
  for (int page = 1; page <= preview.pageCount(); ++page) {
    SCOPED_TRACE(page);
    preview.setCurrentPage(page);
    preview.fitInView();
    QApplication::processEvents();
    const QImage shown = preview.grab().toImage();
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) dark += shown.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    EXPECT_GT(dark, 200);
  }
}

// A printed line longer than the page is cut at the page's right edge by the job itself, so the
// preview, the printer and the PDF file end it at the same place: the characters that do not fit whole
// are left out, a text that starts past the edge draws nothing, a text that fits is drawn whole.
TEST_F(PrintPdf, ALineLongerThanThePageEndsAtItsRightEdgeOnEveryDevice) {
  results::TRecordingDevice recording;
  results::TPrintJob job(recording);
  results::PrepareJob(job);
  ASSERT_TRUE(job.BeginPrintJob("cut", 1));
  const std::int32_t width = recording.PageWidth();
  struct TCase {
    std::int32_t x;
    std::string text;
    std::string drawn;  // what reaches the device ("" nothing)
  };
  const std::string longLine = "y=" + std::string(200, 'a') + "END";
  const std::vector<TCase> cases{{50, "short line", "short line"}, {width - 70, "0123456789ABCDEF", "0123456789"},
                                 {50, longLine, longLine.substr(0, (width - 50) / 7)}, {width + 5, "gone", ""},
                                 {width - 3, "W", ""}};
  for (std::size_t k = 0; k < cases.size(); ++k) job.Target().Text(cases[k].x, 400 + 20 * static_cast<std::int32_t>(k), cases[k].text);
  job.EndPrintJob();
  ASSERT_FALSE(recording.Sheets.empty());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].text);
    std::vector<std::string> drawn;
    for (const auto& op : recording.Sheets[0])
      if (op.Kind == "text" && op.Y == 400 + 20 * static_cast<std::int32_t>(k)) drawn.push_back(op.Text);
    if (cases[k].drawn.empty()) {
      EXPECT_TRUE(drawn.empty());
    } else {
      EXPECT_EQ(drawn, std::vector<std::string>{cases[k].drawn});
    }
  }

  // In a PDF file the long Residuals-like line keeps its head and loses what lies past the edge.
  TPrinterDevice device(*printer_);
  results::TPrintJob pdfJob(device);
  results::PrepareJob(pdfJob);
  ASSERT_TRUE(pdfJob.BeginPrintJob("cut", 1));
  pdfJob.Target().Text(pdfJob.PrintLeftMargin, pdfJob.LineY() + 200, "y=HEAD" + std::string(400, 'b') + "TAIL");
  pdfJob.EndPrintJob();
  const std::string page = PdfText(pdf_, 1);
  EXPECT_THAT(page, HasSubstr("y=HEAD"));
  EXPECT_THAT(page, Not(HasSubstr("TAIL")));
}

TEST_F(PrintPdf, AbortLeavesNoFile) {
  ASSERT_EQ(Solve(equations_), 0);
  ParametricOf200Runs();
  TPrintChoices choices;
  choices.Equations = choices.Solution = choices.Parametric = true;
  int polls = 0;
  // The abort arrives after the Equations window has printed.
  EXPECT_EQ(Print(choices, [&] { return ++polls > 3; }), TPrintOutcome::Aborted);
  EXPECT_GT(polls, 3);
  EXPECT_FALSE(QFile::exists(pdf_));
  EXPECT_FALSE(QFile::exists(pdf_ + QStringLiteral(".part")));
  EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
  // An earlier file of the same name is left as it was.
  {
    QFile old(pdf_);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  polls = 0;
  EXPECT_EQ(Print(choices, [&] { return ++polls > 3; }), TPrintOutcome::Aborted);
  QFile old(pdf_);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST_F(PrintPdf, APlotPrintsWithItsDescriptionAxesAndTextItems) {
  TPlotRecord plot;
  plot.Caption = "Plot 1";
  plot.Settings.Frame = TPackedRect{100, 60, 400, 260};
  plot.Settings.Description = "Pump head against flow";
  plot.Settings.PrintDescription = 1;
  TPlotCurve c;
  c.XMax = 10;
  c.YMax = 100;
  c.XInterval = 2;
  c.YInterval = 20;
  c.LineCode = 1;
  for (int i = 0; i <= 10; ++i) {
    c.XValues.push_back(i);
    c.YValues.push_back(i * i);
  }
  c.PointCount = 11;
  plot.Curves.push_back(c);
  TPlotTextItem note;
  note.Text = "Head curve";
  note.Bounds = TPackedRect{150, 100, 999, 999};
  plot.TextItems.push_back(note);
  PlotList = {plot};
  sources_.PrintPlot = PlotPrinter();
  TPrintChoices choices;
  choices.Equations = true;
  choices.Plots = {1};
  ASSERT_EQ(Print(choices), TPrintOutcome::Printed);
  EXPECT_EQ(macro_, "PRINT  Equ PLOT1");
  ASSERT_EQ(PageCount(pdf_), 1);
  const std::string page = PdfText(pdf_, 1);
  EXPECT_THAT(page, HasSubstr("{Pump sizing}"));
  EXPECT_THAT(page, HasSubstr("Pump head against flow"));
  EXPECT_THAT(page, HasSubstr("Head curve"));
  // the tick labels of both axes
  EXPECT_THAT(page, ContainsRegex("100"));
  EXPECT_THAT(page, ContainsRegex("0 +2 +4 +6 +8 +10"));
  // the description comes before the plot's labels
  EXPECT_LT(page.find("Pump head against flow"), page.find("Head curve"));
  PlotList.clear();
}

}  // namespace
}  // namespace qor::printing
