/*
 * Loads, checks, converts and writes the default settings. A record goes from bytes into local
 * copies, then into the stored copies (DefaultPreferences and the like), and only
 * MakeDefaultsCurrent carries those into the settings in force. SetShippedDefaults fills the same
 * stored copies without a file, and WriteDefaultsRecord writes from them. The version read must be
 * handed on to MakeDefaultsCurrent, as part of the conversion happens there. ReadDefaultVarInfo
 * has to run after it, or its rows would be overwritten by the stored ones.
 */
#include "files/defaults_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/replace_file.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/user_state.h"
#include "files/byte_io.h"
#include "files/preferences_block.h"
#include "files/problem_file.h"
#include "platform/program_file.h"

namespace qor {

namespace {

constexpr std::size_t OldUnitSettingsBytes = 15;
constexpr std::size_t UnitSettingsBytes = 32;
constexpr std::size_t StopCriteriaBytes = 28;
constexpr std::size_t VarInfoBytes = 26 * 64;
constexpr std::size_t OldPreferencesBytes = 33;
// The notice count and 11 ids, 12 words of 2 bytes.
constexpr std::size_t NoticeBytes = 24;
[[maybe_unused]] constexpr std::size_t ReservedWordsOffset = 16;  // the reserved words of the unit settings
constexpr const char* DvidFileName = "QOR_DFLT.DVI";

// Preferences offsets the conversions and the integration settings use.
constexpr std::size_t OffMinStep = 84, OffMaxStep = 94, OffReduceError = 104, OffIncreaseError = 114;
constexpr std::size_t OffFixedStep = 174, OffStepInterval = 160;
constexpr std::size_t OffCommentColor1 = 124, OffCommentColor2 = 126;

// The size of a whole QOR.DFT file of a version.
std::size_t FileSizeOfVersion(std::uint8_t v) {
  // The part all versions share, up to and including the version byte: 15 + 28 + 1664 + 1 = 1708
  // bytes. The whole file is then 1727 bytes up to version 2, 1767 for 3 and 4, 1988 for 5 to 12,
  // and 2020 for 13.
  const std::size_t head = OldUnitSettingsBytes + StopCriteriaBytes + VarInfoBytes + 1;
  if (v <= 2) return head + 17 + 1 + 1;
  const std::size_t units = v > 12 ? UnitSettingsBytes : 0;
  const std::size_t prefs = v > 4 ? TPreferences::Size : OldPreferencesBytes;
  return head + units + prefs + 1 + 1 + NoticeBytes;
}

void SetExtendedAt(TPreferences& p, std::size_t offset, Extended v) { WriteExtended10(v, &p.Bytes[offset]); }
Extended ExtendedAt(const TPreferences& p, std::size_t offset) { return ReadExtended10(&p.Bytes[offset]); }

// The defaults of the preferences fields that files of version 4 and older lack.
void ApplyOldVersionDefaults(TPreferences& p) {
  // The old block ends at byte 32, so the fields it lacks begin at 33. Offsets not set here keep
  // what the caller's record held before.
  p.SetWord(33, 300);
  p.SetWord(35, 200);
  p.SetWord(37, 90);
  p.SetWord(39, 30);
  // Four runs of four words, at 41, 49, 57 and 65; only the last run starts at 10.
  for (int i = 0; i < 4; ++i) {
    p.SetWord(41 + 2 * i, 0);
    p.SetWord(49 + 2 * i, 0);
    p.SetWord(57 + 2 * i, 0);
    p.SetWord(65 + 2 * i, 10);
  }
  p.SetWord(73, 0);
  p.SetByte(75, 0);
  p.SetWord(76, -1);
  p.SetWord(78, 9);
  p.SetWord(80, 5);
  p.SetWord(82, 3);
  for (const std::size_t o : {144, 145, 146, 147, 149, 151}) p.SetByte(o, 0);
  p.SetByte(150, 2);
  p.SetByte(152, 1);
  p.SetByte(153, 0);
  p.SetWord(158, 0);
  p.SetWord(162, 0);
  p.SetWord(164, 0);
  for (int i = 0; i < 4; ++i) p.SetWord(166 + 2 * i, 0);
  // Six 10-byte reals, at offsets 184 to 243.
  for (int i = 0; i < 6; ++i) SetExtendedAt(p, 184 + 10 * i, 0);
}

// Every field of a record within the range the program gives it: a file with bytes changed at random is
// refused as a whole (and the shipped defaults used) rather than taken in part.
bool UnitSettingsInRange(const TUnitSettings& u) {
  const std::uint8_t pressureUnits = u.UnitSystem == 0 ? 3 : 1;  // Pa and MPa only in SI
  return u.UnitSystem <= 1 && u.MolarUnits <= 1 && u.TemperatureUnit <= 1 && u.PressureUnit <= pressureUnits &&
         u.AngleUnit <= 1 && u.EnergyUnit <= 1;
}

// Zero is allowed for the residual, the change and the time, but at least one iteration is
// required. An infinite limit is refused.
bool StopCriteriaInRange(const TStopCriteria& c) {
  return std::isfinite(c.MaxResidual) && c.MaxResidual >= 0 && std::isfinite(c.MaxChange) && c.MaxChange >= 0 &&
         c.MaxIterations >= 1 && c.MaxElapsedTime >= 0;
}

bool DefaultVarInfoInRange(const TDefaultVarInfoBlock& block) {
  // Rows count from 1. Equal lower and upper limits pass, and a guess outside its limits is not
  // refused.
  for (std::size_t row = 1; row <= 26; ++row) {
    const TDefaultVarInfo& d = block[row];
    if (!std::isfinite(d.Guess) || !std::isfinite(d.Lower) || !std::isfinite(d.Upper) || d.Lower > d.Upper) return false;
    if (d.Style > StyleString || d.Digits < 0 || d.Digits > 9) return false;
  }
  return true;
}

// The on/off bytes of the preferences block (read as on when not 0).
constexpr std::size_t PreferenceFlags[] = {
    TPreferences::OffUseArraysWindow,      TPreferences::OffShowRoutineValues, TPreferences::OffTableSumRow,
    TPreferences::OffDisplaySubscripts,    TPreferences::OffDefaultUseRichardson, TPreferences::OffWarningsEnabled,
    TPreferences::OffComplexMode,          TPreferences::OffImaginaryJ,        TPreferences::OffCheckUnitsAutomatically};

bool PreferencesInRange(const TPreferences& p, std::uint8_t v) {
  if (v <= 4) return true;  // the short blocks of old files are converted field by field
  for (const std::size_t flag : PreferenceFlags)
    if (p.Byte(flag) > 1) return false;
  if (p.Word(TPreferences::OffAutosaveMinutes) < 0) return false;
  if (v < 9) return true;  // older files take the integration settings from the program
  for (const std::size_t offset : {OffMinStep, OffMaxStep, OffReduceError, OffIncreaseError}) {
    // The finite test is needed besides the sign test, since a NaN is not <= 0 and would pass that
    // one.
    const Extended value = ExtendedAt(p, offset);
    if (!std::isfinite(value) || value <= 0) return false;
  }
  // The fixed step may be negative, as the program's own -0.004 is; the interval must be at least
  // 1.
  return std::isfinite(ExtendedAt(p, OffFixedStep)) && p.Word(OffStepInterval) >= 1;
}

}  // namespace

// Works on the current copies and leaves the stored ones as they are, so the changes for old
// versions made here do not reach a record written later from DefaultPreferences.
void MakeDefaultsCurrent(std::uint8_t v) {
  if (v >= 9) {
    IntegrationSettings.MinStepFraction = ExtendedAt(DefaultPreferences, OffMinStep);
    IntegrationSettings.MaxStepFraction = ExtendedAt(DefaultPreferences, OffMaxStep);
    IntegrationSettings.ReduceStepError = ExtendedAt(DefaultPreferences, OffReduceError);
    IntegrationSettings.IncreaseStepError = ExtendedAt(DefaultPreferences, OffIncreaseError);
    IntegrationSettings.FixedStepFraction = ExtendedAt(DefaultPreferences, OffFixedStep);
    IntegrationSettings.StepCheckInterval = DefaultPreferences.Word(OffStepInterval);
  } else {
    // Records before version 9 carry no integration settings, so fixed values stand in for them.
    IntegrationSettings.StepCheckInterval = 5;
    IntegrationSettings.MinStepFraction = 0.0005L;
    IntegrationSettings.MaxStepFraction = 0.02L;
    IntegrationSettings.ReduceStepError = 0.001L;
    IntegrationSettings.IncreaseStepError = 1E-5L;
    IntegrationSettings.FixedStepFraction = -0.004L;
  }

  // Must come before the adjustments below, which change Preferences and would be lost under this
  // copy.
  UnitSettings = DefaultUnitSettings;
  StopCriteria = DefaultStopCriteria;
  DefaultVarInfo = StoredDefaultVarInfo;
  Preferences = DefaultPreferences;

  // There may be no main program yet when the defaults are loaded.
  if (MainModule != nullptr) MainModule->ComplexMode = Preferences.ComplexMode() ? 1 : 0;
  ImaginaryUnit = Preferences.Byte(TPreferences::OffImaginaryJ) != 0 ? "j" : "i";
  PolarSeparator = '<';
  Preferences.SetWord(OffCommentColor1, 1);
  Preferences.SetWord(OffCommentColor2, 2);
  // Versions before 6 lack the words from 124 to 142 and at 154 and 156, so these are derived from
  // bytes 0, 1 and 4. This also replaces the two comment colors set just above when byte 1 is at
  // most 3.
  if (v < 6) {
    TPreferences& p = Preferences;
    // The row is byte 1, the columns are the words at 124, 126, 128 and 130: a byte of 2 gives 1,
    // 2, 1, 1.
    static constexpr std::int16_t byBlue[4][4] = {{0, 0, 0, 0}, {1, 2, 0, 0}, {1, 2, 1, 1}, {1, 2, 2, 2}};
    const std::uint8_t blue = p.Byte(1);
    if (blue <= 3)
      for (int i = 0; i < 4; ++i) p.SetWord(124 + 2 * static_cast<std::size_t>(i), byBlue[blue][i]);
    p.SetWord(154, 0);
    p.SetWord(156, 2);
    const std::uint8_t b4 = p.Byte(4);
    p.SetWord(132, (b4 == 1 || b4 == 2) ? 2 : 0);
    p.SetWord(134, (b4 == 1 || b4 == 2) ? 1 : 0);
    p.SetWord(136, 0);
    p.SetWord(140, 0);
    static constexpr std::int16_t byZero[4][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 2}};
    // For versions 0 to 2, ReadDefaultsRecord put the version itself in byte 0, so version 2 takes
    // the row 1, 1. A value above 3 leaves both words alone.
    const std::uint8_t b0 = p.Byte(0);
    if (b0 <= 3) {
      p.SetWord(138, byZero[b0][0]);
      p.SetWord(142, byZero[b0][1]);
    }
  }
  MaxVariables = 10000;
  // The steps add up: version 8 gets all three, version 11 only the last.
  if (v < 10) Preferences.SetWord(TPreferences::OffAutosaveMinutes, 10);
  if (v < 11) Preferences.SetAutoCheckUnits(true);
  if (v < 12) Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
}

