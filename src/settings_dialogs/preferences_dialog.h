// Preferences: the Options, General, Equations, Printer, Plots, Complex and Directories pages. The dialog
// edits a copy of the preferences block; OK checks the typed sizes, takes the pages into the current
// preferences and applies them at once, Store also makes them the start-up defaults, Cancel leaves the
// preferences untouched.
#pragma once

#include <functional>

#include <QDialog>
#include <QString>

#include "core/settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace qor::settings_dialogs {

class TPreferencesDlg : public QDialog {
  Q_OBJECT
 public:
  // applied runs after OK or Store changed the preferences (the main window restarts its autosave timer
  // and rebuilds its recent-file list).
  TPreferencesDlg(QWidget* parent, std::function<void()> applied);

  QTabWidget* Pages = nullptr;
  // Options
  QCheckBox* AutosaveCB = nullptr;
  QSpinBox* MinuteEd = nullptr;
  QCheckBox *AllowEqualB = nullptr, *LocalVarsB = nullptr, *HideSolutionB = nullptr, *TableSumRowB = nullptr,
            *UseArrayWindowB = nullptr, *WarningsB = nullptr, *FileListBox = nullptr, *SpeedbarCB = nullptr,
            *ResUnitsCB = nullptr;
  // General
  QComboBox *SFontBox = nullptr, *SizeSBox = nullptr;
  QCheckBox* SubscriptsB = nullptr;
  QComboBox *EnteredTableColorBox = nullptr, *CalculatedTableColorBox = nullptr, *EnteredTableStyleBox = nullptr,
            *CalculatedTableStyleBox = nullptr;
  // Equations
  QComboBox *CommentColorBox1 = nullptr, *CommentColorBox2 = nullptr, *CommentStyleBox1 = nullptr,
            *CommentStyleBox2 = nullptr, *FuncNamesBox = nullptr, *KeywordBox = nullptr;
  QCheckBox *WordwrapB = nullptr, *ShowLineBreakB = nullptr, *UniformcaseB = nullptr;
  QLineEdit* TabWidthEdit = nullptr;
  QToolButton *TabWidthSpinUp = nullptr, *TabWidthSpinDown = nullptr;
  // Printer
  QComboBox *PFontBox = nullptr, *SizePBox = nullptr, *PSpacingBox = nullptr, *PCommentsBox1 = nullptr,
            *PCommentsBox2 = nullptr, *PEnteredHiliteTableBox = nullptr, *PCalcHiliteTableBox = nullptr;
  QCheckBox* PrintIndentEqnsCB = nullptr;
  // Plots
  QLineEdit *PWidth = nullptr, *PHeight = nullptr;
  QToolButton *SpinWidthUp = nullptr, *SpinWidthDown = nullptr, *SpinHeightUp = nullptr, *SpinHeightDown = nullptr;
  QComboBox* PlotFontBox = nullptr;
  QSpinBox* SpinSize = nullptr;
  QCheckBox *BoldBox = nullptr, *ItalicBox = nullptr;
  QSpinBox *SpinMajor = nullptr, *SpinMinor = nullptr;
  QCheckBox* GridCheckBox = nullptr;
  QComboBox* GridColorBox = nullptr;
  QRadioButton *BorderThin = nullptr, *BorderThick = nullptr;
  QComboBox* ResolutionBox = nullptr;
  QCheckBox* ColorCB = nullptr;
  QRadioButton *PictureRB = nullptr, *BitmapRB = nullptr, *BothRB = nullptr;
  // Complex
  QCheckBox* DoComplexBox = nullptr;
  QRadioButton *IButton = nullptr, *JButton = nullptr;
  // Directories
  QLineEdit *FolderEdit1 = nullptr, *FolderEdit2 = nullptr, *FolderEdit3 = nullptr;
  // The folders of the outside fluid-property library (several joined by ";").
  QLineEdit* FluidLibraryEdit = nullptr;

  QPushButton *OKBtn, *StoreBtn, *CancelBtn;

  // The screen resolution the sizes are shown at (the screen's, 96 without a screen).
  int PixelsPerInch = 96;

  void accept() override;
  void StoreClick();

 private:
  void BuildPages();
  void Load();
  // Takes the pages into the preferences; false (nothing changed) when a size entry is refused.
  bool Take();
  // The preferences block as the pages show it, with the plot sizes and tab width given.
  TPreferences Shown(int width, int height, int tabWidth) const;
  // A refused entry: selected, focused, beep; the dialog stays open.
  void Refuse(QLineEdit* edit);
  bool SizeSI() const;
  // A spin button of the plot width or height: one pixel up or down from the size shown.
  void StepPlotSize(QLineEdit* edit, int direction);
  void StepTabWidth(int direction);

  TPreferences loaded_;
  // The block the pages showed when the dialog opened: an OK that gives the same changed nothing.
  TPreferences shownAtStart_;
  QString shownWidth_, shownHeight_, shownTab_;
  // The sizes the spin buttons set, in pixels, and the texts they showed them with: a text left as a
  // spin button wrote it keeps the exact pixel count.
  int spunWidth_ = 0, spunHeight_ = 0;
  QString spunWidthText_, spunHeightText_;
  std::function<void()> applied_;
};

}  // namespace qor::settings_dialogs
