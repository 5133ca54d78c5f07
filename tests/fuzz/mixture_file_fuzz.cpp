// Fuzz target: the predefined mixture files (MIXTURES/*.MIX) of the outside fluid-property library
// (`ReadMixtureFile`): the header with the mixture's name, its component count and mole fractions, then a
// record per component. A file read gives as many components as its count, one mole fraction fewer, and
// names that fit their records; a file that does not fit its fields is refused.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_files.h"
#include "properties/fluid_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  qor::TMixtureFile mixture;
  if (!qor::ReadMixtureFile(qor::fuzz::InputFile("FUZZ.MIX", data, size), mixture)) return 0;
  if (mixture.Count < 1 || mixture.Components.size() != static_cast<std::size_t>(mixture.Count) ||
      mixture.Fractions.size() + 1 != mixture.Components.size() || mixture.Name.size() > 255)
    std::abort();
  for (const std::string& component : mixture.Components)
    if (component.size() > 31) std::abort();
  return 0;
}
