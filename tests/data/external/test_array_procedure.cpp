// A procedure library of the array convention for the tests of external routines: SUMDIFF(a, b : s, d)
// gives a + b and a - b and counts its calls. The text "code7" fails with the error code 7 and no
// message; "fail" fails with code 1 and a message; "crash" writes through a null pointer and "hang"
// never returns.
#include <cstring>

#include "qor_external.h"

namespace {
long g_calls = 0;
}

extern "C" {
long QorTestCalls() { return g_calls; }

void SUMDIFF(char* text, int32_t /*textLength*/, int32_t* flag, int32_t* inputCount, double* inputs,
             int32_t* outputCount, double* outputs) {
  if (*flag == QOR_MODE_DESCRIBE) {
    std::strcpy(text, "CALL SUMDIFF(a, b : s, d)");
    *inputCount = 2;
    *outputCount = 2;
    return;
  }
  ++g_calls;
  if (std::strcmp(text, "code7") == 0) {
    text[0] = '\0';
    *flag = 7;
    return;
  }
  if (std::strcmp(text, "crash") == 0) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  if (std::strcmp(text, "hang") == 0) {
    volatile bool forever = true;
    while (forever) {
    }
  }
  if (std::strcmp(text, "fail") == 0) {
    std::strcpy(text, "SUMDIFF needs two inputs.");
    *flag = 1;
    return;
  }
  if (*inputCount < 2 || *outputCount < 2) {
    *flag = 2;
    return;
  }
  outputs[0] = inputs[0] + inputs[1];
  outputs[1] = inputs[0] - inputs[1];
}
}
