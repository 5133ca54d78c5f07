// The Solution window's clipboard listing and picture.
#include "results/solution_export.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPicture>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <new>

#include "core/display_attributes.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/solution_records.h"
#include "core/variable_lookup.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "results/solution_form.h"
#include "window_kit/painter_canvas.h"

namespace qor::results {
namespace {

constexpr std::size_t MaxLineLength = 255;
constexpr std::size_t MaxNameAndEqual = 31;

std::string NameAndEqual(const std::string& name) {
  std::string shown;
  ExpandModulePrefix(name, shown);
  return (shown + "=").substr(0, MaxNameAndEqual);
}

std::string QuotedString(Extended value) {
  return "'" + GetStringValue(static_cast<long>(std::lround(static_cast<double>(value)))) + "'";
}

void AddLine(std::string& out, const std::string& line) { out += line.substr(0, MaxLineLength) + "\r\n"; }

// The main program holds variables of call number call of expanded unit unit.
bool HasCallInstance(std::int32_t unit, std::int32_t call) {
  // Searches the main program's names for one that ParseInstanceName splits into this unit and
  // call. Names without a leading '@' are no instance variables and are passed over before
  // parsing.
  if (MainModule == nullptr) return false;
  for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k) {
    const TVariableInfo* v = MainModule->Variable(k);
    if (v == nullptr || v->Name.empty() || v->Name.front() != '@') continue;
    std::int32_t u = 0, c = 0;
    std::string rest;
    ParseInstanceName(v->Name, u, c, rest);
    if (u == unit && c == call) return true;
  }
  return false;
}

// The variables of m for unit (0 the main program) and call (> 0 one instance of an expanded MODULE,
// whose variables m, the main program, holds); table: the tab copied is the uncertainty table, whose
// rows and uncertainties those of the main program take.
void CopyVariableList(std::string& out, const TModuleRecord* m, std::int32_t unit, std::int32_t call, bool table) {
  if (m == nullptr) return;
  const bool uncertainty = table && m == MainModule;
  std::vector<std::int32_t> listed;
  // The selection is looked for among all variables of m, before the unit and call filters. A
  // selection in one instance therefore leaves the blocks of the others without heading and lines,
  // instead of listing them in full.
  bool anySelected = false;
  for (std::int32_t s = 1; s <= m->SortedCount && static_cast<std::size_t>(s) < m->SortedVariables.size(); ++s) {
    const std::int32_t k = m->SortedVariables[static_cast<std::size_t>(s)];
    const TVariableInfo* v = m->Variable(k);
    if (v == nullptr) continue;
    if (IsSelectedCode(v->DisplayFormatCode)) anySelected = true;
    // An instance variable belongs to the block of one call: a name that parses to unit 2, call 3
    // is listed for that pair and no other. With call 0 the instance variables are left out, with
    // a call above 0 the plain ones are.
    if (!v->Name.empty() && v->Name.front() == '@') {
      std::int32_t u = 0, c = 0;
      std::string rest;
      ParseInstanceName(v->Name, u, c, rest);
      if (!ShowRoutineValuesOn() || unit <= 0 || call <= 0 || u != unit || c != call) continue;
    } else if (call != 0) {
      continue;
    }
    std::int32_t row = -1;
    if (uncertainty && !TSolutionLayout::UncertaintyRowOf(m, k, true, row)) continue;
    listed.push_back(k);
  }
  if (!anySelected) {
    // For an instance m is the main program, so the heading takes its name from the unit in
    // ModuleList. The third call of a unit named Tank gives "Local variables in Tank\3", and its
    // recorded result, if there is one, is entry 2 of CallResults.
    const TModuleRecord* named = unit > 0 && unit < static_cast<std::int32_t>(ModuleList.size())
                                     ? ModuleList[static_cast<std::size_t>(unit)].get()
                                     : m;
    std::string heading = (unit == 0 ? "Variables in " : "Local variables in ") + named->Name;
    if (call > 0) {
      heading += "\\" + std::to_string(call);
      if (named->CallResults && call <= static_cast<std::int32_t>(named->CallResults->size()))
        heading += "  (" + (*named->CallResults)[static_cast<std::size_t>(call - 1)] + ")";
    }
    AddLine(out, heading);
  }
  for (const std::int32_t k : listed) {
    const TVariableInfo& v = *m->Variable(k);
    if (anySelected && (!IsSelectedCode(v.DisplayFormatCode) || HighlightOfCode(v.DisplayFormatCode) == 0))
      continue;
    std::string line = NameAndEqual(v.Name);
    if (v.IsString) {
      line += QuotedString(v.Value);
    } else {
      line += DisplayNumber(v.Format, v.Value) + " ";
      if (!v.Units.empty()) line += ("[" + v.Units + "]").substr(0, MaxNameLength);
    }
    if (uncertainty) line += TSolutionLayout::UncertaintyText(m, k, true);
    AddLine(out, line);
  }
}

// The locals of routine k on its tab.
void CopyRoutineLocals(std::string& out, std::int32_t k) {
  const TRoutineRecord& r = *RoutineTable[static_cast<std::size_t>(k)];
  bool anySelected = false;
  for (const TLocalVariable* l = r.FirstLocal.get(); l != nullptr; l = l->Next.get())
    if (l->Selected != 0) anySelected = true;
  if (!anySelected) AddLine(out, "Local variables in " + std::string(r.OutputCount == 0 ? "FUNCTION " : "PROCEDURE ") + r.Name);
  const TLocalVariable* l = r.FirstLocal.get();
  if (r.OutputCount != 0 && l != nullptr) l = l->Next.get();  // a PROCEDURE starts at its second local
  for (; l != nullptr; l = l->Next.get()) {
    // With a selection it alone decides, even for a local without a value; without one, locals
    // that hold no value are left out.
    if (anySelected ? l->Selected == 0 : (l->Value == NoValue || l->Value == LocalUnset)) continue;
    std::string line = NameAndEqual(l->Name);
    line += l->IsString != 0 ? QuotedString(l->Value) : DisplayNumber(l->Format, l->Value);
    AddLine(out, line);
  }
}

// The routine a tab caption names: the first of RoutineTable not from a library, with locals.
std::int32_t RoutineOfCaption(const std::string& caption) {
  // Entry 0 is not searched, which leaves 0 free to mean that no routine matches. The comparison
  // is exact because FormActivate uses the routine names themselves as captions.
  for (std::int32_t k = 1; k <= RoutineCount && k <= MaxRoutines; ++k) {
    const TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(k)].get();
    if (r != nullptr && r->FromLibrary == 0 && r->FirstLocal && r->Name == caption) return k;
  }
  return 0;
}

}  // namespace

