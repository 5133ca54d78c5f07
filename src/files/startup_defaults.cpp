/*
 * Settles at start-up which defaults are current and whether the program runs as a distributable
 * one. ReadDefaults calls ReadOwnProgramFile first and turns to the stored defaults file only when
 * the program file is ordinary. Either route decodes a record, passes its version to
 * MakeDefaultsCurrent and then gives the path of the file it read to SettleFileMode. The
 * distributable state is kept in globals, cleared on entry and filled only after both the block
 * and its defaults record were accepted.
 */
#include "files/startup_defaults.h"

#include <cstdint>
#include <fstream>

#include "core/diagnostics.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "core/user_state.h"
#include "files/defaults_file.h"
#include "files/distributable.h"
#include "platform/program_file.h"

namespace qor {

namespace {

// The own program file's damaged block: message 355 with what is wrong and the file's path.
bool ReportDamagedProgram(const std::string& what, const std::string& path) {
  ShowMessageBox(DiagnosticOf(msg::IOErrorEncounteredWhile, "(distributable program block: " + what + ")", path).Text,
                 MsgError, true);
  return false;
}

}  // namespace

TOwnProgramState ReadOwnProgramFile(const std::string& programFile) {
  DistributableMode = false;
  DistributableInfo = TStandAloneInfo{};
  DistributableProgramFile.clear();
  DistributableFileIndex = 1;
  UnitsBlockFile.clear();
  UnitsBlockOffset = 0;
  const std::string self = programFile.empty() ? platform::RunningProgramPath() : programFile;
  // With no path to look at, the program counts as ordinary and the start goes on to the defaults
  // file.
  if (self.empty()) return TOwnProgramState::Ordinary;
  TDistributableBlock block;
  switch (ReadDistributableBlock(self, block)) {
    case TDistributableState::Ordinary: return TOwnProgramState::Ordinary;
    case TDistributableState::Damaged:
      ReportDamagedProgram(block.Damage, self);
      return TOwnProgramState::Damaged;
    case TDistributableState::Distributable: break;
  }
  // The defaults record lies at DefaultsOffset, read as QOR.DFT would be.
  std::string bytes(DefaultsRecordSize, '\0');
  std::ifstream in(self, std::ios::binary);
  in.seekg(block.Info.DefaultsOffset);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::uint8_t version = DefaultsVersion;
  // A failed open, seek or short read shows up here, since the stream keeps its failed state. It
  // is tested first, so a partly filled buffer is not decoded.
  if (!in || !ReadDefaultsRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), true, version)) {
    ReportDamagedProgram("bad defaults record", self);
    return TOwnProgramState::Damaged;
  }
  DistributableMode = true;
  DistributableInfo = block.Info;
  DistributableProgramFile = self;
  UnitsBlockFile = self;
  UnitsBlockOffset = block.Info.UnitsOffset;
  MakeDefaultsCurrent(version);
  SettleFileMode(self);
  return TOwnProgramState::Distributable;
}

bool ReadDefaults(const std::string& programFile) {
  switch (ReadOwnProgramFile(programFile)) {
    // ReadOwnProgramFile has already shown the message, so none is added here.
    case TOwnProgramState::Damaged: return false;
    case TOwnProgramState::Distributable: return true;
    case TOwnProgramState::Ordinary: break;
  }
  // the user's stored defaults, or the shipped ones until the user stores some
  const std::string path = StateFileToRead(DefaultsFileName, ProgramFolder);
  std::string data;
  if (path.empty() || ReadFileText(path, data, 1 << 16) != 0) {
    ShowMessageBox(MessageTextOf(msg::QORDFTFileEither), MsgError, true);
    return false;
  }
  std::uint8_t version = DefaultsVersion;
  if (!ReadDefaultsRecord(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), true, version)) {
    ShowMessageBox(MessageTextOf(msg::QORDFTFileEither), MsgError, true);
    SetShippedDefaults();
    // The refused read may have set another version, which must not be applied to the shipped
    // defaults. Unlike a missing file, a refused one lets the start go on and returns true.
    version = DefaultsVersion;
  }
  MakeDefaultsCurrent(version);
  SettleFileMode(path);
  return true;
}

}  // namespace qor
