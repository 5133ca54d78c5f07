/*
 * Builds the starting options from the problem's file name, and converts options to and from the
 * lines of the settings file. The lines have no keys: SettingsLines and ApplySettingsLines agree
 * only by line number and character position, so a change in one needs the same change in the
 * other. InitialReportOptions has to run before ApplySettingsLines, which compares the saved file
 * name with the one already in the options and leaves defaults where lines are absent.
 */
#include "report/report_options.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "core/program_settings.h"
#include "core/text_helpers.h"
#include "core/user_state.h"

namespace qor::report {
namespace {

// Each flag takes exactly two characters, which puts the flags of a line at positions 0, 2, 4 and
// so on, where ApplySettingsLines looks for them.
std::string Flag(bool on) { return on ? "1 " : "0 "; }

// Reads the leading digits after any blanks; text without them, "-5" included, gives the fallback.
// With the range 1 to 20, "35" gives 20 and "0" gives 1.
std::int32_t Number(const std::string& text, std::int32_t fallback, std::int32_t low, std::int32_t high) {
  std::string t = text;
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  std::size_t n = 0;
  while (n < t.size() && std::isdigit(static_cast<unsigned char>(t[n]))) ++n;
  if (n == 0) return fallback;
  // Nine digits at most are converted, so a long run of digits cannot overflow.
  const long value = std::stol(t.substr(0, std::min<std::size_t>(n, 9)));
  return static_cast<std::int32_t>(std::clamp<long>(value, low, high));
}

std::string Trimmed(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && text[a] == ' ') ++a;
  while (b > a && text[b - 1] == ' ') --b;
  return text.substr(a, b - a);
}

char At(const std::string& line, std::size_t position) { return position < line.size() ? line[position] : '\0'; }

// "5.0 in" gives "5.0" and "in"; without a blank the unit keeps the value it had.
void SplitWidth(const std::string& line, std::string& width, std::string& unit) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos) {
    width = line;
    return;
  }
  width = line.substr(0, blank);
  unit = Trimmed(line.substr(blank + 1));
}

}  // namespace

// IncludeDiagram and SolutionTabs are not written, so these choices do not come back through the
// file.
std::vector<std::string> SettingsLines(const TReportOptions& o) {
  std::vector<std::string> lines;
  lines.push_back("1   //Version number: do not change");
  lines.push_back(o.PDFLaTeXPath);
  lines.push_back(o.LatexFileName);
  lines.push_back(o.Title);
  lines.push_back(o.DiagramWidth + " " + o.DiagramUnit);
  lines.push_back(Flag(o.IncludeEquations) + Flag(o.LineNumbers) + Flag(o.OneEquationPerLine) +
                  Flag(o.CommentsSeparate) + Flag(o.LeftJustify));
  lines.push_back(std::to_string(o.SolutionCount) + " " + std::to_string(o.SolutionColumns));
  lines.push_back(Flag(o.IncludeArrays) + std::to_string(o.ArrayColumns));
  lines.push_back(std::to_string(o.ParametricColumns));
  lines.push_back(std::to_string(o.LookupColumns));
  lines.push_back(Flag(o.IncludeIntegral) + std::to_string(o.IntegralColumns));
  lines.push_back(o.PlotWidth + " " + o.PlotUnit);
  lines.push_back(std::to_string(o.FontSize) + " " + Flag(o.UseColor) + Flag(o.NumberPages) +
                  std::to_string(o.JpgQuality));
  lines.push_back(o.MarginUnit + " " + o.TextWidth + " " + o.TextHeight + " " + o.LeftMargin + " " + o.TopMargin);
  lines.push_back(Flag(o.DoPdf) + Flag(o.ShowPdf) + Flag(o.DeleteTex));
  return lines;
}