// Relies on ProgramFolderWritable as ReadDefaultsRecord or SetShippedDefaults left it, so it must
// follow them.
void SettleFileMode(const std::string& path) {
  if (ProgramFolderWritable) {
    DefaultFileReadOnly = false;
    return;
  }
  DefaultFileReadOnly = false;
  ProgramFolderWritable = true;
  // Opening without O_CREAT or O_TRUNC leaves the file's contents alone and creates nothing; a
  // missing file therefore counts as read-only.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    DefaultFileReadOnly = true;
    ProgramFolderWritable = false;
    return;
  }
  ::close(fd);
}

namespace {

// The program's own integration step settings into a preferences record.
void SetProgramIntegrationSettings(TPreferences& p) {
  // A fresh record holds the program's initial values, whatever IntegrationSettings holds at the
  // moment.
  const TIntegrationSettings integration{};
  SetExtendedAt(p, OffMinStep, integration.MinStepFraction);
  SetExtendedAt(p, OffMaxStep, integration.MaxStepFraction);
  SetExtendedAt(p, OffReduceError, integration.ReduceStepError);
  SetExtendedAt(p, OffIncreaseError, integration.IncreaseStepError);
  SetExtendedAt(p, OffFixedStep, integration.FixedStepFraction);
  p.SetWord(OffStepInterval, static_cast<std::int16_t>(integration.StepCheckInterval));
}

}  // namespace

