/*
 * Holds the one table of platform services and the state of silent runs, and routes message boxes
 * between them. A silent run is tested first, so its boxes never reach the table.
 */
#include "platform/services.h"

#include <cstdio>

#include <QDate>
#include <QLocale>
#include <QTime>

#include "platform/headless.h"
#include "platform/text_codec.h"

namespace qor::platform {

namespace {
Services g_services;
bool g_installed = false;
bool g_silent = false;
SilentMessageSink g_sink;
}  // namespace

// The outer sink is moved out before the new one takes its place, and the destructor puts it back,
// so runs must end in reverse order. An inner run with an empty sink writes to standard error, not
// to the outer sink.
TSilentRun::TSilentRun(SilentMessageSink sink) : previous_(std::move(g_sink)), wasSilent_(g_silent) {
  g_sink = std::move(sink);
  g_silent = true;
}

TSilentRun::~TSilentRun() {
  g_sink = std::move(previous_);
  g_silent = wasSilent_;
}

bool InSilentRun() { return g_silent; }

int SilentAnswer(unsigned buttons) {
  // The order of the tests decides: Yes, No and Cancel together (14) give ResultNo.
  if (buttons & ButtonNo) return ResultNo;
  if (buttons & ButtonOK) return ResultOK;
  if (buttons & ButtonCancel) return ResultCancel;
  if (buttons & ButtonYes) return ResultYes;
  return ResultOK;
}

int ShowMessageBoxRequest(const MessageBoxRequest& request) {
  if (g_silent) {
    const int answer = SilentAnswer(request.buttons);
    if (request.checked != nullptr) *request.checked = false;
    if (g_sink) {
      g_sink(request, answer);
    } else {
      std::fprintf(stderr, "%s\n", request.text.c_str());
      std::fflush(stderr);
    }
    return answer;
  }
  Services& services = CurrentServices();
  return services.showMessageBox ? services.showMessageBox(request) : SilentAnswer(request.buttons);
}

std::string SystemShortDateText() {
  return ToWindows1252(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
}

std::string SystemShortTimeText() {
  return ToWindows1252(QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat));
}

bool SystemLocaleIsFrench() { return QLocale::system().language() == QLocale::French; }

Services& CurrentServices() {
  if (!g_installed) {
    // Set before the install, so that a call made during it returns the table rather than
    // installing again.
    g_installed = true;
    InstallHeadless();
  }
  return g_services;
}

}  // namespace qor::platform
