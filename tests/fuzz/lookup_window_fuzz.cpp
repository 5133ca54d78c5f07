// Fuzz target: an .LKT lookup file read into the Lookup window: its header, table block and the window
// rectangle after it. The input is the file. A file that is read with a rectangle must give one of
// positive width and height no larger than 32767.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "driver/engine.h"
#include "files/lookup_file_reader.h"
#include "fuzz_files.h"
#include "tables/table_model.h"
#include "../program_mode_for_tests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  static bool started = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly(true));
    return true;
  }();
  (void)started;
  qor::ErrorNumber = 0;
  qor::test_support::SetProgramSilent(true);
  qor::TLookupFile file;
  qor::TPackedRect window{};
  bool hasWindow = false;
  if (qor::LoadLookupFileWithWindow(file, qor::fuzz::InputFile("FUZZ.LKT", data, size), window, hasWindow) &&
      hasWindow) {
    const int width = window.Right - window.Left, height = window.Bottom - window.Top;
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) std::abort();
  }
  qor::ErrorNumber = 0;
  return 0;
}
