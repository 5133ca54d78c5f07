/*
 * Builds a non-native Save As dialog, adds up to two check boxes below its own widgets and mirrors
 * their state into plain flags for the caller. On acceptance the chosen name filter is parsed for
 * its extension, which becomes the default suffix. The filter order set in the constructor and the
 * numbers from SaveFilterIndex must agree.
 */
#include "shell/save_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace qor::shell {

TMySaveDialog::TMySaveDialog(QWidget* owner, const QString& templateName, std::int32_t count)
    : QFileDialog(owner), UnusedCount(count) {
  // The check boxes live in the dialog itself, so the platform's own dialog cannot be used.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptSave);
  // The order is fixed by SaveFilterIndex, which counts these entries from 1.
  setNameFilters({QStringLiteral("QOR file (*.QOR)"), QStringLiteral("Library file (*.LIB)"),
                  QStringLiteral("Export file (*.XPT)"), QStringLiteral("Text files (*.TXT)")});
  // With no template both box pointers stay null and both flags stay false.
  if (templateName.isEmpty()) return;
  QWidget* boxes = new QWidget(this);
  auto* column = new QVBoxLayout(boxes);
  column->setContentsMargins(0, 0, 0, 0);
  OlderFormatBox = new QCheckBox(QStringLiteral("Save in older format for backward compatibility"), boxes);
  column->addWidget(OlderFormatBox);
  connect(OlderFormatBox, &QCheckBox::toggled, this, [this](bool on) { OlderFormatChecked = on; });
  if (templateName == QStringLiteral("PURGEVARS")) {
    PurgeBox = new QCheckBox(QStringLiteral("Purge %1 unused variables").arg(UnusedCount), boxes);
    column->addWidget(PurgeBox);
    connect(PurgeBox, &QCheckBox::toggled, this, [this](bool on) { PurgeChecked = on; });
  }
  // A grid layout takes the boxes in a new last row across its full width.
  if (auto* grid = qobject_cast<QGridLayout*>(layout()); grid != nullptr)
    grid->addWidget(boxes, grid->rowCount(), 0, 1, grid->columnCount());
  else if (layout() != nullptr)
    layout()->addWidget(boxes);
}

QString FilterExtension(const QString& filter) {
  const qsizetype star = filter.indexOf(QStringLiteral("(*."));
  if (star < 0) return {};
  const qsizetype end = filter.indexOf(QRegularExpression(QStringLiteral("[;) ]")), star + 3);
  // For "Export file (*.XPT)" star is 12 and end is 18, so three characters from 15 give "XPT";
  // without an end mark the rest is taken.
  const QString extension = filter.mid(star + 3, end < 0 ? -1 : end - star - 3);
  // "(*.*)" yields "*", which is no usable suffix, so it counts as none.
  return extension.contains(QLatin1Char('*')) ? QString() : extension;
}

void TMySaveDialog::accept() {
  // the suffix is added to the typed name when the dialog accepts it (and before it asks about replacing)
  if (const QString extension = FilterExtension(selectedNameFilter()); !extension.isEmpty())
    setDefaultSuffix(extension.compare(OwnExtension, Qt::CaseInsensitive) == 0 ? OwnExtension : extension);
  // Must follow setDefaultSuffix, as the base class completes the typed name with that suffix.
  QFileDialog::accept();
}

// Expects the leading dot, unlike OwnExtension and FilterExtension, and matches case exactly:
// ".xpt" gives 0.
int SaveFilterIndex(const QString& upperExtension) {
  if (upperExtension == QStringLiteral(".QOR")) return 1;
  if (upperExtension == QStringLiteral(".LIB")) return 2;
  if (upperExtension == QStringLiteral(".XPT")) return 3;
  if (upperExtension == QStringLiteral(".TXT")) return 4;
  return 0;
}

}  // namespace qor::shell
