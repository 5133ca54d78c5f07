// The diagram's dialogs: Alignment, Add/Modify Diagram Text Item with the allowable strings of a string
// input, Modify Hot Area Information, and Calculate Button Characteristics. Each is a modal form with
// OK and Cancel; Cancel changes nothing. They are shown through results::ShowModalDialog, so that tests
// can fill and answer them.
#pragma once

#include <QDialog>

#include <functional>
#include <utility>

#include <cstdint>
#include <string>
#include <vector>

#include "core/diagram_records.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextEdit;

namespace qor::diagram {

class TSymbolPalette;

// Adds the OK, Cancel and Delete row of the diagram's record dialogs ("OKBtn", "CancelBtn", "DeleteBtn") to the
// dialog's layout: OK and Delete call the given actions, Cancel rejects. Returns {OK, Delete}.
std::pair<QPushButton*, QPushButton*> AddOkCancelDeleteRow(QDialog& dialog, QBoxLayout& layout,
                                                           const std::function<void()>& ok,
                                                           const std::function<void()>& del);

struct TEditState;

// The alignment modes the Alignment dialog chose last (0 no change, 1 left or top, 2 right or bottom,
// 3 centres, 4 space equally); the diagram's and the plot window's alignment read them.
inline std::int32_t AlignHorizontalMode = 0, AlignVerticalMode = 0;

class TAllignDlg : public QDialog {
  Q_OBJECT
 public:
  TAllignDlg(std::int32_t selectedCount, QWidget* parent = nullptr);
  QRadioButton* Horizontal(int mode) const;
  QRadioButton* Vertical(int mode) const;
  void OKBtnClick();

 private:
  QButtonGroup* horizontal_ = nullptr;
  QButtonGroup* vertical_ = nullptr;
};

// Modify Hot Area Information for hot area n (1-based). Delete removes the hot area with everything
// reached from it and closes with OK (Deleted() then tells).
class TModifyHotAreaDlg : public QDialog {
  Q_OBJECT
 public:
  TModifyHotAreaDlg(TDiagram& d, std::int32_t n, QWidget* parent = nullptr);
  void OKBtnClick();
  void DeleteBtnClick();
  bool Deleted() const { return deleted_; }

 private:
  TDiagram& d_;
  std::int32_t n_;
  bool deleted_ = false;
  QLineEdit* name_ = nullptr;
  QComboBox* from_ = nullptr;
  QCheckBox* enabled_ = nullptr;
  QLineEdit *left_ = nullptr, *top_ = nullptr, *width_ = nullptr, *height_ = nullptr;
  std::vector<std::int32_t> levels_;
};

// Calculate Button Characteristics of a window: caption, action, show bitmap, skip confirmations and
// the table; Delete hides the button (caption "Calculate", action Solve).
class TCalcButtonDlg : public QDialog {
  Q_OBJECT
 public:
  // tables: the captions of the Parametric tables (empty: none).
  TCalcButtonDlg(TDiagramWindowState& window, const std::vector<std::string>& tables, QWidget* parent = nullptr);
  ~TCalcButtonDlg() override;
  void OKBtnClick();
  void DeleteBtnClick();
  static constexpr int Deleted = 3;

 private:
  void ShowTableList(int action);
  TDiagramWindowState& w_;
  QLineEdit* caption_ = nullptr;
  QCheckBox* bitmap_ = nullptr;
  QCheckBox* skip_ = nullptr;
  QButtonGroup* action_ = nullptr;
  QComboBox* tables_ = nullptr;
};

// Enter allowable strings for a string input: the entries typed in, or read from a text file.
class TGetDiagramStrings : public QDialog {
  Q_OBJECT
 public:
  TGetDiagramStrings(const std::string& variableName, QWidget* parent = nullptr);
  QPlainTextEdit* Memo() const { return memo_; }
  QCheckBox* FromFile() const { return fromFile_; }
  QLineEdit* FileName() const { return fileName_; }
  // Loads the memo from the named file (false when it cannot be read).
  bool LoadFile(const std::string& path);
  void SetFromFile(bool on);

