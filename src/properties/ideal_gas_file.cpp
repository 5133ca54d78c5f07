// Ideal gases of user .IDG files: reading the file once per run, the master copy in the substance
// table, and the gas's h(T) and s0(T) from its specific-heat fit.
//
// File layout (plain text, one value or one pair per line; text after a line's number is ignored):
//   "//" comment lines, then 1 name line ("name|description"), 2 molar mass, 3 fit scale (K > 0: power
//   series in T/scale; < 0: hyperbolic form), 4 and 5 the fit's range, 6..15 the pairs a_i b_i,
//   16..19 reference T, P, h, s, 20 viscosity form, 21 conductivity form, 22..23 viscosity range,
//   24..29 a0..a5, 30..31 conductivity range, 32..37 b0..b5, then optionally the critical temperature
//   and, when it is positive, the critical pressure, volume and acentric factor (free format).
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/numeric.h"
#include "core/services.h"
#include "core/substance_table.h"
#include "core/warnings.h"
#include "properties/ideal_gas.h"
#include "properties/ideal_gas_support.h"
#include "properties/property_file_reader.h"

namespace qor {

namespace {

constexpr Extended IdgGasConstant = 8.31434L;
constexpr Extended IdgGuessCp = 30.0L;
// The name line is kept up to this length; longer lines of any kind are cut when read.
constexpr std::size_t NameLineLength = 255;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads one number at position pos of text (leading blanks skipped, optional sign); the number must end
// the text or be followed by a blank, a tab or a comma. Values that are not finite are refused.
bool ReadNumber(std::string_view text, std::size_t& pos, Extended& value) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  std::size_t start = pos;
  if (start < text.size() && text[start] == '+') ++start;
  if (start >= text.size()) return false;
  // from_chars would accept "inf" and "nan": a number must start with a digit, a point or a minus.
  const char first = text[start];
  if (!((first >= '0' && first <= '9') || first == '.' || first == '-')) return false;
  Extended parsed = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), parsed);
  if (error != std::errc() || !std::isfinite(parsed)) return false;
  pos = static_cast<std::size_t>(end - text.data());
  if (pos < text.size() && !IsBlank(text[pos]) && text[pos] != ',') return false;
  if (pos < text.size() && text[pos] == ',') ++pos;
  value = parsed;
  return true;
}

// A text of whitespace-separated numbers read across lines (the critical-data block).
class TFreeFormat {
 public:
  explicit TFreeFormat(TLineReader& reader) : reader_(reader) {}

  bool Next(Extended& value) {
    for (;;) {
      while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
      if (pos_ < line_.size()) return ReadNumber(line_, pos_, value);
      if (!reader_.ReadLine(line_)) return false;
      pos_ = 0;
    }
  }

 private:
  TLineReader& reader_;
  std::string line_;
  std::size_t pos_ = 0;
};

std::string NamePart(const std::string& nameLine) {
  std::string name = nameLine.substr(0, nameLine.find('|'));
  const std::size_t first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
  if (name.size() > SubstanceNameLength) name.resize(SubstanceNameLength);
  return name;
}

// The hyperbolic fit's H(T) and S(T) in J/kmol and J/kmol-K (A..E are a0..a4).
Extended FitH(const TIdealGasFit& fit, Extended t) {
  return HyperbolicEnthalpyTerm(fit.A[0], fit.A[1], fit.A[2], fit.A[3], fit.A[4], t);
}
Extended FitS(const TIdealGasFit& fit, Extended t) {
  return HyperbolicEntropyTerm(fit.A[0], fit.A[1], fit.A[2], fit.A[3], fit.A[4], t);
}

// The power-series fit: the sum of term(a, b) over the pairs whose coefficient a is not zero.
template <typename Term>
Extended SumPowerTerms(const TIdealGasFit& fit, Term term) {
  Extended sum = 0;
  for (std::size_t i = 0; i < fit.A.size(); ++i) {
    const Extended a = fit.A[i];
    if (a == 0) continue;
    sum += term(a, fit.B[i]);
  }
  return sum;
}

}  // namespace

Extended PowerFitEnthalpy(const TIdealGasFit& fit, Extended t) {
  const Extended tau = t / fit.Scale;
  return fit.Scale * SumPowerTerms(fit, [tau](Extended a, Extended b) {
           return b == -1 ? a * SafeLn(tau) : a * RealPower(tau, b + 1) / (b + 1);
         });
}

Extended PowerFitEntropy(const TIdealGasFit& fit, Extended t) {
  const Extended tau = t / fit.Scale;
  return SumPowerTerms(fit, [tau](Extended a, Extended b) { return b == 0 ? a * SafeLn(tau) : a * RealPower(tau, b) / b; });
}

