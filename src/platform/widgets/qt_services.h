// The platform services on Qt Widgets: message boxes, clipboard, cursor, key polling, document opening.
#pragma once

namespace qor::platform {

// Installs the Qt forms of the services; call after the QApplication exists.
void InstallQtServices();

}  // namespace qor::platform
