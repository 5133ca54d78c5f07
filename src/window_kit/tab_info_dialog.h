// The Tab Information dialog of the table windows and the Plot window (a right click on a tab): the
// tab's title, position, colour, description and print flag, with Duplicate and Delete, and for a plot
// Save. The caller fills it, shows it modally and acts on its result. Also the tab row that fills each
// tab with its colour.
#pragma once

#include <QDialog>
#include <QTabBar>

#include <cstdint>
#include <functional>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace qor::window_kit {

// A colour value as the problem file keeps it: 0x00BBGGRR, or a system colour (top byte set), which
// stands for the button face of the screen's palette.
QColor TabColorOf(std::int32_t value, const QPalette& palette);
std::int32_t TabColorValue(const QColor& color);

class TTabInfoDlg : public QDialog {
  Q_OBJECT
 public:
  enum TResult { ResultOk = 1, ResultCancel = 2, ResultSave = 3, ResultDuplicate = 4, ResultDelete = 6 };
  // isPlot: the dialog serves a plot (Save shown, the print box speaks of the plot) or a table.
  explicit TTabInfoDlg(QWidget* parent = nullptr, bool isPlot = false);
  ~TTabInfoDlg() override;
  QLineEdit* TitleEdit() const { return title_; }
  QSpinBox* Position() const { return position_; }
  QPlainTextEdit* Description() const { return description_; }
  QCheckBox* PrintDescription() const { return print_; }
  QPushButton* FillColorBox() const { return fill_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* DuplicateButton() const { return duplicate_; }
  QPushButton* SaveButton() const { return save_; }
  bool IsPlot() const { return isPlot_; }
  // The tab colour shown in the colour box and behind the title.
  std::int32_t TabColor() const { return color_; }
  void SetTabColor(std::int32_t value);
  // Save of a plot: the caller's writer runs, then the dialog closes with ResultSave.
  void SetSaveAction(std::function<void()> action) { saveAction_ = std::move(action); }

 private:
  void ChooseColor();
  bool isPlot_;
  std::int32_t color_ = 0;
  QLineEdit* title_;
  QSpinBox* position_;
  QPushButton* fill_;
  QPlainTextEdit* description_;
  QCheckBox* print_;
  QPushButton* delete_;
  QPushButton* duplicate_;
  QPushButton* save_;
  std::function<void()> saveAction_;
};

// A tab row whose tabs are filled with the colour the owner gives for each (ColorOf, by tab index);
// a system colour leaves the tab as the style draws it.
class TColorTabBar : public QTabBar {
  Q_OBJECT
 public:
  explicit TColorTabBar(QWidget* parent = nullptr) : QTabBar(parent) {}
  std::function<std::int32_t(int)> ColorOf;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace qor::window_kit
