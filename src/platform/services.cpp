#include "platform/services.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include "platform/headless.h"
#include "platform/text_codec.h"

namespace qor::platform {

namespace {
Services g_services;
bool g_installed = false;
}  // namespace

std::string SystemShortDateText() {
  return ToWindows1252(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
}

std::string SystemShortTimeText() {
  return ToWindows1252(QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat));
}

bool SystemLocaleIsFrench() { return QLocale::system().language() == QLocale::French; }

Services& CurrentServices() {
  if (!g_installed) {
    g_installed = true;
    InstallHeadless();
  }
  return g_services;
}

}  // namespace qor::platform
