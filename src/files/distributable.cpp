/*
 * Appends unit definitions, problem files, defaults and an information record to a copy of a
 * program file, and finds and checks that block again in a finished program. A setup is checked
 * before the build writes anything; the output is assembled in one string, so that each offset in
 * the record is simply the string's length when a piece is added. Reading goes the other way: from
 * the closing number back to the record, then through the positions the record gives.
 * OpenEmbeddedProblem relies on the shared DistributableInfo, DistributableFileIndex and
 * DistributableProgramFile being set beforehand. The same record, behind a 256-byte name, also
 * serves as the .MDI form of a setup, where pages keep their places and older, shorter records are
 * still read.
 */
#include "files/distributable.h"

#include <algorithm>
#include <sys/stat.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "core/diagnostics.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/units.h"
#include "files/byte_io.h"
#include "files/defaults_file.h"
#include "files/problem_file.h"
#include "files/var_info_file.h"
#include "core/services.h"
#include "core/replace_file.h"
#include "core/text_helpers.h"
#include "platform/program_file.h"

namespace qor {

namespace {

namespace fs = std::filesystem;

// The zero-terminated text field, its ending zero included. It starts at 3, so the next field
// stands at 3 + 1024 = 1027.
constexpr std::size_t StartupTextSize = 1024;
constexpr std::size_t OffStartupText = 3;
constexpr std::size_t OffProgramSize = 1027;
constexpr std::size_t OffUnitsOffset = 1031;
constexpr std::size_t OffDefaultsOffset = 1035;
constexpr std::size_t OffFileCount = 1039;
// Six slots of 256 bytes follow from here: 1041 + 6 * 256 = 2577, where the menu texts begin. The
// offsets and help paths are laid out slot by slot in the same way, so these positions change
// together or not at all.
constexpr std::size_t OffEmbeddedName = 1041;
constexpr std::size_t OffMenuText = 2577;
constexpr std::size_t OffEmbeddedOffset = 4113;
constexpr std::size_t OffEmbeddedHelp = 4137;
// The options take one byte for each option and slot. The field reaches to 5805, which is more
// than nine options in six slots need (54 bytes); the rest stays zero.
constexpr std::size_t OffFileOptions = 5673;
constexpr std::size_t OffSplashLines = 5805;
constexpr std::size_t OffForceUS = 6718;
constexpr std::size_t StringSize = 256;

// The fields stand at odd positions such as 1027, where a direct 16- or 32-bit access would be
// misaligned, so the values are copied bytewise. They are taken in the machine's own byte order,
// which has to be little-endian to match the file.
std::int16_t I16At(const std::uint8_t* p) {
  std::int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
std::int32_t I32At(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void PutI16(std::string& b, std::size_t at, std::int16_t v) { std::memcpy(&b[at], &v, 2); }
void PutI32(std::string& b, std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); }
// Stores a length byte and then the characters, at most 255 because one byte holds the length. The
// rest of the field is not cleared: the callers pass a buffer already filled with zeros.
void PutString(std::string& b, std::size_t at, const std::string& text) {
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  b[at] = static_cast<char>(n);
  std::memcpy(&b[at + 1], text.data(), n);
}
// The length byte is read unsigned, so at most 256 bytes are touched, which is exactly one field.
// No further check of the length is needed for fields of that size.
std::string StringAt(const std::uint8_t* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// A colon also ends the folder part, so "C:plan.qor" gives "plan.qor". A path that ends in a
// separator gives an empty name.
std::string FileNameOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

TDiagnostic Fail(TMessageId id, const std::string& p1 = {}, const std::string& p2 = {}) {
  return DiagnosticOf(id, p1, p2);
}

// The fields every version of the information record keeps at the same places: version, start-up
// message, sizes and offsets, number of files.
void ReadLeadingFields(const std::uint8_t* p, TStandAloneInfo& info) {
  // The caller has already made sure that the bytes reach past the last field read here. The text
  // is searched for its zero only within its 1,024 bytes, so a record without one does not run on
  // into the sizes.
  info.InfoVersion = I16At(p);
  info.ShowStartupMsg = p[2] != 0;
  const auto* text = reinterpret_cast<const char*>(p + OffStartupText);
  info.StartupText.assign(text, strnlen(text, StartupTextSize));
  info.ProgramSize = I32At(p + OffProgramSize);
  info.UnitsOffset = I32At(p + OffUnitsOffset);
  info.DefaultsOffset = I32At(p + OffDefaultsOffset);
  info.FileCount = I16At(p + OffFileCount);
}

}  // namespace

// Writes the fields at the positions ReadStandAloneInfo reads them from; a change to one needs the
// same change in the other. Strings too long for their field are cut silently, which is why
// CheckSetupFits comes first in the build and in WriteMdiFile.
std::string StandAloneInfoBytes(const TStandAloneInfo& info) {
  // The zero fill matters: it ends the start-up text, pads the strings and fills the gaps between
  // the fields, so equal settings give equal bytes.
  std::string b(StandAloneInfoSize, '\0');
  PutI16(b, 0, info.InfoVersion);
  b[2] = info.ShowStartupMsg ? 1 : 0;
  // One byte less than the field is copied, so that a zero always follows the text.
  std::memcpy(&b[OffStartupText], info.StartupText.data(), std::min(info.StartupText.size(), StartupTextSize - 1));
  PutI32(b, OffProgramSize, info.ProgramSize);
  PutI32(b, OffUnitsOffset, info.UnitsOffset);
  PutI32(b, OffDefaultsOffset, info.DefaultsOffset);
  PutI16(b, OffFileCount, info.FileCount);
  for (std::size_t n = 0; n < EmbeddedSlots; ++n) {
    PutString(b, OffEmbeddedName + n * StringSize, info.EmbeddedName[n]);
    PutString(b, OffMenuText + n * StringSize, info.EmbeddedMenuText[n]);
    PutI32(b, OffEmbeddedOffset + n * 4, info.EmbeddedOffset[n]);
    PutString(b, OffEmbeddedHelp + n * StringSize, info.EmbeddedHelp[n]);
  }
  // Grouped by option, then by slot: with six slots, option index 2 of slot 1 stands at 5673 + 6 *
  // 2 + 1 = 5686.
  for (std::size_t k = 0; k < StandAloneOptionCount; ++k)
    for (std::size_t n = 0; n < EmbeddedSlots; ++n) b[OffFileOptions + EmbeddedSlots * k + n] = info.FileOptions[k][n] ? 1 : 0;
  for (std::size_t i = 0; i < 3; ++i) PutString(b, OffSplashLines + i * StringSize, info.SplashLines[i]);
  b[OffForceUS] = info.ForceUS ? 1 : 0;
  return b;
}

// The one size check covers all the fixed positions below, and a refusal leaves info untouched.
// Offsets and counts are taken as they stand; CheckBlock judges whether they make sense.
bool ReadStandAloneInfo(const std::uint8_t* p, std::size_t size, TStandAloneInfo& info) {
  if (p == nullptr || size < StandAloneInfoSize) return false;
  ReadLeadingFields(p, info);
  for (std::size_t n = 0; n < EmbeddedSlots; ++n) {
    info.EmbeddedName[n] = StringAt(p + OffEmbeddedName + n * StringSize);
    info.EmbeddedMenuText[n] = StringAt(p + OffMenuText + n * StringSize);
    info.EmbeddedOffset[n] = I32At(p + OffEmbeddedOffset + n * 4);
    info.EmbeddedHelp[n] = StringAt(p + OffEmbeddedHelp + n * StringSize);
  }
  for (std::size_t k = 0; k < StandAloneOptionCount; ++k)
    for (std::size_t n = 0; n < EmbeddedSlots; ++n) info.FileOptions[k][n] = p[OffFileOptions + EmbeddedSlots * k + n] != 0;
  for (std::size_t i = 0; i < 3; ++i) info.SplashLines[i] = StringAt(p + OffSplashLines + i * StringSize);
  info.ForceUS = p[OffForceUS] != 0;
  return true;
}

// Turns a typed help path into the form the record stores. "C:\docs\help\a.hlp" loses its drive,
// then its first folder, and becomes "..\help\a.hlp"; "/a.hlp" becomes "a.hlp"; "sub/a.hlp"
// becomes "../sub/a.hlp". CheckSetupFits measures this result, not the typed path, as it can be
// longer or shorter.
std::string RelativeHelpPath(const std::string& path) {
  // A help file is named relative to the folder the distributable program will stand in: a leading "..\" or
  // "../" stands for that folder when the program runs.
  std::string p = path;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!p.empty() && blank(p.front())) p.erase(p.begin());
  while (!p.empty() && blank(p.back())) p.pop_back();
  if (p.empty()) return p;
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  // The colon has to be the first one in the path, so a path that begins with a colon is not taken
  // for one with a drive.
  if (p.size() >= 2 && p[1] == ':' && p.find(':') == 1) p.erase(0, 2);  // a drive
  if (!p.empty() && separator(p.front())) {
    // the first folder level gives way to the program's folder; a file in the root keeps only its name
    p.erase(p.begin());
    // The leading separator is already gone, so this finds the end of the first folder name. That
    // separator is kept as typed, whichever of the two it is.
    const std::size_t next = p.find_first_of("\\/");
    if (next != std::string::npos) p = ".." + p.substr(next);
    return p;
  }
  // A parent step anywhere in the path, not just at its start, leaves the path as it is.
  if (p.find("..\\") == std::string::npos && p.find("../") == std::string::npos) p = "../" + p;
  return p;
}

namespace {

// The refusals of the builder, their names whole (a name in a message is never cut).
TDiagnostic TooLong(const std::string& field, std::size_t length, std::size_t most) {
  return TextDiagnostic("The " + field + " has " + std::to_string(length) + " characters, more than the " +
                        std::to_string(most) + " it may have: nothing was written.");
}
TDiagnostic NotReplaced(const std::string& file) {
  return TextDiagnostic(file + " already exists and was not replaced: the distributable program was not written.");
}
TDiagnostic CannotWriteTo(const std::string& target, const std::string& why) {
  return TextDiagnostic("The distributable program cannot be written to " + target + ": " + why);
}

// Only trailing blanks go; a leading blank stays part of the name.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// Spaces only: a leading tab is kept.
std::string WithoutLeadingBlanks(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  return text;
}

// The routine host beside the target, and the one beside the program it is copied from.
fs::path HostBeside(const std::string& file) {
  // A bare name such as "plan" has no parent folder, so the path is made absolute first and gives
  // the current folder. If that fails, the path is used as given.
  std::error_code ec;
  const fs::path absolute = fs::absolute(file, ec);
  return (ec ? fs::path(file) : absolute).parent_path() / RoutineHostProgramName;
}

// A file whose size cannot be read never counts as equal. The error size differs from that of a
// readable file, and when both fail the sizes agree but ec is set. Comparing the sizes first also
// spares reading files that cannot match.
bool SameBytes(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
  std::ifstream x(a, std::ios::binary);
  std::ifstream y(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

// A routine host to copy beside the target: the one beside the program, when there is one, it is not the
// file beside the target, and the file beside the target does not hold the same bytes already.
bool HostToCopy(const std::string& programPath, const std::string& target, fs::path& host, fs::path& copy) {
  // Both paths are set even when the answer is false. A missing copy passes the equivalence test,
  // because that test then yields false, and the last line answers true for it: there is nothing
  // yet that could hold the same bytes.
  std::error_code ec;
  host = fs::path(programPath).parent_path() / RoutineHostProgramName;
  copy = HostBeside(target);
  if (!fs::is_regular_file(host, ec) || fs::equivalent(host, copy, ec)) return false;
  return !(fs::exists(copy, ec) && SameBytes(host, copy));
}

}  // namespace

// Works on the text of the name alone; whether an existing folder stands there is checked later in
// CheckDistributableSetup. The length limit applies after trailing blanks are removed, and a name
// that is too long leaves target empty.
TResult DistributableTarget(const std::string& exeName, std::string& target) {
  // The name is used as typed: a program here needs no extension.
  target = Trimmed(exeName);
  if (target.size() > DistributableNameLimit) {
    const std::size_t length = target.size();
    target.clear();
    return TooLong("EXE Name", length, DistributableNameLimit);
  }
  // The last character may not be a separator or a colon, so "out/" and "C:" are refused. Without
  // any separator the search gives npos, which never equals the last position of a non-empty name.
  const bool names = !target.empty() && target.find_last_of("/\\:") != target.size() - 1 && target != "." &&
                     target != ".." && !target.ends_with("/.") && !target.ends_with("/..");
  if (!names) return Fail(msg::DistributableProgramNeedsFile, exeName);
  return {};
}

// Reports the first field that is too long: the start-up message before the splash lines, and
// those before the pages. For a build the program name is not measured here, because
// DistributableTarget has already done so on the trimmed name.
TResult CheckSetupFits(const TDistributableSetup& setup, bool forMdi) {
  if (forMdi && setup.ExeName.size() > DistributableNameLimit)
    return TooLong("EXE Name", setup.ExeName.size(), DistributableNameLimit);
  if (setup.StartupText.size() > DistributableStartupTextLimit)
    return TooLong("startup message", setup.StartupText.size(), DistributableStartupTextLimit);
  for (std::size_t i = 0; i < setup.SplashLines.size(); ++i)
    if (setup.SplashLines[i].size() > DistributableNameLimit)
      return TooLong("splash screen message line " + std::to_string(i + 1), setup.SplashLines[i].size(),
                     DistributableNameLimit);
  for (std::size_t n = 0; n < MaxEmbeddedFiles; ++n) {
    const TEmbeddedProblem& page = setup.Pages[n];
    // A build leaves out a page without a path, so its texts may have any length. An .MDI file
    // keeps such a page, and its texts are measured.
    if (!forMdi && page.Path.empty()) continue;
    const std::string of = " of File " + std::to_string(n + 1);
    // Each text is measured in the form in which it will be stored. A 300-character path that ends
    // in "plan.qor" passes for a build, which stores 8 characters, but fails for an .MDI file,
    // which stores the whole path.
    const std::string name = forMdi ? page.Path : FileNameOf(page.Path);
    const std::string help = forMdi ? page.Help : RelativeHelpPath(page.Help);
    const std::string menu = forMdi ? page.MenuText : WithoutLeadingBlanks(page.MenuText);
    if (name.size() > DistributableNameLimit) return TooLong("file name" + of, name.size(), DistributableNameLimit);
    if (help.size() > DistributableNameLimit) return TooLong("help file" + of, help.size(), DistributableNameLimit);
    if (menu.size() > DistributableNameLimit) return TooLong("menu text" + of, menu.size(), DistributableNameLimit);
  }
  return {};
}

std::vector<std::string> DistributableFilesReplaced(const TDistributableSetup& setup, const std::string& programPath) {
  std::vector<std::string> replaced;
  std::string target;
  // A name that cannot be used gives an empty list rather than a failure; the build reports the
  // name itself.
  if (!DistributableTarget(setup.ExeName, target)) return replaced;
  std::error_code ec;
  // The status is that of the name itself, without following a link, so a link to a missing file
  // also counts as something that would be replaced.
  if (fs::exists(fs::symlink_status(target, ec))) replaced.push_back(target);
  fs::path host, copy;
  if (HostToCopy(programPath, target, host, copy) && fs::exists(fs::symlink_status(copy, ec)))
    replaced.push_back(copy.string());
  return replaced;
}

// Gives the first refusal found and writes nothing. The name comes first because the later tests
// need a usable target; the build calls this again before it touches a file.
TResult CheckDistributableSetup(const TDistributableSetup& setup, const std::string& programPath,
                                const std::string& runningProgram) {
  std::string target;
  if (const TResult named = DistributableTarget(setup.ExeName, target); !named) return named;
  if (const TResult fits = CheckSetupFits(setup, false); !fits) return fits;
  // The copy is made from the program file; writing it over the running program (or over the file being
  // copied) would destroy the source while it is read.
  if (platform::SameFile(target, runningProgram) || platform::SameFile(target, programPath))
    return Fail(msg::DistributableProgramCannotWritten, target);
  // Nor is it written over a problem it carries, nor under the name of the routine host that goes beside it.
  for (const TEmbeddedProblem& page : setup.Pages)
    if (!page.Path.empty() && platform::SameFile(target, page.Path))
      return CannotWriteTo(target, "it is the problem file " + page.Path + ".");
  std::error_code ec;
  // DistributableTarget sees only the text, so a name such as "out" that belongs to an existing
  // folder is caught here.
  if (fs::is_directory(target, ec)) return CannotWriteTo(target, "it is a folder.");
  if (fs::path(target).filename() == RoutineHostProgramName)
    return CannotWriteTo(target, "the program the external routine libraries run in is written beside the "
                                 "distributable program under that name.");
  return {};
}

// The order is what protects the files: checks, consent to replace, presence of the problem files,
// the whole output in memory, and only then the target. Each failure up to that point returns with
// the disk unchanged.
TResult BuildDistributableProgram(const TDistributableSetup& setup, const std::string& programPath,
                               const std::string& runningProgram, TStandAloneInfo* built, bool replaceExisting) {
  if (const TResult fit = CheckDistributableSetup(setup, programPath, runningProgram); !fit) return fit;
  std::string target;
  // The result needs no test, since the same name has just passed in CheckDistributableSetup; this
  // call only fetches the trimmed target.
  DistributableTarget(setup.ExeName, target);
  // The loop returns on its first pass, so the failure names the first file in the list; an empty
  // list lets the build go on.
  if (!replaceExisting)
    for (const std::string& file : DistributableFilesReplaced(setup, programPath))
      return NotReplaced(file);
  // Every problem file is there before anything is written.
  for (const TEmbeddedProblem& page : setup.Pages) {
    std::error_code ec;
    if (!page.Path.empty() && !fs::is_regular_file(page.Path, ec)) return Fail(msg::FileNotFound, page.Path);
  }
  std::ifstream program(programPath, std::ios::binary);
  if (!program) return Fail(msg::IOErrorEncounteredWhile, "open failed", programPath);
  std::string bytes((std::istreambuf_iterator<char>(program)), std::istreambuf_iterator<char>());
  if (program.bad() || bytes.empty()) return Fail(msg::IOErrorEncounteredWhile, "read failed", programPath);

  // The whole file is made in memory: the program, then the block.
  const auto position = [&bytes] { return static_cast<std::int32_t>(bytes.size()); };
  TStandAloneInfo info;
  info.ShowStartupMsg = setup.ShowStartupMsg;
  info.StartupText = setup.StartupText;
  info.ForceUS = setup.ForceUS;
  info.SplashLines = setup.SplashLines;
  info.ProgramSize = position();
  // The units follow the program directly, so both fields hold the same number. CheckBlock refuses
  // a file in which they differ.
  info.UnitsOffset = position();
  const std::vector<std::uint8_t> units = WriteUnitsBlock(UnitList);
  bytes.append(units.begin(), units.end());
  for (const TEmbeddedProblem& page : setup.Pages) {
    if (page.Path.empty()) continue;
    std::ifstream file(page.Path, std::ios::binary);
    if (!file) return Fail(msg::FileNotFound, page.Path);
    // The slot comes from the running count and not from the page number. With pages 1, 3 and 5
    // filled, the problems land in slots 0, 1 and 2, and the unused slots keep no position.
    const std::size_t n = static_cast<std::size_t>(info.FileCount);
    ++info.FileCount;
    info.EmbeddedHelp[n] = RelativeHelpPath(page.Help);
    info.EmbeddedMenuText[n] = WithoutLeadingBlanks(page.MenuText);
    // Taken before the file's bytes are added. No length is stored: a problem ends where the next
    // one or the defaults record begins.
    info.EmbeddedOffset[n] = position();
    info.EmbeddedName[n] = FileNameOf(page.Path);
    bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) return Fail(msg::IOErrorEncounteredWhile, "read failed", page.Path);
    for (std::size_t k = 0; k < StandAloneOptionCount; ++k) info.FileOptions[k][n] = page.Options[k];
  }
  // What is appended next has to be exactly DefaultsRecordSize bytes long, because CheckBlock
  // expects the information record right behind it.
  info.DefaultsOffset = position();
  WriteDefaultsFile(&bytes);
  // The record can only be made now that the last offset is known. It and the closing number stand
  // at a fixed distance from the end of the file, which is how a reader finds them without knowing
  // the program's size.
  bytes += StandAloneInfoBytes(info);
  const std::int32_t magic = DistributableMagic;
  bytes.append(reinterpret_cast<const char*>(&magic), 4);
  if (const int code = WriteFileReplacing(target, bytes); code != 0)
    return Fail(msg::IOErrorEncounteredWhile, IOFailureReason(code), target);
  // A program's mode: everyone may read and run it, as far as the user's file-creation mask allows.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // The mask can be read only by setting it, hence the pair of calls above that puts it straight
  // back. With a mask of 022 the mode becomes 0755.
  if (::chmod(target.c_str(), static_cast<mode_t>(0777 & ~mask)) != 0)
    return Fail(msg::IOErrorEncounteredWhile, "cannot make the file a program", target);
  // The external routine libraries run in qor-routine-host beside the program that calls them: the one
  // beside the program copied goes beside the copy (unless the same one stands there already).
  fs::path host, hostCopy;
  // Asked again here rather than remembered from the replacement check, and it fills both paths.
  // When it says no, there is either no host to copy or the right one already stands beside the
  // target.
  if (HostToCopy(programPath, target, host, hostCopy)) {
    std::ifstream in(host, std::ios::binary);
    const std::string hostBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || hostBytes.empty())
      return Fail(msg::IOErrorEncounteredWhile, "read failed", host.string());
    if (const int code = WriteFileReplacing(hostCopy.string(), hostBytes); code != 0)
      return Fail(msg::IOErrorEncounteredWhile, IOFailureReason(code), hostCopy.string());
    if (::chmod(hostCopy.c_str(), static_cast<mode_t>(0777 & ~mask)) != 0)
      return Fail(msg::IOErrorEncounteredWhile, "cannot make the file a program", hostCopy.string());
  }
  // The caller's record is filled only after everything has succeeded; on a failure it keeps what
  // it held.
  if (built != nullptr) *built = info;
  return {};
}

namespace {

// The check of a block over a source of size bytes that readAt(offset, out, n) reads from.
TDistributableState CheckBlock(std::int64_t size, const std::function<bool(std::int64_t, void*, std::size_t)>& readAt,
                               TDistributableBlock& block) {
  // Works from the end of the file towards the front, and each test relies on the ones before it.
  // The readers differ only in readAt, which has to answer false for a range outside the source,
  // since the offsets tried here may come from a damaged record.
  block = TDistributableBlock{};
  std::int32_t magic = 0;
  const auto damaged = [&](const std::string& what) {
    block.Damage = what;
    return TDistributableState::Damaged;
  };
  if (size < 4 || !readAt(size - 4, &magic, 4) || magic != DistributableMagic) {
    // Bytes after the end of an executable image without the closing number: an appended block that
    // was cut or damaged at its end.
    const std::int64_t image = platform::ProgramImageSize(readAt);
    // A file longer than its executable image carries something extra, which is reported as
    // damage. When no image size is found, or nothing follows the image, the file counts as
    // ordinary.
    if (image > 0 && size > image) return damaged("the appended block has no closing number");
    return TDistributableState::Ordinary;
  }
  if (size < static_cast<std::int64_t>(StandAloneTailSize)) return damaged("the information record is cut");
  // The tail is 6,729 + 4 = 6,733 bytes, so in a file of 1,000,000 bytes the record begins at
  // 993,267.
  const std::int64_t recordAt = size - static_cast<std::int64_t>(StandAloneTailSize);
  std::vector<std::uint8_t> record(StandAloneInfoSize);
  if (!readAt(recordAt, record.data(), record.size()) || !ReadStandAloneInfo(record.data(), record.size(), block.Info))
    return damaged("the information record cannot be read");
  const TStandAloneInfo& info = block.Info;
  if (info.InfoVersion != StandAloneInfoVersion) return damaged("unknown record version");
  if (info.FileCount < 0 || info.FileCount > static_cast<std::int16_t>(MaxEmbeddedFiles)) return damaged("bad number of problems");
  if (info.ProgramSize <= 0 || info.UnitsOffset != info.ProgramSize) return damaged("bad position of the units");
  // Added in 64 bits, because a damaged offset near the 32-bit limit would overflow in the sum.
  // The defaults record has to end exactly where the information record begins.
  if (static_cast<std::int64_t>(info.DefaultsOffset) + static_cast<std::int64_t>(DefaultsRecordSize) != recordAt)
    return damaged("bad position of the defaults");
  // The units block: its count and records end where the first problem (or the defaults) begins.
  std::int16_t count = -1;
  if (!readAt(info.UnitsOffset, &count, 2) || count < 0) return damaged("bad units block");
  // For the moment, end is the first byte behind the units block. In the loop below it becomes the
  // lowest offset the next problem may have.
  std::int64_t end = static_cast<std::int64_t>(info.UnitsOffset) + 2 + static_cast<std::int64_t>(UnitRecordSize) * count;
  for (std::size_t n = 0; n < EmbeddedSlots; ++n) {
    const std::int32_t offset = info.EmbeddedOffset[n];
    // Unused slots have to hold 0, since OpenEmbeddedProblem takes 0 to mean that a slot is empty.
    if (n >= static_cast<std::size_t>(info.FileCount)) {
      if (offset != 0) return damaged("a problem beyond the number of problems");
      continue;
    }
    // The first problem has to start exactly behind the units. The later ones can only be checked
    // for rising order, and for lying before the defaults, because their lengths are not stored.
    if ((n == 0 && offset != end) || offset < end || offset >= info.DefaultsOffset)
      return damaged("bad position of problem " + std::to_string(n + 1));
    // Each problem takes at least one byte: after one at 5000 the next may begin at 5001, but a
    // second one at 5000 is refused.
    end = static_cast<std::int64_t>(offset) + 1;
  }
  // Without problems the loop has left end behind the units, and the defaults have to begin right
  // there.
  if (info.FileCount == 0 && end != info.DefaultsOffset) return damaged("bad units block");
  // The defaults record carries its version byte.
  std::uint8_t version = 0;
  if (!readAt(static_cast<std::int64_t>(info.DefaultsOffset) + 1707, &version, 1) || version != DefaultsVersion)
    return damaged("bad defaults record");
  return TDistributableState::Distributable;
}

}  // namespace

// A file that cannot be opened is reported as Ordinary, with an empty block, and not as Damaged.
TDistributableState ReadDistributableBlock(const std::string& programPath, TDistributableBlock& block) {
  block = TDistributableBlock{};
  // Opened at its end, so that the first position asked for is the size of the file.
  std::ifstream in(programPath, std::ios::binary | std::ios::ate);
  if (!in) return TDistributableState::Ordinary;
  const std::int64_t size = in.tellg();
  return CheckBlock(size, [&](std::int64_t offset, void* out, std::size_t n) {
    if (offset < 0 || offset + static_cast<std::int64_t>(n) > size) return false;
    // A read that failed earlier leaves the stream in a failed state, in which later reads would
    // fail as well.
    in.clear();
    in.seekg(offset);
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
    return static_cast<bool>(in);
  }, block);
}

// The bytes are needed only during the call: the strings in block are copies and do not point into
// them.
TDistributableState ReadDistributableBlockOf(std::string_view bytes, TDistributableBlock& block) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  return CheckBlock(size, [&](std::int64_t offset, void* out, std::size_t n) {
    if (offset < 0 || offset + static_cast<std::int64_t>(n) > size) return false;
    std::memcpy(out, bytes.data() + offset, n);
    return true;
  }, block);
}

std::int16_t VariantOfCommandLine(const std::vector<std::string>& parameters) {
  // Only the character after the slash counts, so "/2abc" gives 2 and "/12" gives 1. A parameter
  // such as "/9" is passed over and the next one is tried.
  for (const std::string& p : parameters)
    if (p.size() >= 2 && p[0] == '/' && p[1] >= '1' && p[1] <= '5') return static_cast<std::int16_t>(p[1] - '0');
  return 1;
}

// The first dot counts, not the last: "plan.v2.exe" gives "plan". A name without a dot is kept
// whole.
std::string DistributableTitle(const std::string& programFile) {
  std::string name = FileNameOf(programFile);
  if (const std::size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  return name;
}

TResult OpenEmbeddedProblem() {
  const TStandAloneInfo& info = DistributableInfo;
  // The index counts from 1 and is forced into 1 to 5 before it is used for a slot. As the builder
  // fills the slots without gaps, stepping down ends at the last problem: index 5 in a program
  // with two problems becomes 2.
  std::int16_t n = std::clamp<std::int16_t>(DistributableFileIndex, 1, static_cast<std::int16_t>(MaxEmbeddedFiles));
  while (n > 1 && info.EmbeddedOffset[static_cast<std::size_t>(n - 1)] == 0) --n;
  DistributableFileIndex = n;
  const std::size_t slot = static_cast<std::size_t>(n - 1);
  const std::int32_t offset = info.EmbeddedOffset[slot];
  if (offset <= 0) return Fail(msg::FileNotFound, "problem " + std::to_string(n) + " of " + DistributableProgramFile);
  // The problem ends where the next piece begins: the next problem, else the defaults record.
  std::int32_t end = info.DefaultsOffset;
  // With offsets 5000 and 7500 the first problem has 2,500 bytes. The last one finds 0 in the next
  // slot, or no further slot, and runs up to the defaults record.
  if (slot + 1 < EmbeddedSlots && info.EmbeddedOffset[slot + 1] > offset) end = info.EmbeddedOffset[slot + 1];
  std::ifstream in(DistributableProgramFile, std::ios::binary);
  // An end at or before the offset gives an empty buffer, which is refused below; without this
  // test the negative difference would turn into a huge size.
  std::vector<char> bytes(end > offset ? static_cast<std::size_t>(end - offset) : 0);
  // The opening is not tested on its own: if it failed, the read below fails too and reports it.
  in.seekg(offset);
  if (bytes.empty() || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    const TDiagnostic failed = DiagnosticOf(msg::IOErrorEncounteredWhile, "read failed", DistributableProgramFile);
    ShowMessageBox(failed.Text, MsgError, true);
    return failed;
  }
  const std::string name = info.EmbeddedName[slot];
  // the problem reader leaves its failure pending
  if (!OpenProblemBytes(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), false))
    return PendingDiagnostic();
  // Variable information kept beside the program under the problem's name.
  const std::string upper = UpperCase1252(name);
  // The capitals serve only to find the extension in any spelling. The position is then applied to
  // the name as stored, so "Beam.qor" leads to "Beam.VAR". This needs the capitals to keep each
  // character in its place.
  if (const std::size_t at = upper.find(".QOR"); at != std::string::npos) {
    std::string found;
    if (FindFileOnPath(name.substr(0, at) + ".VAR", &found)) {
      // A damaged file is told and the problem stays open with the lines read before the damage; what the
      // lookups of its names leave pending is passed over.
      if (const TResult read = ReadVarInfoFile(MainModule, found, true, false); !read)
        ShowMessageBox(read.Failure.Text, MsgError, true);
      // Done whether or not the variable file was read without damage, since the problem stays
      // open in both cases.
      AddSearchDirectory(fs::path(found).parent_path().string());
      ClearPendingError();
    }
  }
  return {};
}

// Here the slot is the page number: page 3 alone stays in slot 2, whereas a build would move it to
// slot 0. The texts are cut to their fields, which loses nothing after CheckSetupFits has passed
// with forMdi set.
TStandAloneInfo MdiRecordOf(const TDistributableSetup& setup) {
  TStandAloneInfo info;
  info.ShowStartupMsg = setup.ShowStartupMsg;
  info.StartupText = setup.StartupText.substr(0, StartupTextSize - 1);
  info.ForceUS = setup.ForceUS;
  for (std::size_t i = 0; i < 3; ++i) info.SplashLines[i] = setup.SplashLines[i].substr(0, 255);
  info.FileCount = static_cast<std::int16_t>(MaxEmbeddedFiles);
  for (std::size_t n = 0; n < MaxEmbeddedFiles; ++n) {
    const TEmbeddedProblem& page = setup.Pages[n];
    info.EmbeddedName[n] = page.Path.substr(0, 255);
    info.EmbeddedMenuText[n] = page.MenuText.substr(0, 255);
    info.EmbeddedHelp[n] = page.Help.substr(0, 255);
    for (std::size_t k = 0; k < StandAloneOptionCount; ++k) info.FileOptions[k][n] = page.Options[k];
  }
  return info;
}

// Takes over the settings and pages but not the file count or the offsets, which mean nothing to a
// setup. ExeName stays as it is, because it stands outside the record and ReadMdiBytes sets it.
void ApplyMdiRecord(const TStandAloneInfo& info, TDistributableSetup& setup) {
  setup.ShowStartupMsg = info.ShowStartupMsg;
  setup.StartupText = info.StartupText;
  setup.ForceUS = info.ForceUS;
  setup.SplashLines = info.SplashLines;
  for (std::size_t n = 0; n < MaxEmbeddedFiles; ++n) {
    TEmbeddedProblem& page = setup.Pages[n];
    page.Path = info.EmbeddedName[n];
    page.MenuText = info.EmbeddedMenuText[n];
    page.Help = info.EmbeddedHelp[n];
    for (std::size_t k = 0; k < StandAloneOptionCount; ++k) {
      // The option's number counts from 1 and the array from 0. A record below version 2 does not
      // keep this option, so its byte must not overwrite the value in setup.
      if (k == OptionFitDiagrams - 1 && info.InfoVersion < 2) continue;
      page.Options[k] = info.FileOptions[k][n];
    }
  }
}

// The file is 256 + 6,729 = 6,985 bytes long, whatever the setup holds.
std::string MdiFileBytes(const TDistributableSetup& setup) {
  std::string bytes(StringSize, '\0');
  PutString(bytes, 0, setup.ExeName);
  return bytes + StandAloneInfoBytes(MdiRecordOf(setup));
}

TResult WriteMdiFile(const std::string& path, const TDistributableSetup& setup) {
  // Has to come before the bytes are made, because making them would cut a long text without a
  // word.
  if (const TResult fits = CheckSetupFits(setup, true); !fits) return fits;
  if (const int code = WriteFileReplacing(path, MdiFileBytes(setup)); code != 0)
    return Fail(msg::IOErrorEncounteredWhile, IOFailureReason(code), path);
  return {};
}

namespace {

// The older record of versions 1 and 2 (strings of 80 and 128 characters).
void ReadOldStandAloneInfo(const std::uint8_t* p, TStandAloneInfo& info) {
  // The caller has checked that the older record is there in full. The order of the fields is that
  // of the current record; only the string sizes, and with them the positions, differ.
  ReadLeadingFields(p, info);
  // A length byte beyond its field is cut to the field.
  const auto stringAt = [p](std::size_t at, std::size_t size) {
    // These fields are shorter than a length byte can claim: in an 81-byte field a length of 200
    // is cut to 80. Without the cut the text would run on into the next field.
    return std::string(reinterpret_cast<const char*>(p + at + 1), std::min<std::size_t>(p[at], size - 1));
  };
  // The positions follow from six slots: 1041 + 6 * 81 = 1527 for the menu texts, 1527 + 6 * 129 =
  // 2301 for the offsets, 2301 + 24 = 2325 for the help paths.
  for (std::size_t n = 0; n < EmbeddedSlots; ++n) {
    info.EmbeddedName[n] = stringAt(1041 + n * 81, 81);
    info.EmbeddedMenuText[n] = stringAt(1527 + n * 129, 129);
    info.EmbeddedOffset[n] = I32At(p + 2301 + n * 4);
    info.EmbeddedHelp[n] = stringAt(2325 + n * 81, 81);
  }
  for (std::size_t k = 0; k < StandAloneOptionCount; ++k)
    for (std::size_t n = 0; n < EmbeddedSlots; ++n) info.FileOptions[k][n] = p[2811 + EmbeddedSlots * k + n] != 0;
  for (std::size_t i = 0; i < 3; ++i) info.SplashLines[i] = stringAt(2943 + i * 81, 81);
  info.ForceUS = p[3331] != 0;
}

}  // namespace

TResult ReadMdiBytes(std::string_view bytes, TDistributableSetup& setup, const std::string& path) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The version decides how long the file has to be, so first only the name field and the two
  // version bytes are required.
  if (bytes.size() < StringSize + 2) return Fail(msg::IOErrorEncounteredWhile, "the file is too short", path);
  const std::int16_t version = I16At(p + StringSize);
  // Whatever lies below 3, zero and negative numbers included, is read as the older record.
  const std::size_t need = version >= 3 ? StandAloneInfoSize : OldStandAloneInfoSize;
  if (bytes.size() < StringSize + need) return Fail(msg::IOErrorEncounteredWhile, "the file is too short", path);
  // Read into a record of its own, so that setup is changed only after both length checks have
  // passed.
  TStandAloneInfo info;
  if (version >= 3) {
    ReadStandAloneInfo(p + StringSize, need, info);
  } else {
    ReadOldStandAloneInfo(p + StringSize, info);
  }
  setup.ExeName = StringAt(p);
  ApplyMdiRecord(info, setup);
  return {};
}

TResult ReadMdiFile(const std::string& path, TDistributableSetup& setup) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(msg::FileNotFound, path);
  std::string bytes;
  char buffer[4096];
  // A short last piece makes the read fail but still has a count, so it is kept, and the next pass
  // counts 0 and ends the loop. Reading stops once 6,985 bytes are there: two buffers of 4,096 are
  // enough, and what follows in a longer file is ignored.
  while (bytes.size() < StringSize + StandAloneInfoSize && in.read(buffer, sizeof buffer).gcount() > 0)
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  return ReadMdiBytes(bytes, setup, path);
}

}  // namespace qor