// Nothing in force changes until MakeDefaultsCurrent runs. It should get DefaultsVersion then: a
// version below 10 would replace the autosave value of 0 with 10 minutes.
void SetShippedDefaults() {
  DefaultUnitSettings = TUnitSettings{};
  DefaultStopCriteria = TStopCriteria{};
  StoredDefaultVarInfo = InitialDefaultVarInfo();
  TPreferences p = InitialPreferences();
  SetProgramIntegrationSettings(p);
  p.SetByte(TPreferences::OffDefaultUseRichardson, TIntegrationSettings{}.UseRichardson);
  p.SetWord(OffCommentColor1, 1);
  p.SetWord(OffCommentColor2, 2);
  p.SetByte(TPreferences::OffShowRoutineValues, 1);
  // the recent-file list at the foot of the File menu is on; autosave stays off (0 minutes)
  p.SetWord(TPreferences::OffRecentFileCount, 8);
  p.SetWord(TPreferences::OffAutosaveMinutes, 0);
  DefaultPreferences = p;
  // Makes SettleFileMode find out by a test whether the file can be written.
  ProgramFolderWritable = false;
  StartupNoticeCount = 0;
  StartupNoticeIds.fill(0);
}

// The order and sizes are the file format, and ReadDefaultsRecord takes the fields in the same
// order. The unit settings go out twice, first the 15 bytes that stand at the start in every
// version, then the full 32 after the version byte.
void WriteDefaultsRecord(TByteWriter& w) {
  WriteUnitSettingsRecord(w, DefaultUnitSettings, OldUnitSettingsBytes);
  WriteStopCriteriaRecord(w, DefaultStopCriteria);
  WriteDefaultVarInfoRows(w, StoredDefaultVarInfo);
  w.U8(DefaultsVersion);
  WriteUnitSettingsRecord(w, DefaultUnitSettings, UnitSettingsBytes);
  WritePreferencesBlock(w, DefaultPreferences);
  w.U8(0);
  w.U8(ProgramFolderWritable ? 1 : 0);
  w.I16(StartupNoticeCount);
  for (const std::int16_t id : StartupNoticeIds) w.I16(id);
}

