#include "platform/widgets/qt_services.h"

#include "platform/services.h"

namespace qor::platform {

void InstallQtServices() { (void)CurrentServices(); }

}  // namespace qor::platform
