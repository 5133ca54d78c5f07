#include "plot_dialogs/plot_dialog_widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>

#include "core/messages.h"
#include "platform/text_codec.h"
#include "results/display_painting.h"

namespace qor::plot_dialogs {

QComboBox* NewColorList(QWidget* parent, const QString& name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (int i = 0; i < 16; ++i) {
    QPixmap swatch(28, 12);
    swatch.fill(ColorOfIndex(i));
    box->addItem(QIcon(swatch), QString::number(i));
  }
  return box;
}

QComboBox* NewFontList(QWidget* parent, const QString& name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItems({QStringLiteral("Default"), QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                 QStringLiteral("Courier New"), QStringLiteral("Symbol"), QStringLiteral("Century SchoolBk"),
                 QStringLiteral("Bookman Old Style"), QStringLiteral("MS Sans Serif")});
  return box;
}

void MarkRefused(QLineEdit* edit) {
  if (edit == nullptr) return;
  edit->setProperty("refused", true);
  edit->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid red; }"));
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
  RateLimitedBeep();
}

void Unmark(QLineEdit* edit) {
  if (edit == nullptr || !edit->property("refused").toBool()) return;
  edit->setProperty("refused", false);
  edit->setStyleSheet(QString());
}

bool IsMarkedRefused(const QWidget* edit) { return edit != nullptr && edit->property("refused").toBool(); }

std::string TextOf(const QLineEdit* edit) { return platform::ToWindows1252(edit->text()); }

}  // namespace qor::plot_dialogs
