#include "shell/qt_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QWidget>

#include "core/file_dialogs.h"
#include "platform/text_codec.h"

namespace qor::shell {

QStringList QtNameFilters(const std::string& filter) {
  QStringList parts = platform::FromWindows1252(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = parts[i + 1].replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString text =
        parts[i].contains(QLatin1Char('(')) ? parts[i].section(QLatin1Char('('), 0, 0).trimmed() : parts[i].trimmed();
    filters << text + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters;
}

std::string TQtFileDialogs::Choose(const TFileDialogRequest& request) {
  QWidget* parent = QApplication::activeModalWidget();
  if (parent == nullptr) parent = QApplication::activeWindow();
  QFileDialog dialog(parent, platform::FromWindows1252(request.Title));
  dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filters = QtNameFilters(request.Filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
      dialog.selectNameFilter(filters[request.FilterIndex - 1]);
  }
  if (!request.DefaultExtension.empty()) dialog.setDefaultSuffix(platform::FromWindows1252(request.DefaultExtension));
  dialog.setDirectory(platform::FromWindows1252(DialogStartFolder()));
  if (!request.InitialName.empty()) dialog.selectFile(platform::FromWindows1252(request.InitialName));
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (!chosen.isEmpty()) RememberDialogChoice(platform::ToWindows1252(chosen.front()));
  return chosen.isEmpty() ? std::string() : platform::ToWindows1252(chosen.front());
}

}  // namespace qor::shell
