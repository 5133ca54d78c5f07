// Editing a formatted-text box in place. In edit mode the one selected formatted-text box of a diagram
// window shows its template in a rich-text control laid 5 pixels inside the box: typing, pasting and
// formatting there go straight back into the box's template in the diagram model. A right click on the
// control opens the box's menu: properties, Insert Variable, cut, copy, paste, undo, and the font,
// style, subscript and superscript, size, colour and tab stops of the selected text (or of what is
// typed next when nothing is selected).
#pragma once

#include <QTextEdit>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/diagram_records.h"

class QMenu;
class QMimeData;

namespace qor::diagram {

// ---- Formatting of the selection of a rich-text control ----
// Subscript and superscript: text already raised or lowered goes back onto the line; other text is
// lowered (subscript) or raised (superscript), which also draws it at two thirds of its size.
void ApplyScript(QTextEdit& edit, bool superscript);
// Style codes 1 bold, 2 italic, 4 underline: true when every selected character has the style (the
// format for typing when nothing is selected).
bool SelectionHasStyle(const QTextEdit& edit, int style);
// Removes the style when the selection has it, adds it otherwise.
void ToggleStyle(QTextEdit& edit, int style);
// The font name of the selection; an empty name sets the control's default font.
QString SelectionFontName(const QTextEdit& edit);
void SetSelectionFont(QTextEdit& edit, const QString& name);
// The size in points of the selection; set, and one point smaller or larger (never below 1).
double SelectionSize(const QTextEdit& edit);
void SetSelectionSize(QTextEdit& edit, double points);
void StepSelectionSize(QTextEdit& edit, int by);
void SetSelectionColor(QTextEdit& edit, const QColor& color);
// The tab stops, in points, of the paragraph at the caret; and setting them on every paragraph of the
// selection.
std::vector<std::int32_t> ParagraphTabStops(const QTextEdit& edit);
void SetParagraphTabStops(QTextEdit& edit, const std::vector<std::int32_t>& points);

// The fonts and colours the box's menu offers (the menu's order).
inline constexpr const char* RichTextFontNames[] = {"MS Sans Serif",    "Arial",           "Times New Roman",   "Courier New",
                                                    "MS LineDraw",      "Century SchoolBk", "Bookman Old Style", "Symbol"};
struct TRichTextColor {
  const char* Name;
  int Red, Green, Blue;
};
inline constexpr TRichTextColor RichTextColors[] = {{"Black", 0, 0, 0},   {"Red", 255, 0, 0},       {"Green", 0, 128, 0},
                                                    {"Blue", 0, 0, 255}, {"Gray", 128, 128, 128}, {"White", 255, 255, 255}};

// The clipboard data of a whole box: its template as HTML and as plain text.
QMimeData* RichTextMimeData(const std::string& source);

// The formatted-text box of a level that the control opens on: the one selected box (-1 when none or
// several are selected).
std::int32_t SelectedRichTextBox(const TDiagram& d, std::int32_t level);

class TmyRichEdit : public QTextEdit {
  Q_OBJECT
 public:
  // A control of the window (its parent) for the boxes of the level; hidden until opened.
  TmyRichEdit(QWidget* window, std::int32_t level);

  // Opens the control on box k of the diagram (its template loaded, the caret at its end, the control
  // placed and shown); -1 closes it. A template in the older RTF form is shown read-only and never written back.
  void OpenOn(std::int32_t k);
  std::int32_t Box() const { return box_; }
  // Follows the model: opens on the selected box of the level (reloading it when its template was
  // changed elsewhere), moves with the box's bounds, or closes.
  void Follow();

  // The box's menu, built for the current selection; and the one built last (nullptr before any).
  QMenu* BuildPopup();
  QMenu* Popup() const { return popup_; }
  // Insert Variable: the dialog; on OK its markup replaces the selection.
  void InsertVariableRTFClick();
  // Tabs: the Set Tab Positions dialog for the paragraph at the caret.
  void TabsClick();

  // What the window adds: its properties command at a point of the window, its cut and copy.
  std::function<void(QPoint)> OnProperties;
  std::function<void()> OnCut, OnCopy;
  // Shows the menu at a global point (the window's popup showing, which tests replace).
  std::function<void(QMenu&, QPoint)> ShowMenu;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Mouse events over the control stay with it: none reaches the window's own editing below it.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // Writes the control's content into the box's template (the box found again by its template when
  // the list moved under it).
  void CopyfromLines();
  void Place(const TDiagramObject& box);

  std::int32_t level_ = 0;
  std::int32_t box_ = -1;
  std::string written_;  // the template as last loaded or written
  QMenu* popup_ = nullptr;
};

}  // namespace qor::diagram