std::string DefaultsRecord() {
  TByteWriter w;
  WriteDefaultsRecord(w);
  return w.Bytes();
}

bool WriteDefaultsFile(std::string* embedded) {
  const std::string record = DefaultsRecord();
  // The record is appended after what the string already holds, and no file is touched.
  if (embedded != nullptr) {
    embedded->append(record);
    return true;
  }
  // The user's own copy: the program's data folder keeps the shipped defaults.
  const int code = WriteFileReplacing(UserStateFile(DefaultsFileName), record);
  if (code != 0) {
    ShowIOError(code);
    return false;
  }
  return true;
}

// Works in three stages: take and convert into locals, check the ranges, then store. Every false
// return lies before the first store, so a refused record leaves the stored copies and the version
// argument unchanged.
bool ReadDefaultsRecord(const std::uint8_t* data, std::size_t size, bool exactSize, std::uint8_t& version) {
  TByteReader r(data, size);
  // The three pointers may be null; they are not used until the Short test below has passed.
  const std::uint8_t* oldUnits = r.Take(OldUnitSettingsBytes);
  const std::uint8_t* stop = r.Take(StopCriteriaBytes);
  const std::uint8_t* rows = r.Take(VarInfoBytes);
  std::uint8_t v = 0;
  if (r.Short() || !r.U8(v)) return false;
  if (v > DefaultsVersion) return false;
  if (exactSize && size != FileSizeOfVersion(v)) return false;
  // Checks the rest of the record at once, so the pointers taken below are not null. For version
  // 13 that is 2020 - 1708 = 312 bytes. More bytes may follow when exactSize is false.
  if (!r.Has(FileSizeOfVersion(v) - r.Position())) return false;

  TUnitSettings units = DefaultUnitSettings;
  ReadUnitSettingsRecord(oldUnits, OldUnitSettingsBytes, units);
  units.Reserved = DefaultUnitSettings.Reserved;  // older files leave the reserved words as they were
  // Stands for records up to version 12, which have no full unit block.
  units.EnergyUnit = 1;
  TStopCriteria criteria;
  ReadStopCriteriaRecord(stop, criteria);
  TDefaultVarInfoBlock block = InitialDefaultVarInfo();
  ReadDefaultVarInfoRows(rows, block);

  if (v > 12) ReadUnitSettingsRecord(r.Take(UnitSettingsBytes), UnitSettingsBytes, units);
  // Derived from the angle unit instead of taken from the file, so the two agree: 1 for unit 1,
  // else pi / 180, about 0.01745.
  units.AngleFactor = units.AngleUnit == 1 ? 1.0L : 3.14159265358979323846264338327950288L / 180.0L;

  // Starting from the stored preferences gives a value to the bytes that an old block does not
  // set.
  TPreferences prefs = DefaultPreferences;
  if (v > 4) {
    ReadPreferencesBlock(r, prefs);
  } else if (v >= 3) {
    const std::uint8_t* p = r.Take(OldPreferencesBytes);
    std::copy(p, p + OldPreferencesBytes, prefs.Bytes.begin());
    ApplyOldVersionDefaults(prefs);
  } else {
    // The version takes byte 0 and the 17 bytes of the file go to 1 to 17. The word at 10 is then
    // lowered by thousands until it is at most 1000, so 2350 becomes 350. Byte 17 is set to 1
    // afterwards, whatever was copied there.
    prefs.Bytes[0] = v;
    const std::uint8_t* p = r.Take(17);
    std::copy(p, p + 17, prefs.Bytes.begin() + 1);
    prefs.SetByte(18, 0);
    while (prefs.Word(10) > 1000) prefs.SetWord(10, static_cast<std::int16_t>(prefs.Word(10) - 1000));
    for (const std::size_t o : {17, 21, 22, 23, 24}) prefs.SetByte(o, 1);
    prefs.SetByte(19, 0);
    prefs.SetByte(20, 0);
    for (const std::size_t o : {25, 27, 31, 154, 156}) prefs.SetWord(o, 0);
    ApplyOldVersionDefaults(prefs);
  }
  // PreferencesInRange accepts these versions without looking at the flags, so they are brought to
  // 0 or 1 here.
  if (v <= 4) {
    // the bytes of an old block that are flags now: on stays on, as 1, so that a record written from the
    // block reads again
    for (const std::size_t flag : PreferenceFlags)
      if (prefs.Byte(flag) > 1) prefs.SetByte(flag, 1);
  }
  std::uint8_t reserved = 0, writable = 0;
  std::int16_t noticeCount = 0;
  std::array<std::int16_t, 11> noticeIds{};
  r.U8(reserved);
  if (v > 2) {
    r.U8(writable);
    r.I16(noticeCount);
    for (std::int16_t& id : noticeIds) r.I16(id);
  } else {
    std::uint8_t f = 0;
    r.U8(f);
    // Up to version 2 one byte stands for the flag, and 1 and 3 mean writable.
    writable = (f == 1 || f == 3) ? 1 : 0;
  }
  if (r.Short()) return false;
  if (!UnitSettingsInRange(units) || !StopCriteriaInRange(criteria) || !DefaultVarInfoInRange(block) ||
      !PreferencesInRange(prefs, v) || (v > 2 && writable > 1) ||
      std::any_of(noticeIds.begin(), noticeIds.end(), [](std::int16_t id) { return id < 0; }))
    return false;
  // Old records may ask for a smaller change limit but not a looser one: 1E-6 becomes 1E-9, while
  // 1E-12 stays.
  if (v < 9 && criteria.MaxChange > 1E-9L) criteria.MaxChange = 1E-9L;
  if (v < 4)
    for (std::size_t row = 1; row <= 26; ++row) block[row].Style = StyleAutomatic;
  if (v < 9) {
    // Older files have no integration settings: the program's own go into the stored copy as they go into
    // the current settings, so that the record written from the copy reads again.
    SetProgramIntegrationSettings(prefs);
  }

  DefaultUnitSettings = units;
  DefaultStopCriteria = criteria;
  StoredDefaultVarInfo = block;
  DefaultPreferences = prefs;
  ProgramFolderWritable = writable != 0;
  // Keeps the count within the 11 ids there are: 40 becomes 11 and -3 becomes 0.
  StartupNoticeCount = std::clamp<std::int16_t>(noticeCount, 0, 11);
  StartupNoticeIds = noticeIds;
  version = v;
  return true;
}

std::string DefaultVarInfoStoreName() {
  const std::string own = UserStateFile(DvidFileName);
  return own.empty() ? (std::filesystem::path(ProgramFolder) / DvidFileName).string() : own;
}

void ReadDefaultVarInfo() {
  // Names the place for storing first, so the name is set even when no file exists; a file that is
  // found replaces it. Both are cut to 128 characters.
  DefaultVarInfoFileName = DefaultVarInfoStoreName().substr(0, 128);
  const std::string path = StateFileToRead(DvidFileName, ProgramFolder);
  if (path.empty()) return;
  DefaultVarInfoFileName = path.substr(0, 128);
  std::string data;
  const int code = ReadFileText(path, data, DvidHeaderSize + VarInfoBytes);
  if (code != 0) {
    ShowIOError(code);
    return;
  }
  // The header and the rows together need 11 + 1664 = 1675 bytes.
  if (data.size() < DvidHeaderSize + VarInfoBytes) {
    ShowIOError(IoReadError);
    return;
  }
  // The 11 header bytes are skipped without being examined.
  ReadDefaultVarInfoRows(reinterpret_cast<const std::uint8_t*>(data.data()) + DvidHeaderSize, DefaultVarInfo);
}

}  // namespace qor
