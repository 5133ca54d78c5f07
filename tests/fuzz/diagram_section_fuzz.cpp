// Fuzz target: the diagram sections of problem files. The first byte picks the file version (see
// section_versions.h); the rest is the item section (with the background picture before it) followed by
// the object section, read as a problem file reads them, the drop-down lists of older files rebuilt from
// a string-value list. Every input must end in a clean read or the refusal with 368; a diagram that was
// read is written again in the current form, and that must read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/diagram_records.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "files/diagram_section.h"
#include "fuzz_files.h"
#include "section_versions.h"
#include "../program_mode_for_tests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  static bool started = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly(true));
    return true;
  }();
  (void)started;
  static const std::string problemFile = qor::fuzz::FilePath("fuzz.qor");
  qor::ReleaseProblemModel();
  qor::CreateMainProgramRecord();
  qor::ClearDiagram();
  qor::ErrorNumber = 0;
  qor::test_support::SetProgramSilent(true);

  qor::TProblemFileReader r = qor::fuzz::SectionReader(data, size);
  r.FileName = problemFile;
  bool read = qor::ReadDiagramSection(r);
  if (read) {
    qor::PrepareOldDropDowns(r);
    qor::StringValues = {"??", "first", "2.5", ""};
    read = qor::ReadDiagramObjects(r) && qor::FillOldDropDowns(r);
  }
  if (!read) {
    qor::ClearDiagram();
    qor::ErrorNumber = 0;
    return 0;
  }
  qor::TProblemFileWriter w;
  w.FileName = problemFile;
  qor::WriteDiagramSection(w);
  qor::WriteDiagramObjects(w);
  const std::string bytes = w.Out.Bytes();
  qor::ClearDiagram();
  qor::TProblemFileReader again;
  again.In = qor::TByteReader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  again.FileName = problemFile;
  again.FileVersion = 6.5461;
  again.FullForm = true;
  if (!qor::ReadDiagramSection(again) || !qor::ReadDiagramObjects(again) || !again.In.AtEnd()) std::abort();
  qor::ClearDiagram();
  qor::ErrorNumber = 0;
  return 0;
}
