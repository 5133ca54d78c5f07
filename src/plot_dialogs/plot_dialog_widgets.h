// Pieces the plot edit dialogs share: the colour list (16 swatches, the item index is the colour
// index), the font list, and the marking of a refused field.
#pragma once

#include <QString>

#include <string>

class QComboBox;
class QIcon;
class QLineEdit;
class QWidget;

namespace qor::plot_dialogs {

// A list of the 16 plot colours drawn as swatches; the item index is the colour index.
QComboBox* NewColorList(QWidget* parent, const QString& name);
// The label fonts in index order ("Default", "Arial", ...).
QComboBox* NewFontList(QWidget* parent, const QString& name);
// Samples for the plot-line lists: a line kind (0 none, 1 to 6 the line kinds) and a symbol (0 none,
// 1 to 15 the point symbols in the colour, 16 to 21 the bars with their brushes).
QIcon LineKindIcon(int code);
QIcon SymbolIcon(int symbol, int colorIndex);

// A refused field: it gets the focus with its whole text selected and a red frame, and the program
// beeps. Unmark takes the frame off again.
void MarkRefused(QLineEdit* edit);
void Unmark(QLineEdit* edit);
// Whether the field carries the refusal mark.
bool IsMarkedRefused(const QWidget* edit);
std::string TextOf(const QLineEdit* edit);

}  // namespace qor::plot_dialogs
