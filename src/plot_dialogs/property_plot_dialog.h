// The Property Plot dialog ("Property Plot Information"): a substance from an alphabetical list, a diagram
// (T-s, T-v, P-v, P-h, h-s, T-h, or the psychrometric chart for moist air), up to six lines of each of two
// families of constant-property lines with the substance's default values, and lines of constant quality
// (relative humidity). OK builds the plot in the Plot window and remembers the choices for the next time.
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "driver/models/property_plot_services.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qor::plot_dialogs {

class TPropPlotDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TPropPlotDlg(QWidget* parent = nullptr);

  // Fills the list and restores the remembered state (run when the dialog is shown).
  void FormActivate();
  // Applies the chosen substance and diagram and shows the defaults.
  void ListBox1Click();
  // Builds the plot. False when a field was refused (the dialog stays open) or nothing could be drawn.
  bool OKBtnClick();

  // The widgets, for tests and the program's own steps.
  QListWidget* List() const { return list_; }
  QRadioButton* TypeButton(int plotKind) const;
  QCheckBox* LineBox(int tag) const;   // tags 1..6 first family, 11..16 second family
  QLineEdit* LineEdit(int tag) const;
  QLabel* LineUnits(int tag) const;
  QGroupBox* FirstGroup() const { return group1_; }
  QGroupBox* SecondGroup() const { return group2_; }
  QCheckBox* QualityBox() const { return quality_; }
  QLineEdit* PressureEdit() const { return pressure_; }
  QLineEdit* TLowEdit() const { return tLow_; }
  QLineEdit* THighEdit() const { return tHigh_; }
  QCheckBox* MollierBox() const { return mollier_; }
  QGroupBox* ReferenceBox() const { return referenceBox_; }
  QGroupBox* TypeGroup() const { return typeGroup_; }
  int PlotKind() const { return plotKind_; }
  // The edit refused last (nullptr when none).
  QLineEdit* Refused() const { return refused_; }
  // The group caption toggle: acts when the press was on the caption line (y <= 10).
  void CaptionClick(int family, int y);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SetPlotKind(int kind);
  void Reject(QLineEdit* edit);
  void FluidInfoClick();
  void ReferenceChanged(int index);
  int CurrentRow() const;
  // The fields as texts, as OK reads them.
  TPropertyPlotForm Form() const;

  QListWidget* list_ = nullptr;
  QPushButton* fluidInfo_ = nullptr;
  QGroupBox* typeGroup_ = nullptr;
  std::array<QRadioButton*, 7> types_{};
  QGroupBox* group1_ = nullptr;
  QGroupBox* group2_ = nullptr;
  // Indexed by tag (1..6, 11..16).
  std::array<QCheckBox*, 17> boxes_{};
  std::array<QLineEdit*, 17> edits_{};
  std::array<QLabel*, 17> units_{};
  QCheckBox* quality_ = nullptr;
  QGroupBox* pressureGroup_ = nullptr;
  QLineEdit* pressure_ = nullptr;
  QLabel* pressureUnits_ = nullptr;
  QGroupBox* temperatureGroup_ = nullptr;
  QLineEdit* tLow_ = nullptr;
  QLineEdit* tHigh_ = nullptr;
  QLabel* tUnits1_ = nullptr;
  QLabel* tUnits2_ = nullptr;
  QCheckBox* mollier_ = nullptr;
  QGroupBox* referenceBox_ = nullptr;
  QComboBox* referenceList_ = nullptr;
  QLineEdit* refused_ = nullptr;
  int plotKind_ = PlotTs;
  int selection_ = 0;
  int substanceClass_ = 0;
  bool activated_ = false;
  bool filling_ = false;
};

// Runs the dialog from the Plots menu; the plot lands in the Plot window.
void RunPropertyPlotDialog(QWidget* parent);

}  // namespace qor::plot_dialogs
