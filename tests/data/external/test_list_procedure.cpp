// A procedure library of the list convention for the tests of external routines: SUMPROD(a, b : s, p)
// gives the sum and the product of its inputs and counts its calls. The text "fail" answers with a
// message; "throw" throws; "crash" writes through a null pointer and "hang" never returns.
#include <cstring>
#include <stdexcept>

#include "qor_external.h"

namespace {
long g_calls = 0;
}

extern "C" {
long QorTestCalls() { return g_calls; }

void SUMPROD(char* text, int32_t mode, QorValueNode* inputs, QorValueNode* outputs) {
  if (mode == QOR_MODE_DESCRIBE) {
    std::strcpy(text, "CALL SUMPROD(a, b : s, p)");
    return;
  }
  ++g_calls;
  if (std::strcmp(text, "fail") == 0) {
    std::strcpy(text, "SUMPROD cannot do this.");
    return;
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
  double sum = 0, product = 1;
  for (QorValueNode* node = inputs; node != nullptr; node = node->next) {
    sum += node->value;
    product *= node->value;
  }
  if (outputs != nullptr) {
    outputs->value = sum;
    if (outputs->next != nullptr) outputs->next->value = product;
  }
}
}
