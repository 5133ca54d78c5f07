// The Save As dialog: a file dialog with the check boxes "Save in older format for backward
// compatibility" and, for a problem with many unused variables, "Purge N unused variables".
#pragma once

#include <QFileDialog>
#include <QString>

#include <cstdint>

class QCheckBox;

namespace qor::shell {

class TMySaveDialog : public QFileDialog {
 public:
  // templateName "PURGEVARS" shows both boxes, "SAVEASOLD" only the older-format box, an empty name
  // neither; count is the number of unused variables named by the purge box.
  TMySaveDialog(QWidget* owner, const QString& templateName, std::int32_t count);

  bool PurgeChecked = false;
  bool OlderFormatChecked = false;
  std::int32_t UnusedCount = 0;

  QCheckBox* PurgeBox = nullptr;        // box 101 (null without it)
  QCheckBox* OlderFormatBox = nullptr;  // box 102 (null without it)

  // The extension of the file the dialog saves again (without its dot, as it is written); empty for none.
  QString OwnExtension;

  // A name typed without an extension takes that of the file type chosen (g1 with "Export file (*.XPT)"
  // chosen is g1.XPT), written as OwnExtension is when they differ only in letter case; a name with one
  // keeps it.
  void accept() override;
};

// The extension of a name filter, "Export file (*.XPT)" -> "XPT" (empty when it names none).
QString FilterExtension(const QString& filter);

// The filter index (1-based) Save As proposes for the current file's extension (upper case): .QOR 1,
// .LIB 2, .XPT 3, .TXT 4; 0 for any other.
int SaveFilterIndex(const QString& upperExtension);

}  // namespace qor::shell
