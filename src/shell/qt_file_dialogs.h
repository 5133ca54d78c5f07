// The Qt form of the engine's file dialogs: the open and save dialogs the engine asks for while it
// compiles or saves ($OPENLOOKUP, $SAVELOOKUP, a missing $INCLUDE file). The main window hands one to
// the engine with its other window services.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QFileDialog;
class QWidget;

#include "core/file_dialogs.h"

namespace qor::shell {

class TQtFileDialogs final : public TFileDialogService {
 public:
  // The chosen file as a full path in the program's 8-bit text, or empty for Cancel.
  std::string Choose(const TFileDialogRequest& request) override;
};

// The dialog Choose shows for the request, set up but not shown. A save dialog adds the extension of
// the file type chosen to a name typed without one ("CSV files (*.CSV)" and compmap3 give compmap3.CSV).
std::unique_ptr<QFileDialog> MakeFileDialog(const TFileDialogRequest& request, QWidget* parent);

// The filter "text|patterns|text|patterns" as Qt's name filters ("text (patterns)"); a text that shows
// its patterns in brackets already has them replaced by the patterns of the entry.
QStringList QtNameFilters(const std::string& filter);

}  // namespace qor::shell
