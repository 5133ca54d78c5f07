// qor-core: starts the engine without windows, loads the program's data files and answers small requests
// from the command line. Used by scripts and as the headless check of an installation.
//
//   qor-core [--data DIR] [--convert FROM TO]... [--message ID]... [--format VALUE]...
//
// Without requests it prints the number of unit definitions and a few sample conversions.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/unit_expressions.h"
#include "core/units.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace {

// Converts through the engine's global ErrorNumber: ConvertUnits fills factor, and a number above
// 0 afterwards means it failed. The result is 0 or 1 so that main can add it straight to its
// failure count.
int Convert(const std::string& from, const std::string& to) {
  // Cleared first, because an error left from startup or an earlier request would make a good
  // conversion look failed.
  qor::ErrorNumber = 0;
  qor::Extended factor = 0;
  std::string text;
  qor::ConvertUnits(from, to, factor, text);
  if (qor::ErrorNumber > 0) {
    std::printf("%s -> %s: %s\n", from.c_str(), to.c_str(), qor::MessageTextOf(qor::ErrorNumber).c_str());
    // The error has been reported here, so it must not stay set for the requests that follow.
    qor::ErrorNumber = 0;
    return 1;
  }
  std::printf("%s -> %s: %s\n", from.c_str(), to.c_str(),
              qor::FormatNumber(qor::TNumberFormat{qor::StyleAutomatic, 4}, factor).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataFolder;
  // kind is 'c', 'm' or 'f' for --convert, --message and --format; b is filled for 'c' alone.
  struct Request {
    char kind;
    std::string a, b;
  };
  // Requests are collected first and run after the engine has started, so --data works even when
  // it comes after them.
  std::vector<Request> requests;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("usage: qor-core [--data DIR] [--convert FROM TO]... [--message ID]... [--format VALUE]...\n\n"
                  "Loads the program's data files and answers small requests: --convert the factor from one unit\n"
                  "to another, --message the text of a message, --format a number as the program shows it.\n"
                  "Without requests it prints the number of unit definitions and a few sample conversions.\n"
                  "The data folder is DIR, else data/ beside the program, in the installed\n"
                  "share/qorvant/data, or, for a program run inside its build folder, in the checkout's data/\n"
                  "(never the current folder's).\n");
      return 0;
    } else if (arg == "--data" && i + 1 < argc) {
      dataFolder = argv[++i];
    } else if (arg == "--convert" && i + 2 < argc) {
      requests.push_back({'c', argv[i + 1], argv[i + 2]});
      // With --convert at i = 1 the units are at 2 and 3; i becomes 3 and the loop's own step goes
      // on to 4.
      i += 2;
    } else if (arg == "--message" && i + 1 < argc) {
      requests.push_back({'m', argv[++i], {}});
    } else if (arg == "--format" && i + 1 < argc) {
      requests.push_back({'f', argv[++i], {}});
    } else {
      // An option with too few values also ends here, since its bounds test fails.
      std::fprintf(stderr, "usage: qor-core [--data DIR] [--convert FROM TO]... [--message ID]... [--format VALUE]...\n");
      return 2;
    }
  }

  qor::TEngineOptions options = qor::TEngineOptions::HeadlessOnly();
  if (dataFolder.empty()) dataFolder = qor::FindDataFolder();
  options.DataFolder = dataFolder;
  options.Units = true;
  const qor::TEngine& engine = qor::StartEngine(options);
  // Startup messages go to standard error, apart from the answers on standard output.
  for (const auto& box : engine.Headless->boxes) std::fprintf(stderr, "%s\n", box.text.c_str());
  std::printf("%zu unit definitions loaded from %s\n", qor::UnitList.Count(), dataFolder.c_str());
  // Without units the run ends with 1 before any request, --message and --format included.
  if (qor::UnitList.Empty()) return 1;

  int failures = 0;
  if (requests.empty()) {
    failures += Convert("ft", "m");
    failures += Convert("Btu/lbm-F", "kJ/kg-K");
    failures += Convert("psia", "kPa");
    failures += Convert("(ft/s)/(ft3/lbm)", "kg/m^2-s");
  }
  for (const Request& r : requests) {
    if (r.kind == 'c') {
      failures += Convert(r.a, r.b);
    } else if (r.kind == 'm') {
      // A message request never counts as a failure.
      std::printf("%s: %s\n", r.a.c_str(), qor::MessageTextOf(std::atoi(r.a.c_str())).c_str());
    } else {
      bool ok = false;
      qor::Extended v = qor::ParseReal(r.a, ok);
      if (!ok) {
        std::printf("%s: not a number\n", r.a.c_str());
        ++failures;
      } else {
        std::printf("%s: %s\n", r.a.c_str(), qor::FormatNumber(qor::TNumberFormat{qor::StyleAutomatic, 4}, v).c_str());
      }
    }
  }
  // The count is reduced to 0 or 1 because an exit status keeps only its low eight bits: 256
  // failures would read as success.
  return failures == 0 ? 0 : 1;
}
