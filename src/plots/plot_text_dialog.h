// The Format Text Item dialog: a text item of literal text with markup or the value of a main-program
// variable, its named font, size, colour, orientation, opaque and framed background and legend symbol,
// with buttons that insert markup, palettes of Greek letters and symbols, and a preview of the item. In new-text mode the
// item was just added (hidden until committed): Apply commits it and starts a further one 20 pixels lower,
// OK commits the last one (an untouched one started by Apply is dropped), Cancel removes every item made
// in this run. With several items selected it changes what they share: OK gives the others every field
// that was changed, and the Bold, Italic and Underline boxes set the style of all of them. Delete removes
// the item.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

#include "core/plot_records.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QWidget;

namespace qor::plots {

// ---- The dialog's editing steps on the text and its selection (Windows-1252 text) ----
struct TTextSelection {
  std::string Text;
  int Start = 0;   // caret or selection start
  int Length = 0;  // selected characters (0: none)
};
// The markup of a single item's style as shown for editing: trailing blanks go, a text with "_" and no
// "\" gets a closing "\", then the text is wrapped in "\b" when bold, "\i" when italic, "\-" when underlined.
std::string StyleAsMarkup(const std::string& text, std::int16_t style);
// Bold, italic or underline ("\b", "\i", "\-"): nothing selected selects the whole text; a selection that
// holds the code twice loses both, else it is wrapped in the code.
void ToggleMarkup(TTextSelection& e, const std::string& code);
// Subscript or superscript: a non-empty selection s becomes "\d" s "\" or "\u" s "\".
void WrapScript(TTextSelection& e, bool superscript);
// New line: "\m" at the caret (after the selection, which is dropped).
void InsertNewLine(TTextSelection& e);
// The character of cell 1..24 of palette 1 (lowercase Greek), 2 (uppercase Greek) or 3 (useful
// symbols) in the Symbol font; 0 for the three marks of palette 3 (cells 22 to 24) and cells outside.
unsigned char PaletteCharacter(int palette, int cell);
// Inserts a palette cell at the caret: "\s" + character + "\n" with the caret after the character; the
// degree sign of palette 3 as itself; the dot, bar and hat marks (palette 3, cells 22 to 24) over the
// selection. Returns false (nothing changed) when a mark has no selection to go over.
bool InsertPaletteCell(TTextSelection& e, int palette, int cell);
// The name of a palette mark for the message asking for a selection: "dot", "bar" or "hat".
const char* PaletteMarkName(int cell);
// An inclined text may hold no markup: false when the text contains "\" or "_".
bool InclinationAllowed(const std::string& text);
// The face of font entry 0..7 as the preview draws it.
const char* PlotFontFace(int font);

class TPlotTextDlg : public QDialog {
  Q_OBJECT
 public:
  // Edits item `index` of the plot; the other selected items follow the changed fields on OK.
  TPlotTextDlg(TPlotRecord& plot, int index, QWidget* parent = nullptr, bool newText = false);
  // Result codes besides Accepted and Rejected: the item was deleted.
  static constexpr int Deleted = 6;
  void OKBtnClick();
  void ApplyBtnClick();
  void DeleteBtnClick();
  void reject() override;
  // Inserts cell `cell` of palette 1..3 into the text as a click on the palette does.
  void ChoosePaletteCell(int palette, int cell);
  // The item the preview draws from the dialog's fields.
  TPlotTextItem PreviewItem() const;

 private:
  // Writes the dialog's fields into the edited item; false (the dialog stays open) on a bad size.
  bool Commit();
  void ShowItem();
  void VariableModeChanged();
  void ApplyInclinationRule();
  void ShowPalette(int palette, QToolButton* button);
  void Markup(const std::string& code);
  void Script(bool superscript);
  void NewLine();
  TTextSelection Selection() const;
  void SetSelection(const TTextSelection& e, int caret);
  void Repaint();

  TPlotRecord& plot_;
  int index_;
  bool newText_ = false;
  int firstIndex_ = 0;
  int selectedCount_ = 0;
  // Apply made a new item that nothing was typed into yet.
  bool pending_ = false;
  TPlotTextItem saved_;
  // The markup the item's text and style were shown with when the dialog opened.
  std::string shownMarkup_;
  QRadioButton* textRB_;
  QRadioButton* varRB_;
  QLineEdit* text_;
  QWidget* varPanel_;
  QComboBox* variable_;
  QCheckBox* showName_;
  QCheckBox* showUnits_;
  QCheckBox* autoUpdate_;
  QComboBox* font_;
  QLineEdit* size_;
  QComboBox* color_;
  QCheckBox* opaque_;
  QCheckBox* framed_;
  QComboBox* legend_;
  QWidget* markupRow_;
  QWidget* symbolRow_;
  QCheckBox* boldCB_;
  QCheckBox* italicCB_;
  QCheckBox* underlineCB_;
  QRadioButton* horizontal_;
  QRadioButton* vertical_;
  QRadioButton* angleRB_;
  QSpinBox* angle_;
  QWidget* preview_;
  QFrame* palette_ = nullptr;
};

}  // namespace qor::plots