void ApplySettingsLines(const std::vector<std::string>& lines, bool arraysEnabled, TReportOptions& o) {
  auto line = [&](std::size_t n) -> const std::string* { return n <= lines.size() ? &lines[n - 1] : nullptr; };
  if (const auto* l = line(2)) o.PDFLaTeXPath = *l;
  if (const auto* l3 = line(3); l3 != nullptr && *l3 == o.LatexFileName) {
    if (const auto* l4 = line(4)) o.Title = *l4;
  }
  if (const auto* l = line(5)) SplitWidth(*l, o.DiagramWidth, o.DiagramUnit);
  if (const auto* l = line(6)) {
    // This flag can only switch the equations off; the four below are set either way, and a line
    // too short for them reads as off.
    if (At(*l, 0) == '0') o.IncludeEquations = false;
    o.LineNumbers = At(*l, 2) == '1';
    o.OneEquationPerLine = At(*l, 4) == '1';
    o.CommentsSeparate = At(*l, 6) == '1';
    o.LeftJustify = At(*l, 8) == '1';
  }
  // The saved solution count is skipped and only the columns are taken: "1 2" gives 2. The blank
  // left over from a two-digit count is skipped by Number.
  if (const auto* l = line(7); l != nullptr && l->size() > 2) o.SolutionColumns = Number(l->substr(2), o.SolutionColumns, 1, 8);
  if (const auto* l = line(8)) {
    if (arraysEnabled) o.IncludeArrays = At(*l, 0) == '1';
    if (l->size() > 2) o.ArrayColumns = Number(l->substr(2), o.ArrayColumns, 1, 20);
  }
  if (const auto* l = line(9)) o.ParametricColumns = Number(*l, o.ParametricColumns, 1, 20);
  if (const auto* l = line(10)) o.LookupColumns = Number(*l, o.LookupColumns, 1, 20);
  if (const auto* l = line(11)) {
    const std::size_t blank = l->find(' ');
    if (blank != std::string::npos) o.IntegralColumns = Number(l->substr(blank + 1), o.IntegralColumns, 1, 20);
  }
  if (const auto* l = line(12)) SplitWidth(*l, o.PlotWidth, o.PlotUnit);
  if (const auto* l = line(13)) {
    // The size always fills two characters, as its range is 10 to 12. For "10 0 1 75" the rest
    // splits into "0", "1" and "75": no color, numbered pages, quality 75.
    o.FontSize = Number(l->substr(0, 2), o.FontSize, 10, 12);
    std::vector<std::string> parts;
    std::string rest = l->size() > 2 ? l->substr(2) : "";
    std::size_t i = 0;
    while (i < rest.size()) {
      while (i < rest.size() && rest[i] == ' ') ++i;
      std::size_t e = i;
      while (e < rest.size() && rest[e] != ' ') ++e;
      if (e > i) parts.push_back(rest.substr(i, e - i));
      i = e;
    }
    o.UseColor = !parts.empty() && parts[0] == "1";
    o.NumberPages = !(parts.size() > 1 && parts[1] == "0");
    o.JpgQuality = parts.size() > 2 ? Number(parts[2], 75, 1, 99) : 75;
  }
  if (const auto* l = line(14); l != nullptr && l->size() >= 2) {
    o.MarginUnit = l->substr(0, 2);
    // "in 6.5 9 1.0 1.0" leaves "6.5 9 1.0 1.0" to be dealt out in the order of fields; fields not
    // reached keep their values.
    std::string rest = l->size() > 3 ? l->substr(3) : "";
    std::string* fields[] = {&o.TextWidth, &o.TextHeight, &o.LeftMargin, &o.TopMargin};
    for (int k = 0; k < 4 && !rest.empty(); ++k) {
      const std::size_t blank = rest.find(' ');
      if (k == 3 || blank == std::string::npos) {
        *fields[k] = rest;
        rest.clear();
      } else {
        *fields[k] = rest.substr(0, blank);
        rest = rest.substr(blank + 1);
      }
    }
  }
  if (const auto* l = line(15)) {
    o.DoPdf = At(*l, 0) == '1';
    // Showing a PDF needs one to be made, so this flag counts only together with DoPdf.
    o.ShowPdf = o.DoPdf && At(*l, 2) == '1';
    if (l->size() > 4) o.DeleteTex = At(*l, 4) == '1';
  }
}

std::string SettingsFilePath() { return UserStateFile(SettingsFileName); }

std::string SettingsFileToRead() { return StateFileToRead(SettingsFileName, ProgramFolder); }

bool ReadSettingsFile(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (lines.size() < 64 && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // the line whole: a long folder or file name comes back as it was written
    lines.push_back(line);
  }
  return true;
}

bool WriteSettingsFile(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const std::string& line : lines) out << line << "\r\n";
  // The flush brings out errors of buffered writes before the result is taken.
  return static_cast<bool>(out.flush());
}

TReportOptions InitialReportOptions(const std::string& problemFileName, bool solutionCurrent) {
  TReportOptions o;
  if (!problemFileName.empty()) {
    const std::size_t slash = problemFileName.find_last_of("/\\");
    std::string title = slash == std::string::npos ? problemFileName : problemFileName.substr(slash + 1);
    // The dot is searched in the bare name, so one in a folder name does not count:
    // "/home/a.b/pump.qor" gives the stem "/home/a.b/pump".
    const std::size_t dot = title.rfind('.');
    const std::string stem = dot == std::string::npos ? problemFileName : problemFileName.substr(0, problemFileName.size() - (title.size() - dot));
    o.LatexFileName = stem + ".tex";
    if (UpperNameExtension(title) == ".QOR") title.resize(title.size() - 4);
    o.Title = title;
  }
  o.IncludeEquations = true;
  o.SolutionCount = solutionCurrent ? 1 : 0;
  return o;
}

}  // namespace qor::report
