// A function library for the tests of external routines: EXTSQ(x) = x^2 (the sum of the squares of all
// arguments). The text argument steers failures: "fail" answers with a message, "throw" throws, "overrun"
// fills far more than the text buffer without a terminating zero, "folder" answers with the current
// folder as its message, "crash" writes through a null pointer and "hang" never returns. Built as EXTSQ.dlf, and with QOR_NAME_LISTS as a multi-routine library that
// announces EXTSQ and EXTCUBE; with QOR_CRASH_AT_LOAD (CRASHLOAD.dlf) it crashes while it is loaded, with
// QOR_HANG_AT_LOAD (HANGLOAD.dlf) it never finishes loading; with QOR_MISSING_NAME (MISSLIST.dll) its list
// announces EXTSQ and MISSINGF, which it does not export; with QOR_HANG_DESCRIBE (SLOWDESC.dlf) the function
// SLOWDESC squares as EXTSQ does but never returns when it is asked for its example.
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "qor_external.h"

namespace {
long g_calls = 0;

double Squares(char* text, QorValueNode* inputs) {
  ++g_calls;
  if (std::strcmp(text, "fail") == 0) {
    std::strcpy(text, "EXTSQ refuses this input.");
    return 0;
  }
  if (std::strcmp(text, "throw") == 0) throw std::runtime_error("thrown inside the library");
  if (std::strcmp(text, "crash") == 0) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  if (std::strcmp(text, "hang") == 0) {
    volatile bool forever = true;
    while (forever) {
    }
  }
  if (std::strcmp(text, "overrun") == 0) {
    std::memset(text, 'x', 3 * QOR_TEXT_SIZE);
    return 0;
  }
  if (std::strcmp(text, "folder") == 0) {
    if (getcwd(text, QOR_TEXT_SIZE) == nullptr) text[0] = '\0';
    return 0;
  }
  double sum = 0;
  for (QorValueNode* node = inputs; node != nullptr; node = node->next) sum += node->value * node->value;
  return sum;
}
}  // namespace

extern "C" {
#ifdef QOR_CRASH_AT_LOAD
__attribute__((constructor, used)) void QorTestCrashWhileLoading() { raise(SIGSEGV); }
#endif
#ifdef QOR_HANG_AT_LOAD
__attribute__((constructor, used)) void QorTestHangWhileLoading() {
  volatile bool forever = true;
  while (forever) {
  }
}
#endif

long QorTestCalls() { return g_calls; }

double EXTSQ(char* text, int32_t mode, QorValueNode* inputs) {
  if (mode == QOR_MODE_DESCRIBE) {
    std::strcpy(text, "y = EXTSQ(x)");
    return 0;
  }
  return Squares(text, inputs);
}

#ifdef QOR_HANG_DESCRIBE
double SLOWDESC(char* text, int32_t mode, QorValueNode* inputs) {
  if (mode == QOR_MODE_DESCRIBE) {
    volatile bool forever = true;
    while (forever) {
    }
  }
  return Squares(text, inputs);
}
#endif

#ifdef QOR_MISSING_NAME
void DLFNames(char* buffer) { std::strcpy(buffer, "EXTSQ,MISSINGF"); }
#endif

#ifdef QOR_NAME_LISTS
double EXTCUBE(char* /*text*/, int32_t /*mode*/, QorValueNode* inputs) {
  return inputs != nullptr ? inputs->value * inputs->value * inputs->value : 0;
}
void DLFNames(char* buffer) { std::strcpy(buffer, ",EXTSQ,,EXTCUBE"); }
#endif
}
