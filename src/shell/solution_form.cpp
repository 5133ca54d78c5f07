/*
 * Gathers the whole listing as Windows-1252 bytes and converts it once, into a read-only text pane
 * that also holds the only copy kept. Each fill replaces the previous text, and Listing reads it
 * back from the pane.
 */
#include "shell/solution_form.h"

#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "platform/text_codec.h"

namespace qor::shell {

TSolutionForm::TSolutionForm(QMdiArea* area) : TGForm(area, TagSolution, QStringLiteral("Solution")) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  layout->addWidget(text_);
}

bool TSolutionForm::Fill() {
  std::string listing;
  const TModuleRecord* unit = MainModule;
  if (unit != nullptr) {
    // The sorted list counts from 1: with SortedCount 3, slots 1 to 3 are read and slot 0 is not.
    for (std::int32_t i = 1; i <= unit->SortedCount; ++i) {
      const TVariableInfo* v = unit->Variable(unit->SortedVariables[static_cast<std::size_t>(i)]);
      if (v == nullptr || v->Value == NoValue) continue;
      // A string variable's Value is a numeric key, rounded to an integer to look up its text.
      std::string value = v->IsString != 0 ? "'" + GetStringValue(std::lround(static_cast<double>(v->Value))) + "'"
                                           : FormatNumber(TNumberFormat{StyleAutomatic, 4}, v->Value);
      listing += v->Name + "=" + value;
      if (!v->Units.empty()) listing += " [" + v->Units + "]";
      listing += "\n";
    }
  }
  text_->setPlainText(platform::FromWindows1252(listing));
  // With no main program or no variable holding a value, the pane has already been cleared.
  return !listing.empty();
}

QString TSolutionForm::Listing() const { return text_->toPlainText(); }

void TSolutionForm::SetCaption(const QString& caption) { Frame()->setWindowTitle(caption); }

}  // namespace qor::shell
