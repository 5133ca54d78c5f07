// The platform services on Qt Widgets: message boxes, beep, tick clock, event pump and key polling,
// cursor, clipboard, opening documents, running programs and the locale's separators.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace qor::platform {

// Installs the Qt forms of the services; call after the QApplication exists.
void InstallQtServices();

// Called with the box's help context when the Help button of a message box is pressed; the box stays
// up. Without a handler a box has no Help button (there is no help to open).
void SetMessageHelpHandler(std::function<void(std::int32_t helpContext)> handler);

// Shows the form, gives it the focus and repaints it.
void ShowAndFocusForm(QWidget* form);

}  // namespace qor::platform