std::string SolutionClipboardText(const TSolutionLayout& layout) {
  const bool tabbed = layout.TabsVisible && layout.TabIndex >= 0 &&
                      layout.TabIndex < static_cast<std::int32_t>(layout.Tabs.size());
  const TSolutionTab* tab = tabbed ? &layout.Tabs[static_cast<std::size_t>(layout.TabIndex)] : nullptr;
  std::string caption = tab != nullptr ? tab->Caption : "Main";
  // After an uncertainty propagation both tabs show the main program; the "Solution" tab without the
  // uncertainty columns.
  bool table = OpenProblemSolution.UncertaintyResult;
  // The captions of these two tabs name no program unit, so the main program's name replaces them;
  // the loop over ModuleList below finds its blocks by name.
  if (table && tab != nullptr) {
    caption = MainModule != nullptr ? MainModule->Name : "Main";
    table = tab->Object == UncertaintyTabObject;
  }
  std::string out;
  for (std::size_t i = 0; i < ModuleList.size(); ++i) {
    TModuleRecord* unit = ModuleList[i].get();
    if (unit == nullptr || unit->Name != caption) continue;
    const auto index = static_cast<std::int32_t>(i);
    // The main program and subprograms hold their own variables. Those of another module sit in
    // the main program, one set per call, and need one block per call.
    if (i == 0 || unit->IsSubprogram != 0) {
      CopyVariableList(out, unit, i == 0 ? 0 : index, 0, table);
    } else {
      // One empty line between two instances' blocks (a block may be empty when only variables of
      // other instances are selected).
      for (std::int32_t n = 1; HasCallInstance(index, n); ++n) {
        // Calls are numbered from 1 and the loop ends at the first number without variables. If
        // calls 1 and 3 yield text and call 2 does not, the empty block is skipped and a single
        // empty line separates the two.
        std::string block;
        CopyVariableList(block, MainModule, index, n, table);
        if (block.empty()) continue;
        if (n > 1 && !out.empty()) out += "\r\n";
        out += block;
      }
    }
  }
  if (tab != nullptr && layout.TabIndex > 0 && ShowRoutineValuesOn())
    if (const std::int32_t k = RoutineOfCaption(caption); k > 0) CopyRoutineLocals(out, k);
  return out;
}

