// make-defaults: writes the defaults file the program ships (data/QOR.DFT) from the shipped defaults
// compiled into the engine, so that the checked-in file can be rebuilt and compared.
//
//   make-defaults OUT

#include <cstdio>
#include <fstream>
#include <string>

#include "driver/engine.h"
#include "files/defaults_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-defaults OUT\n");
    return 2;
  }
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
  qor::SetShippedDefaults();
  const std::string record = qor::DefaultsRecord();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(record.data(), static_cast<std::streamsize>(record.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "error: %s could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