 private:
  QPlainTextEdit* memo_ = nullptr;
  QCheckBox* fromFile_ = nullptr;
  QLineEdit* fileName_ = nullptr;
};

// Add/Modify Diagram Text Item: a new item (itemIndex -1), one item, or several selected items of the
// window's level (multi mode: font, size, colours, style, background and frame).
class TDiagTextDlg : public QDialog {
  Q_OBJECT
 public:
  TDiagTextDlg(TDiagram& d, TEditState& s, std::int32_t itemIndex, QWidget* parent = nullptr);
  ~TDiagTextDlg() override;
  bool MultiMode() const { return multi_; }
  std::int32_t EditedIndex() const { return edited_; }
  void OKBtnClick();
  void ApplyClick();
  void CancelBtnClick();
  void DeleteBtnClick();
  void SetType(int kind);  // 0 text, 1 input, 2 output
  // Formatted text (a new item only): the OK makes a rich-text box of the text area in place of the item.
  void SetFormatted();
  bool Formatted() const { return formatted_; }
  // Opens the allowable strings of the edited item (a string input with a list).
  bool EditStrings();
  void reject() override;
  // The text markup buttons: the selection of the text box wrapped as a subscript ("\\d" ... "\\") or a
  // superscript ("\\u" ... "\\"); a palette button shows its palette (1 lower-case Greek, 2 upper-case
  // Greek, 3 useful symbols), whose chosen cell is inserted at the caret.
  void SubscriptClick();
  void SuperscriptClick();
  void ShowPalette(int palette);
  // Inserts text at the caret of the text box (in place of its selection); a text that would grow
  // beyond 255 characters is refused with a beep.
  void InsertIntoText(const std::string& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Commit();
  void LoadControls();
  void FillList();
  void SetStringList();
  void CheckSize(bool focusOnError);
  std::int32_t TabPosition();
  void SetTabPosition();
  TDiagramItem& Item();
  std::int32_t ChosenVariable() const;
  TDiagramObject FormattedBox() const;

  TDiagram& d_;
  TEditState& s_;
  std::vector<TDiagramItem> backup_;
  TDiagramItem atOpening_;
  std::int32_t edited_ = -1;
  std::int32_t firstApplied_ = -1;
  bool multi_ = false, newItem_ = false, applyBlank_ = false, accepted_ = false, formatted_ = false;
  std::int32_t tabAtOpening_ = -1;
  std::uint32_t textColor_ = 0, fillColor_ = 0xFFFFFF;

 public:
  // Controls, named as on the form.
  QRadioButton *TextRB = nullptr, *InputRB = nullptr, *OutputRB = nullptr;
  QCheckBox *ShowVarNameB = nullptr, *ShowUnitsB = nullptr, *DrawSubsB = nullptr, *HideArrayVarsCB = nullptr;
  QPushButton* EditButton = nullptr;
  QSpinBox* TabEdit = nullptr;
  QLineEdit* TextEdit = nullptr;
  QWidget* TextFormatBox = nullptr;
  QPushButton *SubscriptB = nullptr, *SuperscriptB = nullptr, *Symbol1B = nullptr, *Symbol2B = nullptr, *Symbol3B = nullptr;
  TSymbolPalette* Panel1 = nullptr;
  QTextEdit* aRichEdit = nullptr;
  QListWidget* ListBox1 = nullptr;
  QComboBox* SFontBox = nullptr;
  QLineEdit* SizeV = nullptr;
  QPushButton *TextColorBox = nullptr, *FillColorBox = nullptr;
  QCheckBox *OpaqueBox = nullptr, *FrameBox = nullptr, *BoldBox = nullptr, *ItalicBox = nullptr, *UnderlineBox = nullptr;
  QRadioButton *HorizontalB = nullptr, *VerticalB = nullptr;
  QSpinBox *LeftEdit = nullptr, *TopEdit = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *DeleteBtn = nullptr, *ApplyBtn = nullptr;
};

// Creates a new hidden item of the kind on the level, placed after the existing items (a copy of the
// last item, or of the last of its kind on the level), and returns its index in the item list.
std::int32_t NewDiagramText(TDiagram& d, std::int32_t level, const std::string& text, std::uint8_t kind);
// A text item's "_DOT", "|STAR", "|PLUS", "_BAR" and "_HAT" (first of each, any case) as markup.
std::string ConvertTextSuffixes(std::string text, bool& remeasure);

}  // namespace qor::diagram
