#include "plots/plot_text_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/globals.h"
#include "plots/plot_editing.h"

namespace qor::plots {

TPlotTextDlg::TPlotTextDlg(TPlotRecord& plot, int index, QWidget* parent, bool newText)
    : QDialog(parent),
      plot_(plot),
      index_(index),
      newText_(newText),
      firstIndex_(index),
      saved_(plot.TextItems.at(static_cast<std::size_t>(index))) {
  setObjectName(QStringLiteral("PlotTextDlg"));
  setWindowTitle(QStringLiteral("Format Text Item"));
  auto* form = new QFormLayout(this);
  text_ = new QLineEdit(QString::fromLatin1(saved_.Text.c_str()), this);
  text_->setObjectName(QStringLiteral("TextEdit"));
  text_->setMaxLength(255);
  size_ = new QLineEdit(QString::number(saved_.Size), this);
  size_->setObjectName(QStringLiteral("SizeV"));
  color_ = new QSpinBox(this);
  color_->setObjectName(QStringLiteral("ColorBox"));
  color_->setRange(0, 16);
  color_->setValue(saved_.Color);
  font_ = new QSpinBox(this);
  font_->setObjectName(QStringLiteral("SFontBox"));
  font_->setRange(0, 8);
  font_->setValue(saved_.Font);
  orientation_ = new QComboBox(this);
  orientation_->setObjectName(QStringLiteral("OrientationBox"));
  orientation_->addItems({QStringLiteral("Horizontal"), QStringLiteral("Vertical"), QStringLiteral("Angle")});
  orientation_->setCurrentIndex(std::min<int>(saved_.Orientation, 2));
  angle_ = new QSpinBox(this);
  angle_->setObjectName(QStringLiteral("OrientationEdit"));
  angle_->setRange(-360, 360);
  angle_->setValue(saved_.Angle);
  opaque_ = new QCheckBox(QStringLiteral("Opaque"), this);
  opaque_->setObjectName(QStringLiteral("OpaqueCB"));
  opaque_->setChecked(saved_.Opaque != 0);
  framed_ = new QCheckBox(QStringLiteral("Framed"), this);
  framed_->setObjectName(QStringLiteral("FramedCB"));
  framed_->setChecked(saved_.Framed != 0);
  form->addRow(QStringLiteral("Text"), text_);
  form->addRow(QStringLiteral("Size"), size_);
  form->addRow(QStringLiteral("Colour"), color_);
  form->addRow(QStringLiteral("Font"), font_);
  form->addRow(QStringLiteral("Orientation"), orientation_);
  form->addRow(QStringLiteral("Angle"), angle_);
  form->addRow(opaque_);
  form->addRow(framed_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  if (newText_) {
    QPushButton* apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ActionRole);
    apply->setObjectName(QStringLiteral("ApplyBtn"));
    connect(apply, &QPushButton::clicked, this, &TPlotTextDlg::ApplyBtnClick);
  } else {
    QPushButton* remove = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::ActionRole);
    remove->setObjectName(QStringLiteral("DeleteBtn"));
    connect(remove, &QPushButton::clicked, this, &TPlotTextDlg::DeleteBtnClick);
  }
  connect(buttons, &QDialogButtonBox::accepted, this, &TPlotTextDlg::OKBtnClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &TPlotTextDlg::reject);
  connect(text_, &QLineEdit::textChanged, this, [this] { pending_ = false; });
  form->addRow(buttons);
}

void TPlotTextDlg::OKBtnClick() {
  if (pending_) {
    // the further item Apply started was never typed into
    plot_.TextItems.pop_back();
    ProblemUnchanged = false;
    accept();
    return;
  }
  if (Commit()) accept();
}

void TPlotTextDlg::ApplyBtnClick() {
  if (!newText_) return;
  if (pending_) {
    // nothing typed since the last Apply: the fields go to the item committed then
    pending_ = false;
    if (plot_.TextItems.size() < 2) return;
    index_ = static_cast<int>(plot_.TextItems.size()) - 2;
    const bool ok = Commit();
    index_ = static_cast<int>(plot_.TextItems.size()) - 1;
    if (ok) pending_ = true;
    return;
  }
  if (!Commit()) return;
  const TPlotTextItem committed = plot_.TextItems.at(static_cast<std::size_t>(index_));
  TPlotTextItem next = committed;
  next.Text = "New Text";
  next.Visibility = -1;
  next.Selected = 0;
  next.LegendCurve = 0;
  next.Variable = 0;
  next.Bounds = TPackedRect{committed.Bounds.Left, static_cast<std::int16_t>(committed.Bounds.Top + 20), 999, 999};
  plot_.TextItems.push_back(next);
  index_ = static_cast<int>(plot_.TextItems.size()) - 1;
  saved_ = next;
  pending_ = true;
  text_->setFocus();
}

void TPlotTextDlg::reject() {
  if (newText_) {
    // every item made in this run goes again
    if (firstIndex_ >= 0 && firstIndex_ < static_cast<int>(plot_.TextItems.size()))
      plot_.TextItems.erase(plot_.TextItems.begin() + firstIndex_, plot_.TextItems.end());
    ProblemUnchanged = false;
  }
  QDialog::reject();
}

bool TPlotTextDlg::Commit() {
  bool ok = false;
  const int size = size_->text().trimmed().toInt(&ok);
  if (!ok) {
    // a size that is not an integer keeps the dialog open
    size_->setFocus();
    size_->selectAll();
    QApplication::beep();
    return false;
  }
  TPlotTextItem& item = plot_.TextItems.at(static_cast<std::size_t>(index_));
  const bool several = SelectedTextCount(plot_) > 1;
  if (!several) {
    item.Text = text_->text().toLatin1().toStdString();
    item.Variable = 0;
  }
  item.Color = static_cast<std::int16_t>(color_->value());
  item.Size = static_cast<std::int16_t>(size);
  item.Font = static_cast<std::int16_t>(font_->value());
  item.Orientation = static_cast<std::uint8_t>(orientation_->currentIndex());
  item.Angle = item.Orientation == 2 ? static_cast<std::int16_t>(angle_->value()) : 0;
  if (item.Orientation != 0)
    for (std::size_t at = item.Text.find("\\m"); at != std::string::npos; at = item.Text.find("\\m")) item.Text.erase(at, 2);
  item.Visibility = 0;
  item.Opaque = opaque_->isChecked() ? 1 : 0;
  item.Framed = framed_->isChecked() ? 1 : 0;
  if (several) {
    for (std::size_t k = 0; k < plot_.TextItems.size(); ++k) {
      TPlotTextItem& other = plot_.TextItems[k];
      if (static_cast<int>(k) == index_ || !other.Selected) continue;
      if (item.Color != saved_.Color) other.Color = item.Color;
      if (item.Size != saved_.Size) other.Size = item.Size;
      if (item.Font != saved_.Font) other.Font = item.Font;
      if (item.Orientation != saved_.Orientation) other.Orientation = item.Orientation;
      if (item.Framed != saved_.Framed) other.Framed = item.Framed;
      if (item.Opaque != saved_.Opaque) other.Opaque = item.Opaque;
      if (item.Angle != saved_.Angle) other.Angle = item.Angle;
      other.Bounds.Bottom = 999;
    }
  }
  item.Bounds.Right = 999;
  item.Bounds.Bottom = 999;
  ProblemUnchanged = false;
  return true;
}

void TPlotTextDlg::DeleteBtnClick() {
  plot_.TextItems.erase(plot_.TextItems.begin() + index_);
  ProblemUnchanged = false;
  done(Deleted);
}

}  // namespace qor::plots
