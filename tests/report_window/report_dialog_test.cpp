// The report dialog: its controls give the options, the margin unit converts, and Create writes the
// report and remembers the choices in the settings file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QImage>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>

#include "core/diagram_records.h"
#include "commands/program_mode.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/neighbours.h"
#include "core/plot_records.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "printing/print_select.h"
#include "report/pdf_run.h"
#include "report/report_options.h"
#include "report_window/report_dialog.h"
#include "results/solution_layout.h"
#include "tables/table_model.h"

namespace qor {
namespace {

class ReportDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
  }
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    neighbours_ = engine.Neighbours;
    headless_ = engine.Headless;
    folder_ = std::filesystem::temp_directory_path() / ("qor_report_dialog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    savedFolder_ = ProgramFolder;
    ProgramFolder = folder_.string();
    ProgramFolderWritable = true;
  }
  void TearDown() override {
    ProgramFolder = savedFolder_;
    ProgramFolderWritable = false;
    std::filesystem::remove_all(folder_);
  }
  THeadlessNeighbours* neighbours_ = nullptr;
  platform::HeadlessState* headless_ = nullptr;
  std::filesystem::path folder_;
  std::string savedFolder_;
};

// Every choice of the dialog shown: on a screen of 768 pixels Create and Cancel stay inside it, the
// choices scroll above them.
TEST_F(ReportDialog, TheDialogFitsAScreenOf768PixelsWithItsButtonsInSight) {
  report::TReportOptions o;
  o.LatexFileName = (folder_ / "r.tex").string();
  TMakeLatexDlg dialog(nullptr, o, true, true, nullptr, true);
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const int room = std::min(768, screen->availableGeometry().height());
  dialog.show();
  QApplication::processEvents();
  EXPECT_LE(dialog.frameGeometry().height(), room) << "the offscreen screen is " << screen->availableGeometry().height();
  auto* create = dialog.findChild<QPushButton*>(QStringLiteral("CreateB"));
  ASSERT_NE(create, nullptr);
  const QPoint bottom = create->mapTo(&dialog, QPoint(0, create->height()));
  EXPECT_LE(bottom.y(), dialog.height());
  EXPECT_TRUE(create->isVisible());
  EXPECT_FALSE(create->visibleRegion().isEmpty());
  auto* area = dialog.findChild<QScrollArea*>(QStringLiteral("ChoicesArea"));
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->isAncestorOf(dialog.findChild<QLineEdit*>(QStringLiteral("TitleE"))));
  EXPECT_FALSE(area->isAncestorOf(create));
}

TEST_F(ReportDialog, MarginsChangeUnitAndCreateSavesTheSettings) {
  neighbours_->Editor.SetText("x = 2\r\n");
  report::TReportOptions o;
  o.LatexFileName = (folder_ / "r.tex").string();
  o.Title = "r";
  o.DoPdf = false;
  TMakeLatexDlg dialog(nullptr, o, false, false);
  auto* unit = dialog.findChild<QPushButton*>(QStringLiteral("incmP"));
  ASSERT_NE(unit, nullptr);
  QTest::mouseClick(unit, Qt::LeftButton);
  EXPECT_EQ(dialog.Options().MarginUnit, "cm");
  EXPECT_EQ(dialog.Options().TextWidth, "16.51");
  EXPECT_EQ(dialog.Options().LeftMargin, "2.54");
  dialog.findChild<QLineEdit*>(QStringLiteral("TitleE"))->setText(QStringLiteral("Report # 1"));
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CreateB")), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "r.tex"));

  std::vector<std::string> lines;
  ASSERT_TRUE(report::ReadSettingsFile(report::SettingsFilePath(), lines));
  ASSERT_EQ(lines.size(), 15U);
  EXPECT_EQ(lines[3], "Report # 1");
  EXPECT_EQ(lines[13], "cm 16.51 22.86 2.54 2.54");
  // the default keeps the .tex file
  EXPECT_EQ(lines[14], "0 0 0 ");

  // The next dialog starts from the stored choices.
  report::TReportOptions next;
  next.LatexFileName = o.LatexFileName;
  report::ApplySettingsLines(lines, false, next);
  TMakeLatexDlg again(nullptr, next, false, false);
  EXPECT_EQ(again.Options().Title, "Report # 1");
  EXPECT_EQ(again.Options().MarginUnit, "cm");
  EXPECT_FALSE(again.Options().DoPdf);
}

