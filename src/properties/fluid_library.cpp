// The outside fluid-property library procedure: library loading, fluid and mixture files, the request
// codes, the calls and the outputs.
#include "properties/fluid_library.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/extended.h"
#include "core/external_routines.h"
#include "core/program_settings.h"
#include "core/services.h"
#include "platform/routine_host.h"
#include "platform/routine_host_protocol.h"
#include "platform/shared_library.h"

namespace qor {

namespace {

namespace fs = std::filesystem;

// A mixture file is a header of 581 bytes followed by one 32-byte record for each component.
// Within the header sit the name as a length byte and its characters, the component count as two
// bytes and the mole fractions as 10-byte extended numbers.
constexpr std::size_t MixtureHeaderSize = 581;
constexpr std::size_t MixtureNameOffset = 1;
constexpr std::size_t MixtureCountOffset = 257;
constexpr std::size_t MixtureFractionOffset = 309;
// The space from 309 to the end of the header is 272 bytes, which holds 27 whole numbers; with the
// last fraction left out of the file that allows 28 components.
constexpr std::size_t MixtureFractionCount = (MixtureHeaderSize - MixtureFractionOffset) / 10;  // 27
constexpr std::size_t MixtureComponentSize = 32;
constexpr std::size_t MaxTextLength = 255;
// The library's answers: room for every position the outputs are taken from (at most 3n + 44, n <= 5).
constexpr std::int32_t LibraryOutputSize = 200;
constexpr double NotAvailableValue = -999;

// The folder separator of a stored text: a backslash or a slash.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The folder as a comparable path: backslashes as separators, normalised, without a trailing separator.
std::string ComparableFolder(const std::string& folder) {
  std::string path = fs::path(NativePath(folder)).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string IntegerText(long long value) { return std::to_string(value); }

// How long the host process is given to end (and unload the library) after the request.
constexpr std::int64_t LibraryEndWaitMs = 2000;

// The library, loaded for one request and unloaded when the request ends, whatever way it ends: in a
// host process of its own (ended after the request), or inside the program when routines run there.
class TLoadedLibrary {
 public:
  explicit TLoadedLibrary(const TFluidLibraryWait& wait) : wait_(wait) {}
  TLoadedLibrary(const TLoadedLibrary&) = delete;
  TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;
  ~TLoadedLibrary() {
    if (host_) host_->Finish(LibraryEndWaitMs);
  }

  // LoadRefpLibrary: the folder F and the rest of the text; flag 0 or 99 with the message in text.
  void Load(std::string& text, std::int32_t& flag, std::string& folder) {
    // Searched from the end, so the folder runs up to and including the last separator: lib/A+B
    // gives the folder lib/ and leaves A+B as the text.
    const auto last = std::find_if(text.rbegin(), text.rend(), IsSeparator);
    bool chosen = true;
    if (last != text.rend()) {
      const std::size_t cut = static_cast<std::size_t>(text.rend() - last);
      folder = text.substr(0, cut);
      text = text.substr(cut);
      const std::string wanted = ComparableFolder(folder);
      chosen = std::any_of(FluidLibraryFolders.begin(), FluidLibraryFolders.end(),
                           [&](const std::string& f) { return ComparableFolder(f) == wanted; });
    } else if (FluidLibraryFolders.empty()) {
      // There is no folder to look in: the message says where one is chosen.
      flag = 99;
      text = std::string("No folder is chosen for the fluid-property library ") + FluidLibraryFileName +
             ": choose one under Options > Preferences > Directories.";
      return;
    } else {
      folder = FluidLibraryFolders.front();
      if (!folder.empty() && !IsSeparator(folder.back())) folder += '/';
    }
    shown_ = folder + FluidLibraryFileName;
    if (!chosen) {
      flag = 99;
      text = "The library folder " + folder + " is not one of the folders chosen for the fluid-property library.";
      return;
    }
    const std::string path = FindFileNoCase(NativePath(folder), FluidLibraryFileName);
    if (ExternalRoutinesInProcess || path.empty()) {
      if (!library_.Open(path)) {
        flag = 99;
        text = "Error 0 while reading " + shown_ + ".";
        return;
      }
      entry_ = reinterpret_cast<TFluidLibraryEntry>(library_.Symbol(FluidLibraryEntryName));
      if (entry_ == nullptr) {
        flag = 99;
        text = "GetProcAddress failed while reading " + shown_ + ".";
        return;
      }
      flag = 0;
      return;
    }
    const std::string program = RoutineHostProgram.empty() ? platform::DefaultRoutineHostProgram() : RoutineHostProgram;
    host_ = std::make_unique<platform::TRoutineHost>(program, fs::absolute(path).string(), std::string());
    platform::TRoutineRequest request{};
    // A Lookup request goes out first, so that a library that did not load or has no entry point
    // is reported here with the same texts as in the branch above, before Call sends real work.
    request.Kind = platform::TRoutineKind::Lookup;
    platform::TRoutineReply reply{};
    std::array<char, FluidLibraryTextSize> buffer{};
    std::vector<double> none;
    if (!Ask(request, FluidLibraryEntryName, buffer.data(), none, none, reply, text, flag)) return;
    if (reply.Status == platform::TReplyStatus::NotLoaded) {
      flag = 99;
      text = "Error 0 while reading " + shown_ + ".";
      return;
    }
    if (reply.Status != platform::TReplyStatus::Done) {
      flag = 99;
      text = "GetProcAddress failed while reading " + shown_ + ".";
      return;
    }
    flag = 0;
  }

  // One call of the library with the text in a buffer of its own; the text is read back afterwards.
  // False when the library did not answer (a crash, a hang or a cancel): flag 99 and the text say so.
  bool Call(std::string& text, std::int32_t& flag, std::int32_t inputCount, std::vector<double>& inputs,
            std::vector<double>& outputs) {
    std::array<char, FluidLibraryTextSize> buffer{};
    const std::size_t length = std::min(text.size(), MaxTextLength);
    std::memcpy(buffer.data(), text.data(), length);
    std::int32_t count = inputCount;
    std::int32_t outputCount = LibraryOutputSize;
    outputs.assign(LibraryOutputSize, 0);
    // inputs is grown to at least 20 values in the caller's own vector, the added ones zero; a
    // set-up call with 3 values thus hands an in-program library a block of 20.
    if (inputs.size() < static_cast<std::size_t>(std::max(inputCount, 20))) inputs.resize(std::max(inputCount, 20));
    if (!host_) {
      entry_(buffer.data(), static_cast<std::int32_t>(length), &flag, &count, inputs.data(), &outputCount, outputs.data());
    } else {
      platform::TRoutineRequest request{};
      request.Kind = platform::TRoutineKind::ArrayProcedure;
      request.TextLength = static_cast<std::int32_t>(length);
      request.Flag = flag;
      platform::TRoutineReply reply{};
      const std::vector<double> sent(inputs.begin(), inputs.begin() + std::max(inputCount, 0));
      if (!Ask(request, FluidLibraryEntryName, buffer.data(), sent, outputs, reply, text, flag)) return false;
      if (reply.Status != platform::TReplyStatus::Done) {
        outcome_ = TFluidLibraryOutcome::Crashed;
        flag = 99;
        text = "The fluid-property library " + shown_ + " failed while it ran.";
        return false;
      }
      flag = reply.Flag;
    }
    // Forces an end mark before strlen, so a library that filled the whole buffer cannot make it
    // read past the end.
    buffer.back() = 0;
    text.assign(buffer.data(), std::strlen(buffer.data()));
    return true;
  }

  TFluidLibraryOutcome Outcome() const { return outcome_; }

 private:
  // One request to the host: the reply, the text buffer (FluidLibraryTextSize bytes) and the outputs.
  // False after a crash, a hang or a cancel, with flag 99 and the message in text.
  bool Ask(platform::TRoutineRequest request, const std::string& name, char* buffer, const std::vector<double>& inputs,
           std::vector<double>& outputs, platform::TRoutineReply& reply, std::string& text, std::int32_t& flag) {
    request.NameLength = static_cast<std::uint32_t>(name.size());
    request.InputCount = static_cast<std::uint32_t>(inputs.size());
    request.OutputCount = static_cast<std::uint32_t>(outputs.size());
    // Request layout: the fixed header, the name without an end mark, a text block of
    // QOR_TEXT_SIZE bytes and the input numbers. The vector starts zeroed, so a text block larger
    // than the buffer copied into it is padded with zeros.
    std::vector<char> message(sizeof request + name.size() + QOR_TEXT_SIZE + inputs.size() * sizeof(double), '\0');
    char* at = message.data();
    std::memcpy(at, &request, sizeof request);
    at += sizeof request;
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    std::memcpy(at, buffer, std::min<std::size_t>(QOR_TEXT_SIZE, FluidLibraryTextSize));
    at += QOR_TEXT_SIZE;
    if (!inputs.empty()) std::memcpy(at, inputs.data(), inputs.size() * sizeof(double));
    std::vector<char> answer;
    const std::size_t size = sizeof reply + QOR_TEXT_SIZE + outputs.size() * sizeof(double);
    const platform::THostOutcome outcome = host_->Exchange(message, answer, size, wait_.Milliseconds, wait_.Cancelled);
    if (outcome != platform::THostOutcome::Answered) {
      flag = 99;
      switch (outcome) {
        case platform::THostOutcome::Cancelled:
          outcome_ = TFluidLibraryOutcome::Cancelled;
          text = "The request to the fluid-property library " + shown_ + " was cancelled.";
          break;
        case platform::THostOutcome::TimedOut:
          outcome_ = TFluidLibraryOutcome::TimedOut;
          text = "The fluid-property library " + shown_ + " did not answer within " +
                 std::to_string(wait_.Milliseconds / 1000) + " seconds and was stopped.";
          break;
        case platform::THostOutcome::NotStarted:
          outcome_ = TFluidLibraryOutcome::Answered;
          text = "The fluid-property library " + shown_ + " cannot run: its process could not be started (" +
                 host_->Failure() + ").";
          break;
        default:
          outcome_ = TFluidLibraryOutcome::Crashed;
          text = "The fluid-property library " + shown_ + " crashed" +
                 (host_->LastSignal() > 0 ? std::string(" (") + strsignal(host_->LastSignal()) + ")" : std::string()) + ".";
          break;
      }
      if (text.size() > MaxTextLength) text.resize(MaxTextLength);
      return false;
    }
    std::memcpy(&reply, answer.data(), sizeof reply);
    std::memcpy(buffer, answer.data() + sizeof reply, std::min<std::size_t>(QOR_TEXT_SIZE, FluidLibraryTextSize));
    if (!outputs.empty())
      std::memcpy(outputs.data(), answer.data() + sizeof reply + QOR_TEXT_SIZE, outputs.size() * sizeof(double));
    return true;
  }

  TFluidLibraryWait wait_;
  std::string shown_;
  platform::TSharedLibrary library_;
  // Set only for a library opened in the program; Call uses it when host_ is null.
  TFluidLibraryEntry entry_ = nullptr;
  std::unique_ptr<platform::TRoutineHost> host_;
  // Stays Answered through errors reported by flag alone; only a crash, a timeout or a cancel
  // changes it.
  TFluidLibraryOutcome outcome_ = TFluidLibraryOutcome::Answered;
};

// The number of inputs and outputs a code allows depends on n: code 12 with two components expects
// 2 + 2 = 4 inputs (the code, two values and one mole fraction) and returns up to 2 * 2 + 11 = 15
// outputs.
struct TCodeRow {
  int code;
  double libraryCode;
  int inputs;   // expected: n + inputs (n components)
  int outputs;  // allowed: 2n * outputsPerN + outputs; -1 no check
  int outputsPerN;
};

// User code, library code, expected inputs n + k, allowed outputs a n + b.
constexpr TCodeRow CodeTable[] = {
    {0, 18.01, 0, -1, 0},   {1, 12.01, 1, 4, 2},   {2, 13.01, 1, 4, 2},  {3, 14.01, 1, 4, 2},
    {4, 15.01, 1, 4, 2},    {12, 1.01, 2, 11, 2},  {13, 2.01, 2, 11, 2}, {14, 2.01, 2, 11, 2},
    {17, 16.01, 2, 11, 2},  {25, 3.01, 2, 11, 2},  {26, 4.01, 2, 11, 2}, {27, 17.01, 2, 11, 2},
    {80, 10.01, 2, 0, 1},   {90, 9.01, 2, 2, 0},   {100, 8.01, 0, 3, 0},
};

const TCodeRow* FindCode(long long code) {
  for (const TCodeRow& row : CodeTable)
    if (row.code == code) return &row;
  return nullptr;
}

// FindMixture: the first mixture file of F/MIXTURES whose name equals s (letter case ignored).
bool FindMixture(const std::string& folder, const std::string& s, TMixtureFile& mixture) {
  const std::string mixtures = FindFileNoCase(NativePath(folder), "MIXTURES");
  if (mixtures.empty()) return false;
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(mixtures, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && UpperCase1252(name.substr(name.size() - 4)) == ".MIX") files.push_back(entry.path().string());
  }
  // Directory order is unspecified; sorting makes the same file win each time when two files carry
  // the same mixture name.
  std::sort(files.begin(), files.end());
  const std::string wanted = UpperCase1252(s);
  for (const std::string& file : files) {
    // A fresh record for each file, because ReadMixtureFile may return false with its argument
    // half filled; mixture changes only on a match, which goes by the name stored in the file and
    // not by the file's own name.
    TMixtureFile candidate;
    if (ReadMixtureFile(file, candidate) && UpperCase1252(candidate.Name) == wanted) {
      mixture = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

// Returns false for a file that is missing, shorter than its header and records need, or outside
// the limits on count and name length; mixture may be partly overwritten by then.
bool ReadMixtureFile(const std::string& path, TMixtureFile& mixture) {
  std::ifstream in(path, std::ios::binary);
  std::array<std::uint8_t, MixtureHeaderSize> header{};
  if (!in.read(reinterpret_cast<char*>(header.data()), MixtureHeaderSize)) return false;
  const std::size_t nameLength = header[MixtureNameOffset];
  mixture.Name.assign(reinterpret_cast<const char*>(header.data() + MixtureNameOffset + 1), nameLength);
  mixture.Count = static_cast<std::int16_t>(header[MixtureCountOffset] | (header[MixtureCountOffset + 1] << 8));
  if (mixture.Count < 1 || static_cast<std::size_t>(mixture.Count) - 1 > MixtureFractionCount) return false;
  mixture.Fractions.clear();
  for (int i = 0; i < mixture.Count - 1; ++i)
    mixture.Fractions.push_back(
        static_cast<double>(ReadExtended10(header.data() + MixtureFractionOffset + 10 * static_cast<std::size_t>(i))));
  mixture.Components.clear();
  for (int i = 0; i < mixture.Count; ++i) {
    std::array<std::uint8_t, MixtureComponentSize> record{};
    if (!in.read(reinterpret_cast<char*>(record.data()), MixtureComponentSize)) return false;
    const std::size_t length = record[0];
    if (length > MixtureComponentSize - 1) return false;
    mixture.Components.emplace_back(reinterpret_cast<const char*>(record.data() + 1), length);
  }
  return true;
}

namespace {

// One request with the library loaded: the steps of RunRefpRequest.
void RunRequest(TLoadedLibrary& library, std::string& text, std::int32_t& flag, std::int32_t& inputCount,
                std::vector<double>& inputs, std::int32_t& outputCount, std::vector<double>& outputs) {
  // The steps end early by setting a nonzero flag and putting the message in text. Outputs are
  // untouched until the fluid list has passed its checks, then filled with -999, so a later
  // failure leaves that value in the places not yet computed.
  std::string folder;
  library.Load(text, flag, folder);
  if (flag != 0) return;

  // RunRefpRequest. 1-2: the components, or a predefined mixture.
  std::string s = text;
  const std::string first = s.substr(0, s.find('+'));
  const std::string fluids = FindFileNoCase(NativePath(folder), "FLUIDS");
  auto fluidFileExists = [&](const std::string& name) {
    return !fluids.empty() && !name.empty() && name.find_first_of("/\\") == std::string::npos &&
           !FindFileNoCase(fluids, name + ".FLD").empty();
  };
  TMixtureFile mixture;
  bool predefined = false;
  // Tested on the first name, so a fluid file wins over a mixture of the same name. The mixture
  // search compares the whole text.
  if (!fluidFileExists(first) && FindMixture(folder, s, mixture)) {
    predefined = true;
    s.clear();
    for (std::size_t i = 0; i < mixture.Components.size(); ++i) s += (i > 0 ? "+" : "") + mixture.Components[i];
    if (s.size() > MaxTextLength) s.resize(MaxTextLength);
  }

  // Every component must have its fluid file; the set-up string names them.
  std::string setup = folder + "FLUIDS\\|HMX.BNC|";
  int n = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = s.find('+', start);
    const std::string name = s.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    ++n;
    if (!fluidFileExists(name)) {
      flag = 5;
      text = name + " is not a recognized fluid name.";
      return;
    }
    // For the folder lib/ and the fluids A+B the finished text is
    // lib/FLUIDS\|HMX.BNC|A.FLD|B.FLD|, each entry closed by a bar.
    setup += name + ".FLD|";
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  if (setup.size() > MaxTextLength) {
    // Refused here because Call passes at most 255 characters, and a cut text would name an
    // incomplete list of fluids.
    flag = 99;
    text = "The fluid list of VEZUREZ6 is longer than 255 characters.";
    return;
  }
  text = setup;
  // The set-up call goes in with flag -1 and the evaluation below with 0; for both a flag above 0
  // on return is an error, while a negative one lets the request go on.
  flag = -1;
  std::fill_n(outputs.begin(), std::min<std::size_t>(outputs.size(), static_cast<std::size_t>(std::max(outputCount, 0))),
              NotAvailableValue);

  // The component count, then the set-up call.
  if (n < 1 || n > 5) {
    text = "VEZUREZ6 expects 1 to 5 components to be specified in the first calling parameter.";
    flag = 3;
    return;
  }
  std::vector<double> setupInputs{static_cast<double>(n), 3.0, 1.0};
  std::vector<double> answer;
  if (!library.Call(text, flag, 3, setupInputs, answer) || flag > 0) return;
  flag = 0;

  // The code: V1 and V2 in the order the library expects, the library's own code in input 0.
  const std::int32_t userCount = std::max(inputCount, 0);
  if (inputs.size() < static_cast<std::size_t>(userCount + n + 1)) inputs.resize(static_cast<std::size_t>(userCount + n + 1));
  const double raw = userCount >= 1 ? inputs[0] : 0;
  // Values of 1E9 and beyond, and a NaN, which fails the comparison, become -1, a code the table
  // does not have; llround is thus never given a number it cannot represent.
  long long code = std::fabs(raw) < 1E9 ? std::llround(raw) : -1;
  // With the larger digit first, the values are swapped and the digits reversed: 41 with V1 = 5
  // and V2 = 8 becomes 14 with 8 and 5. A code ending in 0, such as 80 or 100, keeps its order.
  const long long a = (code / 10) % 10, b = code % 10;
  if (code >= 0 && code < 100 && b > 0 && b < a) {
    if (userCount >= 3) std::swap(inputs[1], inputs[2]);
    code = 10 * b + a;
  }
  const TCodeRow* row = FindCode(code);
  if (row == nullptr) {
    flag = 99;
    text = "VEZUREZ6 does not recognize a calculation code of " + IntegerText(code) + ".";
    return;
  }
  inputs[0] = row->libraryCode;
  // Codes 13 and 14 share one library code, so the second value of 14 is turned into its
  // reciprocal here: 4 goes in as 0.25. It has to follow the swap, which puts that value in
  // inputs[2] for code 41 as well.
  if (code == 14 && userCount >= 3) inputs[2] = 1 / inputs[2];

  // The user's input count (a predefined mixture takes its fractions from its file).
  int expected = n + row->inputs;
  // Takes off the n - 1 fractions the user does not type for a predefined mixture: code 12 with
  // three components expects 5 inputs from a plain list but 3 here.
  if (predefined && expected > 1) expected = expected - n + 1;
  if (userCount != expected) {
    text = "VEZUREZ6 expects " + IntegerText(expected) + " inputs.";
    flag = 1;
    return;
  }

  // The mole fractions, the last one completing the sum.
  double sum = 0;
  std::int32_t libraryCount = userCount;
  if (predefined) {
    for (int i = 0; i < n - 1; ++i) {
      const double x = i < static_cast<int>(mixture.Fractions.size()) ? mixture.Fractions[static_cast<std::size_t>(i)] : 0;
      inputs[static_cast<std::size_t>(libraryCount++)] = x;
      sum += x;
    }
  } else {
    // The typed fractions are the last n - 1 inputs: with n = 3 and five inputs these are
    // inputs[3] and inputs[4]. A single fluid has none and the sum stays 0.
    for (int i = userCount - (n - 1); i < userCount; ++i) sum += inputs[static_cast<std::size_t>(i)];
    // Written as a negated range so that a NaN is refused too.
    if (!(sum >= 0 && sum <= 1)) {
      flag = 2;
      text = "Mole fractions must be greater than 0 and sum to unity.";
      return;
    }
  }
  // Two components with 0.3 typed get 0.7 here, and a single fluid gets 1.
  inputs[static_cast<std::size_t>(libraryCount++)] = 1 - sum;

  // The evaluation.
  std::vector<double> d;
  if (!library.Call(text, flag, libraryCount, inputs, d) || flag > 0) return;
  flag = 0;

  // The outputs the user asked for.
  if (row->outputs >= 0 && outputCount > row->outputsPerN * n + row->outputs) {
    // Checked only after the evaluation, so an error from the library is reported in preference to
    // this one. Code 0 has -1 in its row and skips the limit.
    text = std::string("VEZUREZ6 expects to return") + " " + IntegerText(row->outputsPerN * n + row->outputs) +
           " (or fewer) outputs.";
    flag = 4;
    return;
  }
  const auto nn = static_cast<std::size_t>(n);
  // The asked count may be smaller than the row's full set; put drops positions from wanted on, so
  // the branches below can write the full set without testing.
  const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(std::max(outputCount, 0)), outputs.size());
  auto put = [&](std::size_t position, double value) {
    if (position < wanted) outputs[position] = value;
  };
  auto putRange = [&](std::size_t firstOutput, std::size_t firstD) {
    for (std::size_t i = 0; i < nn; ++i) put(firstOutput + i, d[firstD + i]);
  };
  if (code == 0) {
    put(0, d[0]);
  } else if (code >= 1 && code <= 4) {
    // Positions shift with n. For n = 2, codes 1 and 2 read d[18], d[19], d[35] and d[36]; codes 3
    // and 4 read d[17] and d[34] in place of the first and third. The composition comes from d[49]
    // on for odd codes and from d[32] on for even ones.
    const bool enthalpyPair = code >= 3;
    put(0, d[nn + (enthalpyPair ? 15 : 16)]);
    put(1, d[nn + 17]);
    put(2, d[2 * nn + (enthalpyPair ? 30 : 31)]);
    put(3, d[2 * nn + 32]);
    putRange(4, code % 2 == 1 ? 2 * nn + 45 : nn + 30);
  } else if (code == 80) {
    putRange(0, 0);
  } else if (code == 90) {
    put(0, d[0]);
    put(1, d[1]);
  } else if (code == 100) {
    put(0, d[0]);
    put(1, d[1]);
    put(2, d[2]);
  } else {
    for (std::size_t i = 0; i < 4; ++i) put(i, d[i]);
    put(4, d[5]);
    put(5, d[6]);
    put(6, d[10]);
    put(7, d[7]);
    put(8, d[8]);
    put(9, d[9]);
    // d[10] goes out twice: as it stands at position 6 and, when it lies in 0 to 1, converted from
    // a molar to a mass share at position 10.
    double qMass = d[10];
    if (d[10] >= 0 && d[10] <= 1) {
      // The molar masses of the two phases from their compositions.
      double molarMass[2] = {0, 0};
      for (int phase = 0; phase < 2; ++phase) {
        const std::size_t from = phase == 0 ? nn + 30 : 2 * nn + 45;
        // A call of its own for each phase: the code in slot 0, the n fractions from slot 1 and
        // zeros behind them, with the same count as the evaluation.
        std::vector<double> phaseInputs(inputs.size(), 0);
        phaseInputs[0] = 19.01;
        for (std::size_t i = 0; i < nn; ++i) phaseInputs[1 + i] = d[from + i];
        std::vector<double> m;
        // Copies, so that the flag and text of the evaluation survive these extra calls; only a
        // call that got no answer passes its own on to the caller, with the outputs set so far
        // left in place.
        std::int32_t phaseFlag = flag;
        std::string phaseText = text;
        if (!library.Call(phaseText, phaseFlag, libraryCount, phaseInputs, m)) {
          flag = phaseFlag;
          text = phaseText;
          return;
        }
        molarMass[phase] = m[nn];
      }
      const double q = d[10];
      // Weights each phase's molar share by its molar mass: q = 0.5 with molarMass[1] = 44 and
      // molarMass[0] = 18 gives 22 / (22 + 9), about 0.71. A denominator of 0 leaves the molar
      // value.
      const double denominator = q * molarMass[1] + (1 - q) * molarMass[0];
      qMass = denominator != 0 ? q * molarMass[1] / denominator : d[10];
    }
    put(10, qMass);
    putRange(11, nn + 30);
    putRange(11 + nn, 2 * nn + 45);
  }
}

}  // namespace

TFluidLibraryOutcome Vezurez6(std::string& text, std::int32_t& flag, std::int32_t& inputCount, std::vector<double>& inputs,
                              std::int32_t& outputCount, std::vector<double>& outputs, const TFluidLibraryWait& wait) {
  if (flag == -1) {
    // With flag -1 the caller asks for the calling form only: the text is returned, no library is
    // loaded and flag stays -1.
    text = "Call VEZUREZ6('fluid1+fluid2+...' or 'mixture',Code,V1,V2 : T,P,rho,v,h,s,Q,Cv,Cp,w)  {Press Info to "
           "see other calling options.}";
    return TFluidLibraryOutcome::Answered;
  }
  TLoadedLibrary library(wait);  // unloaded on every way out of this function
  RunRequest(library, text, flag, inputCount, inputs, outputCount, outputs);
  return library.Outcome();
}

}  // namespace qor
