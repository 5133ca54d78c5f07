// Pieces the plot edit dialogs share: the colour list (16 swatches, the item index is the colour
// index), the font list, and the marking of a refused field.
#pragma once

#include <QString>

#include <string>

class QComboBox;
class QLineEdit;
class QWidget;

namespace qor::plot_dialogs {

// A list of the 16 plot colours drawn as swatches; the item index is the colour index.
QComboBox* NewColorList(QWidget* parent, const QString& name);
// The label fonts in index order ("Default", "Arial", ...).
QComboBox* NewFontList(QWidget* parent, const QString& name);
// A refused field: it gets the focus with its whole text selected and a red frame, and the program
// beeps. Unmark takes the frame off again.
void MarkRefused(QLineEdit* edit);
void Unmark(QLineEdit* edit);
// Whether the field carries the refusal mark.
bool IsMarkedRefused(const QWidget* edit);
std::string TextOf(const QLineEdit* edit);

}  // namespace qor::plot_dialogs