// The JPEG quality of the figures is a choice of the dialog (1 to 99), taken by Create and kept in the
// settings file with the font size, colour and page numbers.
TEST_F(ReportDialog, TheJpgQualityIsChosenInTheDialogAndKept) {
  neighbours_->Editor.SetText("x = 2\r\n");
  report::TReportOptions o;
  o.LatexFileName = (folder_ / "q.tex").string();
  o.DoPdf = false;
  o.JpgQuality = 60;
  TMakeLatexDlg dialog(nullptr, o, false, false);
  auto* quality = dialog.findChild<QSpinBox*>(QStringLiteral("JPGQual"));
  ASSERT_NE(quality, nullptr);
  EXPECT_EQ(quality->value(), 60);
  EXPECT_EQ(quality->minimum(), 1);
  EXPECT_EQ(quality->maximum(), 99);
  quality->setValue(90);
  EXPECT_EQ(dialog.Options().JpgQuality, 90);
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CreateB")), Qt::LeftButton);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  std::vector<std::string> lines;
  ASSERT_TRUE(report::ReadSettingsFile(report::SettingsFilePath(), lines));
  ASSERT_EQ(lines.size(), 15U);
  EXPECT_EQ(lines[12], "10 0 1 90");
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Answers the print-selection chooser that the next click opens: All or None, then OK.
void AnswerChooser(bool all) {
  QTimer::singleShot(0, [all] {
    auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    auto* select = dynamic_cast<printing::TPrintSelectDlg*>(chooser);
    ASSERT_NE(select, nullptr);
    (all ? select->AllButton : select->NoneButton)->click();
    select->OKBtn->click();
  });
}

TEST_F(ReportDialog, SolutionTabsAndSingleTablesAreChosenInTheDialog) {
  neighbours_->Editor.SetText("x = 1\r\ny = 2\r\n");
  CompileAndSolve(false, commands::ProgramRunMode());
  ASSERT_TRUE(SolutionCurrent);
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
  results::TSolutionLayout layout;
  layout.Tabs = {{"Main", 0}, {"F", -1}, {"G", -2}};
  layout.TabsVisible = true;
  // Two Parametric tables (the first marked) and one Lookup table (unmarked).
  ParametricColumnVars[0] = static_cast<std::int16_t>(LookupVariable(*MainModule, "x"));
  for (int t = 0; t < 2; ++t) ASSERT_NE(NewTable(TableParametric, 3, 1), nullptr);
  TableForm(TableParametric)->MultipleTableRefresh();
  TableForm(TableParametric)->Record(1)->PrintMark = 1;
  TableForm(TableParametric)->Record(2)->PrintMark = 0;
  ASSERT_NE(NewTable(TableLookup, 3, 1), nullptr);
  TableForm(TableLookup)->MultipleTableRefresh();
  TableForm(TableLookup)->Record(1)->PrintMark = 0;

  report::TReportOptions o;
  o.SolutionCount = 1;
  {
    TMakeLatexDlg dialog(nullptr, o, true, false, &layout);
    ASSERT_FALSE(dialog.SolutionTabsButton()->isHidden());
    EXPECT_EQ(dialog.SolutionTabsButton()->text(), QStringLiteral("[1] Solution Window"));
    AnswerChooser(true);
    dialog.SolutionTabsButton()->click();
    EXPECT_EQ(dialog.SolutionTabsButton()->text(), QStringLiteral("[3] Solution Windows"));
    EXPECT_EQ(dialog.Options().SolutionTabs, (std::vector<std::int32_t>{0, -1, -2}));
    EXPECT_EQ(dialog.Options().SolutionCount, 3);

    EXPECT_EQ(dialog.TableButton(TableParametric)->text(), QStringLiteral("[1] Parametric Table"));
    AnswerChooser(true);
    dialog.TableButton(TableParametric)->click();
    EXPECT_EQ(dialog.TableButton(TableParametric)->text(), QStringLiteral("[2] Parametric Tables"));
    // A kind with one table toggles it.
    EXPECT_EQ(dialog.TableButton(TableLookup)->text(), QStringLiteral("[ ] Lookup Table"));
    dialog.TableButton(TableLookup)->click();
    EXPECT_EQ(dialog.TableButton(TableLookup)->text(), QStringLiteral("[X] Lookup Table"));
    // Cancel puts the tables' marks back; the Solution tabs keep their choice.
    dialog.reject();
  }
  EXPECT_EQ(TableForm(TableParametric)->Record(2)->PrintMark, 0);
  EXPECT_EQ(TableForm(TableLookup)->Record(1)->PrintMark, 0);
  EXPECT_TRUE(layout.PrintMarks[2]);
  {
    // Without routine values shown there is one Solution table and no choice of tabs.
    Preferences.SetByte(TPreferences::OffShowRoutineValues, 0);
    TMakeLatexDlg dialog(nullptr, o, true, false, &layout);
    EXPECT_TRUE(dialog.SolutionTabsButton()->isHidden());
    EXPECT_TRUE(dialog.Options().SolutionTabs.empty());
    EXPECT_EQ(dialog.Options().SolutionCount, 1);
  }
  DisposeAllTableWindows();
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// The output of a poppler tool on a PDF ("" when the tool is missing).
std::string PdfTool(const char* tool, const std::vector<QString>& arguments) {
  if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return {};
  QProcess p;
  p.start(QString::fromLatin1(tool), QStringList(arguments.begin(), arguments.end()));
  p.waitForFinished(30000);
  return p.readAllStandardOutput().toStdString();
}

// A plot with one curve of points and the caption given.
void AddPlot(const std::string& caption, std::vector<Extended> y) {
  TPlotRecord& plot = CreatePlotRecord();
  plot.Caption = caption;
  TPlotCurve c;
  c.PointCount = static_cast<std::int16_t>(y.size());
  for (std::size_t i = 0; i < y.size(); ++i) c.XValues.push_back(static_cast<Extended>(i));
  c.YValues = std::move(y);
  c.XMin = 0;
  c.XMax = 5;
  c.YMin = 0;
  c.YMax = 10;
  c.XIntervalCount = c.YIntervalCount = 5;
  c.Color = 2;
  plot.Curves.push_back(c);
}

TEST_F(ReportDialog, TwoPlotsAndTheDiagramBecomeFiguresOfTheReport) {
  neighbours_->Editor.SetText("H = 2*Q^2 + 1\r\nQ = 1.5\r\n");
  CompileAndSolve(false, commands::ProgramRunMode());
  ASSERT_TRUE(SolutionCurrent);
  PlotList.clear();
  AddPlot("Pump curve", {1, 3, 6, 8, 9, 9.5});
  AddPlot("Efficiency of the pump", {9, 7, 5, 4, 2, 1});
  ClearDiagram();
  TDiagramItem title;
  title.Text = "Pump station";
  DiagramModel().TextItems.push_back(title);

  report::TReportOptions o = report::InitialReportOptions((folder_ / "pump station.QOR").string(), true);
  o.IncludeDiagram = true;
  o.ShowPdf = false;
  o.DeleteTex = false;
  o.JpgQuality = 80;
  const bool pdf = !report::FindPdfLatex("pdflatex").empty();
  o.DoPdf = pdf;
  TMakeLatexDlg dialog(nullptr, o, true, false, nullptr, true);
  // Two plots: the chooser picks them.
  EXPECT_EQ(dialog.PlotsButton()->text(), QStringLiteral("[0] Plot"));
  AnswerChooser(true);
  dialog.PlotsButton()->click();
  EXPECT_EQ(dialog.PlotsButton()->text(), QStringLiteral("[2] Plots"));
  dialog.findChild<QPushButton*>(QStringLiteral("PlotUnit"))->click();
  dialog.findChild<QLineEdit*>(QStringLiteral("PlotWidthE"))->setText(QStringLiteral("12"));
  EXPECT_TRUE(dialog.Options().IncludeDiagram);
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CreateB")), Qt::LeftButton);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);

  const std::filesystem::path tex = folder_ / "pump station.tex";
  std::ifstream in(tex);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& line :
       {std::string("\\subsection*{Pump curve}\n{\\centerline{\\includegraphics[width=12cm,height=0.75\\textheight,keepaspectratio]{pumpstation_P1.jpg}}}\n"),
        std::string("\\subsection*{Efficiency of the pump}\n"),
        "\\subsection*{Diagram}\n{\\centerline{\\includegraphics[width=5.0in,height=0.75\\textheight,keepaspectratio]{" +
            (folder_ / "pumpstation_D.jpg").string() + "}}}\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " not in\n" << text;
  // The figures lie beside the .tex file, grayscale without Color.
  for (const char* name : {"pumpstation_P1.jpg", "pumpstation_P2.jpg", "pumpstation_D.jpg"}) {
    const QImage image(QString::fromStdString((folder_ / name).string()));
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_TRUE(image.isGrayscale()) << name;
    EXPECT_GT(image.width(), 400) << name;
  }
  if (!pdf) GTEST_SKIP() << "pdflatex is not installed: the PDF part is not checked";
  const QString pdfName = QString::fromStdString((folder_ / "pump station.pdf").string());
  ASSERT_TRUE(std::filesystem::exists(folder_ / "pump station.pdf"));
  // No viewer was asked for: the user is told where the PDF is.
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_EQ(headless_->boxes.back().text, "The PDF document was written to " + (folder_ / "pump station.pdf").string() + ".");
  const std::string words = PdfTool("pdftotext", {pdfName, QStringLiteral("-")});
  if (words.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian: poppler-utils)";
  for (const char* caption : {"Pump curve", "Efficiency of the pump", "Diagram", "Equations"})
    EXPECT_NE(words.find(caption), std::string::npos) << caption << " not in\n" << words;
  // The three pictures are in the PDF, on pages of their own after the equations.
  const std::string info = PdfTool("pdfinfo", {pdfName});
  const std::size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_GE(std::stoi(info.substr(pages + 6)), 2) << info;
  const std::string images = PdfTool("pdfimages", {QStringLiteral("-list"), pdfName});
  std::size_t count = 0;
  for (std::size_t at = images.find(" image "); at != std::string::npos; at = images.find(" image ", at + 1)) ++count;
  EXPECT_EQ(count, 3U) << images;

  // Create again with "Delete TEX and JPG files": this report's figures go, other pictures stay.
  std::ofstream(folder_ / "other.jpg") << "x";
  report::TReportOptions again = dialog.Options();
  again.DeleteTex = true;
  TMakeLatexDlg second(nullptr, again, true, false, nullptr, true);
  QTest::mouseClick(second.findChild<QPushButton*>(QStringLiteral("CreateB")), Qt::LeftButton);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "pump station.pdf"));
  EXPECT_FALSE(std::filesystem::exists(tex));
  for (const char* name : {"pumpstation_P1.jpg", "pumpstation_P2.jpg", "pumpstation_D.jpg"})
    EXPECT_FALSE(std::filesystem::exists(folder_ / name)) << name;
  EXPECT_TRUE(std::filesystem::exists(folder_ / "other.jpg"));
  PlotList.clear();
  ClearDiagram();
}

// The rows of page n's picture that hold a red line, as parts of the page's height (empty without
// pdftoppm or without such rows).
std::vector<double> RedRows(const QString& pdf, int page) {
  std::vector<double> rows;
  const QString base = QString::fromStdString((std::filesystem::path(pdf.toStdString()).parent_path() / "page").string());
  if (PdfTool("pdftoppm", {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-f"),
                           QString::number(page), QStringLiteral("-l"), QString::number(page),
                           QStringLiteral("-singlefile"), pdf, base}) != "")
    return rows;
  const QImage image(base + QStringLiteral(".png"));
  for (int y = 0; y < image.height(); ++y) {
    int red = 0;
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 150 && c.red() - c.green() > 40 && c.red() - c.blue() > 40) ++red;
    }
    if (red >= 8) rows.push_back(static_cast<double>(y) / image.height());
  }
  return rows;
}