TSolutionPicture DrawSolutionPicture(const TSolutionLayout& layout, const QFont& font, std::int32_t widthPixels,
                                     std::int32_t heightPixels) {
  TSolutionPicture picture;
  // The layout draws once into a recording, which then fills the SVG and the image at its final size.
  QPicture recorded;
  {
    QPainter painter(&recorded);
    TPainterCanvas target(painter, {.BaseFont = font});
    // The width is passed in characters: 640 pixels at 8 per character give 80 columns. The
    // maximum guards against dividing by zero.
    const std::int32_t lines = layout.DrawWhole(target, widthPixels / std::max(1, ScreenCharWidth), true);
    painter.end();
    picture.Width = std::max(1, widthPixels);
    // One line more than DrawWhole returns, plus 4 pixels, but no higher than the window: 20 lines
    // of 18 pixels give 21 * 18 + 4 = 382, cut to 300 in a window of that height.
    picture.Height = std::max(1, std::min(heightPixels, (lines + 1) * layout.ResultLineHeight + 4));
  }
  const QRect extent(0, 0, picture.Width, picture.Height);
  QBuffer buffer(&picture.Svg);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(extent.size());
  svg.setViewBox(extent);
  svg.setTitle(QStringLiteral("Solution window"));
  svg.setDescription(QStringLiteral("Solution window"));
  {
    // QSvgGenerator completes its output when the painter ends, so the painter has a block of its
    // own and is gone before the bytes are returned. The clip cuts off what was recorded beyond
    // the picture.
    QPainter painter(&svg);
    painter.setClipRect(extent);
    recorded.play(&painter);
  }
  picture.Png = QImage(extent.size(), QImage::Format_RGB32);
  // A new QImage has undefined pixels, so the white ground must be laid before the recording is
  // played.
  picture.Png.fill(Qt::white);
  {
    QPainter painter(&picture.Png);
    painter.setClipRect(extent);
    recorded.play(&painter);
  }
  return picture;
}

bool CopySolutionToClipboard(const TSolutionLayout& layout, const QFont& font, std::int32_t widthPixels,
                             std::int32_t heightPixels) {
  std::string text;
  try {
    text = SolutionClipboardText(layout);
  } catch (const std::bad_alloc&) {
    // Running out of memory while the text is built ends the copy before the clipboard is touched.
    RateLimitedBeep();
    return false;
  }
  CopyTextToClipboard(text);
  platform::Services& services = platform::CurrentServices();
  const bool ctrl = services.keyDown && services.keyDown(platform::Key::Control);
  if (!ctrl) {
    const TSolutionPicture picture = DrawSolutionPicture(layout, font, widthPixels, heightPixels);
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
      // Setting MIME data replaces the whole clipboard content, so the text is added again beside
      // the pictures. The clipboard takes ownership of data, which is why it is not deleted here.
      auto* data = new QMimeData;
      data->setText(platform::FromWindows1252(text));
      data->setData(QStringLiteral("image/svg+xml"), picture.Svg);
      data->setImageData(picture.Png);
      clipboard->setMimeData(data);
    }
  }
  return true;
}

bool CopySolutionWindow(TSolutionForm& form) {
  const QSize client = form.View()->viewport()->size();
  // The listing reads the selection, so it is cleared only after the copy succeeded; after a
  // failure it stays for another try.
  if (!CopySolutionToClipboard(form.Layout(), form.ScreenFont(), client.width(), client.height())) return false;
  form.Unselect();
  return true;
}

}  // namespace qor::results
