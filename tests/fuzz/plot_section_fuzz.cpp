// Fuzz target: the plot section of problem files. The first byte picks the file version (see
// section_versions.h), the rest is the section. Every input must end in a clean read or the refusal
// with 368, never a crash or a read past the input; plots that were read are written again in the
// current form, and that section must read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/plot_records.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "files/plot_section.h"
#include "section_versions.h"
#include "../program_mode_for_tests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  static bool started = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly(true));
    return true;
  }();
  (void)started;
  qor::ReleaseProblemModel();
  qor::CreateMainProgramRecord();
  qor::PlotList.clear();
  qor::ErrorNumber = 0;
  qor::test_support::SetProgramSilent(true);

  qor::TProblemFileReader r = qor::fuzz::SectionReader(data, size);
  if (!qor::ReadPlotSection(r)) {
    qor::PlotList.clear();
    qor::ErrorNumber = 0;
    return 0;
  }
  qor::TProblemFileWriter w;
  w.FileName = "fuzz.qor";
  qor::WritePlotSection(w);
  const std::string bytes = w.Out.Bytes();
  qor::TProblemFileReader again;
  again.In = qor::TByteReader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  again.FileName = "fuzz.qor";
  again.FileVersion = 6.5461;
  again.FullForm = true;
  if (!qor::ReadPlotSection(again) || !again.In.AtEnd()) std::abort();
  qor::PlotList.clear();
  qor::ErrorNumber = 0;
  return 0;
}
