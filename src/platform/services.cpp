#include "platform/services.h"

#include "platform/headless.h"

namespace qor::platform {

namespace {
Services g_services;
bool g_installed = false;
}  // namespace

Services& CurrentServices() {
  if (!g_installed) {
    g_installed = true;
    InstallHeadless();
  }
  return g_services;
}

}  // namespace qor::platform