// A Diagram much taller than wide (834 x 2748 pixels) becomes a figure scaled to fit its page: it stands on
// the first page below the title, its bottom edge inside the page, and no page holds only the title.
TEST_F(ReportDialog, ATallDiagramFigureFitsTheFirstPageBelowTheTitle) {
  if (report::FindPdfLatex("pdflatex").empty()) GTEST_SKIP() << "pdflatex is not installed";
  neighbours_->Editor.SetText("x = 2\r\n");
  CompileAndSolve(false, commands::ProgramRunMode());
  ClearDiagram();
  TDiagramObject frame;
  frame.Object.Kind = 1;
  frame.Object.Bounds = TPackedRect{0, 0, 834, 2748};
  frame.Object.LineColor = 0x0000FF;
  frame.Object.LineType = 2;  // thick
  frame.Object.FillColor = 0x0000FF;
  frame.Object.FillStyle = 7;  // red horizontal lines all over it
  DiagramModel().ObjectItems.push_back(frame);
  report::TReportOptions o = report::InitialReportOptions((folder_ / "tall.QOR").string(), true);
  o.IncludeDiagram = true;
  o.UseColor = true;
  o.DoPdf = true;
  o.ShowPdf = false;
  TMakeLatexDlg dialog(nullptr, o, true, false, nullptr, true);
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CreateB")), Qt::LeftButton);
  ClearDiagram();
  const QString pdf = QString::fromStdString((folder_ / "tall.pdf").string());
  ASSERT_TRUE(std::filesystem::exists(folder_ / "tall.pdf"));
  const std::string first = PdfTool("pdftotext", {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                  QStringLiteral("1"), pdf, QStringLiteral("-")});
  if (first.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian: poppler-utils)";
  EXPECT_NE(first.find("Diagram"), std::string::npos) << first;
  const std::vector<double> rows = RedRows(pdf, 1);
  if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
  ASSERT_FALSE(rows.empty()) << "the figure is not on the first page";
  // its top and bottom edges both on the page, inside the margins
  EXPECT_GT(rows.front(), 0.08);
  EXPECT_LT(rows.back(), 0.95);
  EXPECT_GT(rows.back() - rows.front(), 0.5) << "scaled to the page, not smaller";
}

