// Fuzz target: the problem-file reader. The first byte chooses the reader: 0 a .QOR file (full form),
// 1 a .LIB or plain text file, 2 an .XPT text, 3 a table block into a lookup-file record, 4 a table
// block into the Lookup window; the rest of the input is the file. Every input must end in a clean
// success or a reported error, never a crash or a read past the input.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "files/problem_file.h"
#include "files/table_block.h"
#include "files/xpt.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "tables/table_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  static bool started = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly(true));
    return true;
  }();
  (void)started;
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
  qor::DisposeAllTableWindows();
  qor::ReleaseProblemModel();
  qor::CreateMainProgramRecord();
  qor::StringValues = {"??"};
  qor::ErrorNumber = 0;
  qor::MessageText.clear();

  const std::uint8_t mode = data[0];
  const std::uint8_t* file = data + 1;
  const std::size_t length = size - 1;
  switch (mode % 5) {
    case 0:
      qor::OpenProblemBytes("fuzz.qor", file, length, false);
      break;
    case 1:
      qor::OpenProblemBytes("fuzz.lib", file, length, false);
      break;
    case 2:
      qor::ImportXptText(std::string(reinterpret_cast<const char*>(file), length), "fuzz.xpt", false);
      break;
    case 3: {
      qor::TByteReader r(file, length);
      qor::TLookupFile target;
      qor::ReadTableBlock(r, 0, &target, 1.0);
      break;
    }
    default: {
      qor::TByteReader r(file, length);
      qor::ReadTableBlock(r, qor::TableKindToTag(qor::TableLookup), nullptr, 1.0);
      break;
    }
  }
  qor::DisposeAllTableWindows();
  qor::ReleaseProblemModel();
  qor::ErrorNumber = 0;
  return 0;
}
