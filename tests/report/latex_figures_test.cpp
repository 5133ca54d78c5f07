// The plot and diagram figures of the report: the figure files' names, the subsections and figure lines
// for the marked plots and the diagram, and the report of a figure that could not be written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/problem_state.h"
#include "core/plot_records.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "report/latex_figures.h"
#include "report/latex_report.h"

namespace qor::report {
namespace {

// File names are built from the last path part alone. Its extension goes, blanks and hyphens are
// dropped and an inner dot becomes an underscore, so "pump.old.tex" with plot 1 gives
// "pump_old_P1.jpg". The folder keeps its blanks, hyphens and dots, with either kind of slash as
// separator. The plot function returns a bare name, the diagram function a path with the folder.
TEST(LatexFigureNames, FollowTheLatexFileName) {
  struct Case {
    const char* tex;
    int plot;
    const char* plotName;
    const char* diagramPath;
  };
  const Case cases[] = {
      {"C:\\Work\\pump.tex", 2, "pump_P2.jpg", "C:\\Work\\pump_D.jpg"},
      {"C:\\My Files\\heat-pump b.tex", 1, "heatpumpb_P1.jpg", "C:\\My Files\\heatpumpb_D.jpg"},
      {"pump.old.tex", 1, "pump_old_P1.jpg", "pump_old_D.jpg"},
      {"/home/u/my-work.d/a b-c.tex", 12, "abc_P12.jpg", "/home/u/my-work.d/abc_D.jpg"},
      {"/tmp/x.ltx", 3, "x_P3.jpg", "/tmp/x_D.jpg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlotFigureFileName(c.tex, c.plot), c.plotName) << c.tex;
    EXPECT_EQ(DiagramFigurePath(c.tex), c.diagramPath) << c.tex;
  }
  // Number and unit are joined as text, so "5.0" keeps its trailing zero.
  EXPECT_EQ(FigureWidth("12", "cm"), "12cm");
  EXPECT_EQ(FigureWidth("5.0", "in"), "5.0in");
}

// Each test starts with three plot records and with writers that only log their calls and report
// success, so no picture is drawn. PlotList is global and is emptied both before and after a test,
// because a leftover record would shift the plot numbers.
class LatexFigures : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    headless_ = engine.Headless;
    // The process id keeps test processes running side by side out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("qor_figures_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    PlotList.clear();
    // The blank and the hyphen are dropped in figure names, hence "heatpumpb" in the expectations.
    options_.LatexFileName = (folder_ / "heat-pump b.tex").string();
    options_.JpgQuality = 60;
    // Three plots: the first and third marked; the third prints its description.
    for (const char* caption : {"T_in against time", "", "Pump & fan"}) CreatePlotRecord().Caption = caption;
    // Indexes start at 0 but plot numbers at 1: PlotList[0] is plot 1 and PlotList[2] is plot 3.
    PlotList[0].PrintMark = 1;
    PlotList[2].PrintMark = 1;
    PlotList[2].Settings.PrintDescription = 1;
    // Underscore, percent sign, braces and backslash all have a meaning in LaTeX, so each must
    // come out escaped.
    PlotList[2].Settings.Description = "Flow_rate 50% of {max} \\ design";
    // the writers record their calls
    writers_.Plot = [this](std::int32_t n, const std::string& path, std::int32_t quality, bool color, std::string&) {
      calls_.push_back("plot " + std::to_string(n) + " " + path + " " + std::to_string(quality) + (color ? " color" : " gray"));
      return true;
    };
    writers_.Diagram = [this](const std::string& path, std::int32_t quality, bool color, std::string&) {
      calls_.push_back("diagram " + path + " " + std::to_string(quality) + (color ? " color" : " gray"));
      return true;
    };
  }
  void TearDown() override {
    PlotList.clear();
    std::filesystem::remove_all(folder_);
  }
  std::string In(const std::string& name) const { return (folder_ / name).string(); }
  platform::HeadlessState* headless_ = nullptr;
  std::filesystem::path folder_;
  TReportOptions options_;
  TFigureWriters writers_;
  std::vector<std::string> calls_;
};

TEST_F(LatexFigures, MarkedPlotsGetASubsectionAndAFigureEach) {
  std::vector<std::string> files;
  options_.PlotWidth = "12";
  options_.PlotUnit = "cm";
  const std::string text = LatexPlotFigures(options_, writers_, files);
  // The unmarked second plot leaves a gap in the numbering: the third keeps P3. The figure lines
  // carry bare file names, while the list of files below holds full paths.
  EXPECT_EQ(text,
            "\\subsection*{T{$_{in}$} against time}\n"
            "{\\centerline{\\includegraphics[width=12cm,height=0.75\\textheight,keepaspectratio]{heatpumpb_P1.jpg}}}\n"
            "\\subsection*{Pump \\& fan}\n"
            "Flow\\_rate 50\\% of \\{max\\} $\\backslash$ design\n\\newline\n"
            "{\\centerline{\\includegraphics[width=12cm,height=0.75\\textheight,keepaspectratio]{heatpumpb_P3.jpg}}}\n");
  EXPECT_EQ(files, (std::vector<std::string>{In("heatpumpb_P1.jpg"), In("heatpumpb_P3.jpg")}));
  EXPECT_EQ(calls_, (std::vector<std::string>{"plot 1 " + In("heatpumpb_P1.jpg") + " 60 gray",
                                              "plot 3 " + In("heatpumpb_P3.jpg") + " 60 gray"}));
  // With no plot marked nothing is written.
  for (TPlotRecord& plot : PlotList) plot.PrintMark = 0;
  // The list still holds the two paths of the first call.
  files.clear();
  EXPECT_EQ(LatexPlotFigures(options_, writers_, files), "");
  EXPECT_TRUE(files.empty());
}

TEST_F(LatexFigures, TheDiagramComesFirstAndThePlotsLastInTheDocument) {
  options_.IncludeDiagram = true;
  options_.UseColor = true;
  options_.SolutionCount = 0;
  std::vector<std::string> files;
  const std::string text = LatexReportText(options_, "x = 1\r\n", &writers_, &files);
  // Unlike the plots, the diagram is referenced by its full path.
  const std::size_t diagram = text.find("\\subsection*{Diagram}\n{\\centerline{\\includegraphics[width=5.0in,"
                                        "height=0.75\\textheight,keepaspectratio]{" + In("heatpumpb_D.jpg") + "}}}\n");
  const std::size_t equations = text.find("\\subsection*{Equations}");
  const std::size_t plots = text.find("heatpumpb_P1.jpg");
  // npos is the largest size_t, so a missing plot would pass the "less than" check below; these
  // asserts rule that out first.
  ASSERT_NE(diagram, std::string::npos) << text;
  ASSERT_NE(plots, std::string::npos);
  EXPECT_LT(diagram, plots);
  ASSERT_NE(equations, std::string::npos);
  EXPECT_LT(diagram, equations);
  EXPECT_LT(plots, text.find("\\end{document}"));
  EXPECT_EQ(calls_.front(), "diagram " + In("heatpumpb_D.jpg") + " 60 color");
  // The diagram and the plots 1 and 3.
  EXPECT_EQ(files.size(), 3U);
  // Every group the figure lines open is closed.
  int depth = 0;
  // The escaped braces around "max" in the description are counted too, but they come as a pair.
  for (const char c : text) depth += c == '{' ? 1 : c == '}' ? -1 : 0;
  EXPECT_EQ(depth, 0);
}

// Two outcomes are told apart. Plot 1 is tried and its writer fails: the box names the file and
// the writer's reason, and the figure line stays. Plot 3 has a reason from PlotLeftOut, so it gets
// a box but no figure line.
TEST_F(LatexFigures, AFigureThatWasNotWrittenIsReportedAndStillReferenced) {
  writers_.Plot = [](std::int32_t, const std::string&, std::int32_t, bool, std::string& problem) {
    problem = "no room";
    return false;
  };
  // An empty string means that the plot can be drawn.
  writers_.PlotLeftOut = [](std::int32_t n) { return n == 3 ? std::string("Plot 3 cannot be drawn") : std::string(); };
  headless_->boxes.clear();
  std::vector<std::string> files;
  const std::string text = LatexPlotFigures(options_, writers_, files);
  EXPECT_NE(text.find("{heatpumpb_P1.jpg}"), std::string::npos);
  EXPECT_EQ(text.find("heatpumpb_P3.jpg"), std::string::npos);
  ASSERT_EQ(headless_->boxes.size(), 2U);
  EXPECT_NE(headless_->boxes[0].text.find(In("heatpumpb_P1.jpg")), std::string::npos);
  EXPECT_NE(headless_->boxes[0].text.find("no room"), std::string::npos);
  // The text from PlotLeftOut opens the message and the report adds the rest.
  EXPECT_EQ(headless_->boxes[1].text, "Plot 3 cannot be drawn: its figure is left out of the report.");
  // Without writers (no windows) a figure asked for is reported, never passed over in silence.
  headless_->boxes.clear();
  options_.IncludeDiagram = true;
  files.clear();
  // A default TFigureWriters holds no callable for the diagram, so this has to be noticed before
  // any call is made.
  LatexDiagramFigure(options_, TFigureWriters{}, files);
  ASSERT_EQ(headless_->boxes.size(), 1U);
  EXPECT_NE(headless_->boxes[0].text.find("the Diagram window cannot draw its picture here"), std::string::npos);
}

}  // namespace
}  // namespace qor::report
