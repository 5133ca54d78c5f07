// The Solution window as the shell shows it after a solve: the main program's variables in their sorted
// order with their values and units.
#pragma once

#include "shell/gform.h"

class QPlainTextEdit;

namespace qor::shell {

class TSolutionForm : public TGForm {
  Q_OBJECT
 public:
  explicit TSolutionForm(QMdiArea* area);
  // Fills the listing from the main program; false when there is nothing to show.
  bool Fill();
  QString Listing() const;
  void SetCaption(const QString& caption);

 private:
  QPlainTextEdit* text_;
};

}  // namespace qor::shell