void ReleaseIdealGasFileData() {
  for (int row = 1; row < SubstanceTableRows; ++row) {
    TSubstanceInfo& info = SubstanceTable[static_cast<std::size_t>(row)];
    if (info.Kind != 1 || info.FilePath.empty() || info.LoadedData == nullptr) continue;
    delete static_cast<TIdealGasData*>(info.LoadedData);
    info.LoadedData = nullptr;
  }
}

inline namespace ideal_gases {

TIDGFileGas::TIDGFileGas(std::int32_t row) : TAir(NoSetup{}) {
  DataNumber = row;
  HelpContext = 0;
  GasData = nullptr;
  const bool rowInTable = row >= 1 && row < SubstanceTableRows;
  const std::string path = rowInTable ? SubstanceTable[static_cast<std::size_t>(row)].FilePath : std::string();
  if (!ReadIDGFile(path, row)) {
    Unusable = true;
    ReadError = ErrorNumber;
    ReadErrorParam1 = MessageParams[1];
    ReadErrorParam2 = MessageParams[2];
    delete GasData;
    GasData = nullptr;
    return;
  }
  GasConstant = IdgGasConstant;
  GuessCp = IdgGuessCp;
  SetReferenceOffsets();
}

TIDGFileGas::~TIDGFileGas() { delete GasData; }

void TIDGFileGas::ReportUnusable() {
  if (HasError()) return;
  if (ReadError == 355 || ReadError == 336) {
    SetError(ReadError, ReadErrorParam1, ReadErrorParam2);
  } else {
    SetError(msg::NotEnoughMemoryComplete);
  }
}

bool TIDGFileGas::ReadIDGFile(const std::string& path, std::int32_t row) {
  const bool rowInTable = row >= 1 && row < SubstanceTableRows;
  auto takeFit = [this](const TIdealGasData& record) {
    MolWeight = record.UserFit.MolarMass;
    RefTemperature = record.UserFit.RefTemperature;
    RefPressure = record.UserFit.RefPressure;
    RefEnthalpy = record.UserFit.RefEnthalpy;
    RefEntropy = record.UserFit.RefEntropy;
    PlotTMin = record.UserFit.LowerLimit;
    PlotTMax = record.UserFit.UpperLimit;
  };

  // Later objects of the gas copy the master copy; the file is not opened again.
  if (rowInTable && SubstanceTable[static_cast<std::size_t>(row)].LoadedData != nullptr) {
    const auto& master = *static_cast<const TIdealGasData*>(SubstanceTable[static_cast<std::size_t>(row)].LoadedData);
    GasData = new (std::nothrow) TIdealGasData(master);
    if (GasData == nullptr) {
      SetError(msg::NotEnoughMemoryComplete);
      return false;
    }
    takeFit(master);
    return true;
  }

  GasData = new (std::nothrow) TIdealGasData;
  if (GasData == nullptr) {
    SetError(msg::NotEnoughMemoryComplete);
    return false;
  }
  TIdealGasData& record = *GasData;
  TIdealGasFit& fit = record.UserFit;

  std::error_code ec;
  if (!path.empty() && std::filesystem::is_directory(path, ec)) {
    SetError(msg::IOErrorEncounteredWhile, std::to_string(IoAccessDenied), path);
    return false;
  }
  errno = 0;
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    SetError(msg::IOErrorEncounteredWhile, std::to_string(path.empty() ? IoFileNotFound : IoCodeOfErrno(errno)), path);
    return false;
  }
  TLineReader reader(file);
  std::string nameLine;
  std::string line;
  int lineNumber = 0;
  auto fail = [&]() {
    std::fclose(file);
    SetError(msg::ErrorReadingLine, nameLine.empty() ? path : nameLine, std::to_string(lineNumber));
    return false;
  };
  // The next line holding one number.
  auto readValue = [&](Extended& value) {
    ++lineNumber;
    std::size_t pos = 0;
    return reader.ReadLine(line) && ReadNumber(line, pos, value);
  };

  // Line 1: the name line; comment lines before it are skipped and not counted.
  lineNumber = 1;
  bool haveName = false;
  while (reader.ReadLine(line)) {
    if (line.compare(0, 2, "//") == 0) continue;
    nameLine = line.substr(0, NameLineLength);
    haveName = true;
    break;
  }
  if (!haveName) return fail();
  lineNumber = 1;

  // Lines 2 to 5. A molar mass that is not positive and a fit scale of 0 mean nothing.
  if (!readValue(fit.MolarMass) || !(fit.MolarMass > 0)) return fail();
  if (!readValue(fit.Scale) || fit.Scale == 0) return fail();
  if (!readValue(fit.LowerLimit)) return fail();
  if (!readValue(fit.UpperLimit)) return fail();

  // Lines 6 to 15: the ten pairs; each must be followed by further lines.
  for (std::size_t i = 0; i < fit.A.size(); ++i) {
    ++lineNumber;
    std::size_t pos = 0;
    if (!reader.ReadLine(line) || !ReadNumber(line, pos, fit.A[i]) || !ReadNumber(line, pos, fit.B[i])) {
      return fail();
    }
    if (reader.AtEnd()) return fail();
  }

  // Lines 16 to 37: reference state and transport data.
  if (!readValue(fit.RefTemperature) || !readValue(fit.RefPressure) || !readValue(fit.RefEnthalpy) ||
      !readValue(fit.RefEntropy)) {
    return fail();
  }
  if (!readValue(record.ViscosityForm) || !readValue(record.ConductivityForm)) return fail();
  if (!readValue(record.ViscosityTMin) || !readValue(record.ViscosityTMax)) return fail();
  for (Extended& a : record.ViscosityCoef) {
    if (!readValue(a)) return fail();
  }
  if (!readValue(record.ConductivityTMin) || !readValue(record.ConductivityTMax)) return fail();
  record.ConductivityCoef[6] = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    if (!readValue(record.ConductivityCoef[i])) return fail();
  }

  // Optional critical data: all four numbers or none.
  record.CritTemperature = 0;
  record.CritPressure = 0;
  record.CritVolume = 0;
  record.Acentric = -1;
  TFreeFormat numbers(reader);
  Extended critT = 0;
  if (numbers.Next(critT) && critT > 0) {
    Extended critP = 0;
    Extended critV = 0;
    Extended acentric = 0;
    if (numbers.Next(critP) && numbers.Next(critV) && numbers.Next(acentric)) {
      record.CritTemperature = critT;
      record.CritPressure = critP;
      record.CritVolume = critV;
      record.Acentric = acentric;
    }
  }
  std::fclose(file);

  const std::string rowName = rowInTable ? SubstanceTable[static_cast<std::size_t>(row)].Name : std::string();
  record.GasName = rowName.empty() ? NamePart(nameLine) : rowName;
  takeFit(record);

  if (rowInTable) {
    TIdealGasData* master = new (std::nothrow) TIdealGasData(record);
    if (master == nullptr) {
      SetError(msg::NotEnoughMemoryComplete);
      return false;
    }
    SubstanceTable[static_cast<std::size_t>(row)].LoadedData = master;
  }
  return true;
}