TEST_F(ReportDialog, CancelPutsThePlotMarksBackAndOnePlotToggles) {
  PlotList.clear();
  AddPlot("Only", {1, 2});
  report::TReportOptions o;
  {
    TMakeLatexDlg dialog(nullptr, o, false, false);
    EXPECT_EQ(dialog.PlotsButton()->text(), QStringLiteral("[ ] Plot"));
    dialog.PlotsButton()->click();
    EXPECT_EQ(dialog.PlotsButton()->text(), QStringLiteral("[X] Plot"));
    EXPECT_EQ(PlotList[0].PrintMark, 1);
    // without anything in the diagram its box is off and cannot be chosen
    EXPECT_FALSE(dialog.findChild<QGroupBox*>(QStringLiteral("DiagramBox"))->isEnabled());
    EXPECT_FALSE(dialog.Options().IncludeDiagram);
    dialog.reject();
  }
  EXPECT_EQ(PlotList[0].PrintMark, 0);
  PlotList.clear();
  TMakeLatexDlg none(nullptr, o, false, false);
  EXPECT_FALSE(none.PlotsButton()->isEnabled());
  EXPECT_EQ(none.PlotsButton()->text(), QStringLiteral("[ ] Plots"));
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Stands for the desktop's own opener, which hands the file on and says yes whatever the viewer does.
class TOpenerThatSaysYes : public QObject {
  Q_OBJECT
 public:
  int Asked = 0;
 public Q_SLOTS:
  void Open(const QUrl&) { ++Asked; }
};

// "Display PDF document" with no viewer for the PDF (xdg-open ends with a failure, while the desktop's
// opener said yes): the user is told where the PDF is.
TEST_F(ReportDialog, APdfThatNoViewerShowsIsNamedInAMessage) {
  if (report::FindPdfLatex("pdflatex").empty()) GTEST_SKIP() << "pdflatex is not installed";
  const std::filesystem::path bin = folder_ / "bin";
  std::filesystem::create_directories(bin);
  const std::filesystem::path opener = bin / "xdg-open";
  std::ofstream(opener) << "#!/bin/sh\nexit 3\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);
  TOpenerThatSaysYes desktop;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "Open");
  neighbours_->Editor.SetText("x = 2\r\n");
  CompileAndSolve(false, commands::ProgramRunMode());
  report::TReportOptions o = report::InitialReportOptions((folder_ / "shown.QOR").string(), true);
  o.DoPdf = true;
  o.ShowPdf = true;
  TMakeLatexDlg dialog(nullptr, o, true, false);
  headless_->boxes.clear();
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CreateB")), Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(folder_ / "shown.pdf"));
  // said when xdg-open has ended
  QTRY_VERIFY_WITH_TIMEOUT(!headless_->boxes.empty(), 30000);
  qputenv("PATH", path);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  EXPECT_EQ(headless_->boxes.back().text, "The PDF document was written to " + (folder_ / "shown.pdf").string() + ".");
}

