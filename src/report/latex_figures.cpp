#include "report/latex_figures.h"

#include <filesystem>

#include "core/messages.h"
#include "core/plot_records.h"
#include "report/latex_text.h"
#include "core/problem_state.h"

namespace qor::report {

namespace {

// The name part of a figure file: the LaTeX file's name cut by its last four characters (".tex"), each
// "." made "_", then the suffix, and every "-" and blank removed.
std::string FigureName(const std::string& texName, const std::string& suffix) {
  std::string name = texName.size() >= 4 ? texName.substr(0, texName.size() - 4) : std::string();
  for (char& c : name)
    if (c == '.') c = '_';
  name += suffix;
  std::string out;
  for (const char c : name)
    if (c != '-' && c != ' ') out += c;
  return out;
}

std::string NameOf(const std::string& path) { return path.substr(FigureFolderOf(path).size()); }

// The LaTeX file as a full path, so that figures land beside it whatever the current folder.
std::string AbsoluteTex(const std::string& texFileName) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(texFileName), ec);
  return ec ? texFileName : full.string();
}

void ReportUnwritten(const std::string& path, const std::string& problem) {
  if (problem.empty()) return;  // the writer showed its own message
  ShowMessageBox("The figure " + path + " of the report could not be written" +
                     (problem.empty() ? std::string() : " (" + problem + ")") +
                     "; the report refers to it all the same.",
                 MsgError, true);
}

// The figure takes the width asked for, unless it would then be taller than three quarters of the text
// height: it is then scaled to that height, so that a tall figure fits its page below a title or a
// heading and never runs off the page.
std::string FigureLine(const std::string& width, const std::string& reference) {
  return "{\\centerline{\\includegraphics[width=" + width + ",height=0.75\\textheight,keepaspectratio]{" + reference +
         "}}}\n";
}

}  // namespace

std::string FigureFolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string PlotFigureFileName(const std::string& texFileName, std::int32_t n) {
  return FigureName(NameOf(texFileName), "_P" + std::to_string(n) + ".jpg");
}

std::string DiagramFigurePath(const std::string& texFileName) {
  return FigureFolderOf(texFileName) + FigureName(NameOf(texFileName), "_D.jpg");
}

std::string FigureWidth(const std::string& width, const std::string& unit) { return width + unit; }

bool AnyPlotMarked() {
  for (const TPlotRecord& plot : PlotList)
    if (plot.PrintMark != 0) return true;
  return false;
}

std::string LatexDiagramFigure(const TReportOptions& o, const TFigureWriters& writers,
                               std::vector<std::string>& figureFiles) {
  const std::string path = DiagramFigurePath(AbsoluteTex(o.LatexFileName));
  figureFiles.push_back(path);
  std::string problem = "the Diagram window cannot draw its picture here";
  if (writers.Diagram) {
    problem = "the Diagram window did not write it";
    if (!writers.Diagram(path, o.JpgQuality, o.UseColor, problem)) ReportUnwritten(path, problem);
  } else {
    ReportUnwritten(path, problem);
  }
  std::string reference = path;
  for (char& c : reference)
    if (c == '\\') c = '/';
  return "\\subsection*{Diagram}\n" + FigureLine(FigureWidth(o.DiagramWidth, o.DiagramUnit), reference);
}

std::string LatexPlotFigures(const TReportOptions& o, const TFigureWriters& writers,
                             std::vector<std::string>& figureFiles) {
  if (PlotList.empty() || !AnyPlotMarked()) return {};
  const std::string folder = FigureFolderOf(AbsoluteTex(o.LatexFileName));
  std::string out;
  for (std::size_t i = 0; i < PlotList.size(); ++i) {
    if (PlotList[i].PrintMark == 0) continue;
    const std::int32_t n = static_cast<std::int32_t>(i + 1);
    if (const std::string reason = writers.PlotLeftOut ? writers.PlotLeftOut(n) : std::string(); !reason.empty()) {
      ShowMessageBox(reason + ": its figure is left out of the report.", MsgError, true);
      continue;
    }
    const std::string name = PlotFigureFileName(o.LatexFileName, n);
    figureFiles.push_back(folder + name);
    std::string problem = "the Plot window cannot draw its picture here";
    if (writers.Plot) {
      problem = "the Plot window did not write it";
      if (!writers.Plot(n, folder + name, o.JpgQuality, o.UseColor, problem)) ReportUnwritten(folder + name, problem);
    } else {
      ReportUnwritten(folder + name, problem);
    }
    // the writer may have brought the plot's automatic data up to date; its record is read again
    const TPlotRecord& plot = PlotList[i];
    const std::string caption = plot.Caption.empty() ? "Plot " + std::to_string(n) : plot.Caption;
    out += "\\subsection*{" + LatexTitleText(caption) + "}\n";
    if (plot.Settings.PrintDescription != 0 && !plot.Settings.Description.empty())
      out += LatexPlainText(plot.Settings.Description) + "\n\\newline\n";
    out += FigureLine(FigureWidth(o.PlotWidth, o.PlotUnit), name);
  }
  return out;
}

}  // namespace qor::report