Extended TIDGFileGas::EnthalpyOfT(Extended t) {
  if (GasData == nullptr) {
    ReportUnusable();
    return 1;
  }
  const TIdealGasFit& fit = GasData->UserFit;
  Extended h = 0;
  if (fit.Scale >= 0) {
    h = PowerFitEnthalpy(fit, t);
  } else {
    if (!(t > 0)) {
      SafeLn(t);
      return 1;
    }
    h = (FitH(fit, t) - FitH(fit, fit.RefTemperature)) / 1000;
  }
  if (UnitSettings.MolarUnits == 0) h /= MolWeight;
  h += EnthalpyOffset;

  if ((t < fit.LowerLimit || t > fit.UpperLimit) && Preferences.WarningsEnabled() && NoError() &&
      CheckOnly == 0) {
    TNumberFormat format;
    ChooseScaleFormat(format, 4, fit.UpperLimit);
    std::string lower;
    std::string upper;
    RealToStr(lower, format, fit.LowerLimit);
    RealToStr(upper, format, fit.UpperLimit);
    const std::string range = lower + "<T<" + upper + " K. " + " " + MessageTextOf(msg::MessageSuppressedUnselectingDisplay);
    AddIdealGasRangeWarning(GasData->GasName, range.c_str());
  }
  return h;
}

Extended TIDGFileGas::Entropy0OfT(Extended t) {
  if (GasData == nullptr) {
    ReportUnusable();
    return 1;
  }
  const TIdealGasFit& fit = GasData->UserFit;
  Extended s = 0;
  if (fit.Scale >= 0) {
    s = PowerFitEntropy(fit, t);
  } else {
    if (!(t > 0)) {
      SafeLn(t);
      return 1;
    }
    s = (FitS(fit, t) - FitS(fit, fit.RefTemperature)) / 1000;
  }
  if (UnitSettings.MolarUnits == 0) s /= MolWeight;
  return s + EntropyOffset;
}

}  // namespace ideal_gases

}  // namespace qor
