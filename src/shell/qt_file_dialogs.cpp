/*
 * Shows the engine's file requests as modal Qt dialogs and returns the chosen path. Choose finds a
 * parent window, has MakeFileDialog set up the dialog, then runs it; MakeFileDialog gets its list
 * of file types from QtNameFilters. Text is Windows-1252 on the engine's side and QString on Qt's,
 * so each string is converted where it crosses. The starting folder comes from DialogStartFolder,
 * and an accepted name is passed to RememberDialogChoice.
 */
#include "shell/qt_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QWidget>

#include "core/file_dialogs.h"
#include "platform/text_codec.h"
#include "shell/save_dialog.h"

namespace qor::shell {

QStringList QtNameFilters(const std::string& filter) {
  QStringList parts = platform::FromWindows1252(filter).split(QLatin1Char('|'));
  QStringList filters;
  // Parts are taken in pairs, so a last text without patterns is dropped and an empty filter gives
  // an empty list.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = parts[i + 1].replace(QLatin1Char(';'), QLatin1Char(' '));
    // "Data (*.csv)|*.csv;*.txt" becomes "Data (*.csv *.txt)": the text is cut at its first
    // bracket.
    const QString text =
        parts[i].contains(QLatin1Char('(')) ? parts[i].section(QLatin1Char('('), 0, 0).trimmed() : parts[i].trimmed();
    filters << text + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters;
}

std::unique_ptr<QFileDialog> MakeFileDialog(const TFileDialogRequest& request, QWidget* parent) {
  // A save dialog takes the extension of the type chosen when it accepts a name (the Save As dialog's
  // rule); an open dialog finds files of any case.
  std::unique_ptr<QFileDialog> made;
  if (request.Save) made = std::make_unique<TMySaveDialog>(parent, QString(), 0);
  else made = std::make_unique<QFileDialog>(parent);
  QFileDialog& dialog = *made;
  dialog.setWindowTitle(platform::FromWindows1252(request.Title));
  dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filters = QtNameFilters(request.Filter);
  if (filters.isEmpty() && request.Save) dialog.setNameFilters({QStringLiteral("All files (*)")});
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1; 0 or a number past the list leaves the dialog's own selection.
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
      dialog.selectNameFilter(filters[request.FilterIndex - 1]);
  }
  if (!request.DefaultExtension.empty()) dialog.setDefaultSuffix(platform::FromWindows1252(request.DefaultExtension));
  dialog.setDirectory(platform::FromWindows1252(DialogStartFolder()));
  // Selected after the folder is set, so that a bare name is taken in that folder.
  if (!request.InitialName.empty()) dialog.selectFile(platform::FromWindows1252(request.InitialName));
  return made;
}

std::string TQtFileDialogs::Choose(const TFileDialogRequest& request) {
  // A modal window comes first, so that the dialog opens above it; with no active window either,
  // the parent stays null.
  QWidget* parent = QApplication::activeModalWidget();
  if (parent == nullptr) parent = QApplication::activeWindow();
  const std::unique_ptr<QFileDialog> made = MakeFileDialog(request, parent);
  QFileDialog& dialog = *made;
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (!chosen.isEmpty()) RememberDialogChoice(platform::ToWindows1252(chosen.front()));
  return chosen.isEmpty() ? std::string() : platform::ToWindows1252(chosen.front());
}

}  // namespace qor::shell
