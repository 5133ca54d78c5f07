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

// Lets the pending events run from inside a calculation (its progress window's redraws): the keys they
// bring are the calculation's (see EventFromCalculationPump); the floating-point flags stay as they were.
void PumpCalculationEvents();
// Whether the event being handled was taken by a calculation that lets events run while it works (its
// polling of Esc, its progress window's redraws), rather than by a box or dialog waiting for an answer.
bool EventFromCalculationPump();

// Shows the form, gives it the focus and repaints it.
void ShowAndFocusForm(QWidget* form);

}  // namespace qor::platform