// Whether the PDF was shown is decided by how the viewer ends, however long it takes: a viewer that is
// still running says nothing yet; when it then fails the user is told where the PDF is, and one that ends
// well says nothing. The dialog's defaults keep the .tex file it names beside the PDF.
TEST_F(ReportDialog, TheViewersOutcomeDecidesWhetherThePdfIsNamed) {
  if (report::FindPdfLatex("pdflatex").empty()) GTEST_SKIP() << "pdflatex is not installed";
  const std::filesystem::path bin = folder_ / "bin";
  std::filesystem::create_directories(bin);
  const std::filesystem::path opener = bin / "xdg-open";
  const std::filesystem::path gate = folder_ / "gate";
  const std::filesystem::path done = folder_ / "done";
  // waits until the test opens the gate, then ends with the status written in it
  std::ofstream(opener) << "#!/bin/sh\nwhile [ ! -s '" << gate.string() << "' ]; do sleep 0.05; done\n"
                        << "status=$(cat '" << gate.string() << "')\ntouch '" << done.string() << "'\nexit $status\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);
  neighbours_->Editor.SetText("x = 2\r\n");
  CompileAndSolve(false, commands::ProgramRunMode());
  for (const int status : {3, 0}) {
    SCOPED_TRACE(status);
    std::filesystem::remove(gate);
    std::filesystem::remove(done);
    report::TReportOptions o = report::InitialReportOptions((folder_ / "late.QOR").string(), true);
    o.DoPdf = true;
    o.ShowPdf = true;
    TMakeLatexDlg dialog(nullptr, o, true, false);
    headless_->boxes.clear();
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CreateB")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(std::filesystem::exists(folder_ / "late.pdf"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "late.tex")) << "the .tex the dialog names is kept";
    // the viewer runs on: nothing is said yet
    QTest::qWait(200);
    EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
    headless_->boxes.clear();
    std::ofstream(gate) << status << "\n";
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(done), 30000);
    // its end is taken when the events are next handled
    const std::string said = "The PDF document was written to " + (folder_ / "late.pdf").string() + ".";
    const auto told = [&] {
      return std::any_of(headless_->boxes.begin(), headless_->boxes.end(), [&](const auto& box) { return box.text == said; });
    };
    if (status != 0) {
      QTRY_VERIFY_WITH_TIMEOUT(told(), 30000);
    } else {
      QTest::qWait(300);
      EXPECT_FALSE(told());
    }
  }
  qputenv("PATH", path);
}

// The copy of the problem the report command writes beside a named problem before its dialog goes when
// the dialog closes, whether a report was made or not; an autosave copy that stood there before stays.
TEST_F(ReportDialog, TheReportLeavesNoCopyOfTheProblemBehind) {
  neighbours_->Editor.SetText("x = 2\r\n");
  CompileAndSolve(false, commands::ProgramRunMode());
  const std::filesystem::path problem = folder_ / "pump.QOR";
  const std::filesystem::path copy = folder_ / "~pump.QOR";
  for (const bool autosaved : {false, true}) {
    SCOPED_TRACE(autosaved ? "an autosave copy was there" : "no copy was there");
    std::filesystem::remove(copy);
    if (autosaved) std::ofstream(copy) << "autosave";
    bool shownWithCopy = false;
    QTimer::singleShot(0, [&] {
      shownWithCopy = std::filesystem::exists(copy);
      if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    RunCreateLatexReportCommand(nullptr, problem.string());
    EXPECT_TRUE(shownWithCopy);
    EXPECT_EQ(std::filesystem::exists(copy), autosaved);
  }
}

}  // namespace
}  // namespace qor

#include "report_dialog_test.moc"
