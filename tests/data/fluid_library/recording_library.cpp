// A stand-in for the outside fluid-property library, built as REFP32.DLL for the tests of VEZUREZ6.
// Built with -fno-gnu-unique so that unloading it really unloads it (and its destructor records that).
// It records every load, call and unload in the file named by QOR_FLUID_LIBRARY_LOG, one line each, and
// answers with values that tell where they came from:
//   set-up call (flag -1): remembers n = input 1; QOR_FLUID_LIBRARY_FAIL=setup returns flag 7 and a text;
//   code 19.01: output n = 10 + input 1 (a molar mass from the first mole fraction);
//   any other code: output i = 1000 + i, output 10 = QOR_FLUID_LIBRARY_QUALITY (default 0.25);
//     QOR_FLUID_LIBRARY_FAIL=evaluate returns flag 8 and a text, =crash writes through a null pointer and
//     =hang never returns.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int components = 0;

void Record(const std::string& line) {
  const char* path = std::getenv("QOR_FLUID_LIBRARY_LOG");
  if (path == nullptr) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// The shortest text that reads back as x.
std::string Number(double x) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

bool Failing(const char* stage) {
  const char* fail = std::getenv("QOR_FLUID_LIBRARY_FAIL");
  return fail != nullptr && std::strcmp(fail, stage) == 0;
}

__attribute__((constructor)) void Loaded() { Record("load"); }
__attribute__((destructor)) void Unloaded() { Record("unload"); }

}  // namespace

// Built a second time with QOR_WITHOUT_ENTRY: a library that lacks the entry point.
#ifdef QOR_WITHOUT_ENTRY
#define QOR_ENTRY_NAME OTHER_ENTRY
#else
#define QOR_ENTRY_NAME REFP32
#endif

extern "C" __attribute__((visibility("default"))) void QOR_ENTRY_NAME(char* text, std::int32_t length, std::int32_t* flag,
                                                               std::int32_t* inputCount, double* inputs,
                                                               std::int32_t* outputCount, double* outputs) {
  std::string line = (*flag == -1 ? "setup " : "call ") + std::string(text, static_cast<std::size_t>(length)) +
                     " flag=" + std::to_string(*flag) + " nIn=" + std::to_string(*inputCount) + " in=";
  for (int i = 0; i < *inputCount; ++i) line += (i > 0 ? "," : "") + Number(inputs[i]);
  Record(line);
  if (*flag == -1) {
    components = static_cast<int>(inputs[0]);
    if (Failing("setup")) {
      *flag = 7;
      std::strcpy(text, "set-up refused by the library");
      return;
    }
    *flag = 0;
    return;
  }
  if (inputs[0] == 19.01) {
    outputs[components] = 10 + inputs[1];
    return;
  }
  if (Failing("crash")) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  if (Failing("hang")) {
    volatile bool forever = true;
    while (forever) {
    }
  }
  if (Failing("evaluate")) {
    *flag = 8;
    std::strcpy(text, "evaluation refused by the library");
    return;
  }
  for (int i = 0; i < *outputCount; ++i) outputs[i] = 1000 + i;
  const char* quality = std::getenv("QOR_FLUID_LIBRARY_QUALITY");
  outputs[10] = quality != nullptr ? std::atof(quality) : 0.25;
  *flag = 0;
}
