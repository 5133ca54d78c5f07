// The stored variable information of a program unit, the module section, the routine-local section and
// the default-variable block.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/diagnostics.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "files/problem_file.h"
#include "tables/table_model.h"

namespace qor {

namespace {

// Name 31 bytes (a length byte and 30 characters), four 10-byte reals, 1 + 2 + 1 + 2 bytes, units
// 31, seven 2-byte numbers: 31 + 40 + 6 + 31 + 14 = 122. Must match what PutVariableRecord writes.
constexpr std::size_t VariableRecordBytes = 122;
// The same layout without its last two numbers, the array column and the display code.
constexpr std::size_t OldVariableRecordBytes = 118;
// 31 for the name, 6 flag bytes, 6 two-byte and 2 four-byte numbers reach offset 57; the slots add
// 6 flags, 6 two-byte numbers, 5 reals of 10 bytes and 8 bytes of the sixth: 57 + 6 + 12 + 50 + 8
// = 133.
constexpr std::size_t ModuleRecordBytes = 133;
// Three 10-byte reals, a style byte, two bytes of digits and 31 of units: 30 + 1 + 2 + 31 = 64.
constexpr std::size_t DefaultVarInfoRecordBytes = 64;
constexpr double FullVariableRecordFrom = 3.2;
constexpr double DisplayCodeFrom = 3.34;
constexpr double DefaultStyleFrom = 4.3231;
constexpr double InfiniteLimitsFrom = 4.72;
// In files below InfiniteLimitsFrom a limit of at least this magnitude stands for no limit.
constexpr Extended OldLimit = 9E+98L;

// The order of the fields is the file format: ReadVariableInfo picks them up by byte offset. The
// three supplier numbers come as parameters because a purging save renumbers the variables while v
// keeps its own numbers.
void PutVariableRecord(TByteWriter& w, const TVariableInfo& v, std::int16_t guessVar, std::int16_t lowerVar,
                       std::int16_t upperVar) {
  w.ShortString(v.Name, 30);
  w.Ext(v.Value);
  w.Ext(v.Guess);
  w.Ext(v.Lower);
  w.Ext(v.Upper);
  w.U8(v.OccurrenceMark);
  w.I16(v.UnknownNo);
  w.U8(v.Format.Style);
  w.I16(v.Format.Digits);
  // The reader sets UnitsAutomatic to 0, so automatic units written here would come back as units
  // of the variable's own.
  w.ShortString(v.UnitsAutomatic != 0 ? std::string() : v.Units, 30);
  w.I16(guessVar);
  w.I16(lowerVar);
  w.I16(upperVar);
  w.I16(0);  // block number
  w.I16(v.ArrayRow);
  w.I16(v.ArrayColumn);
  w.I16(v.DisplayFormatCode);
}

bool ValidReal(Extended v) { return std::isfinite(v); }

// Flags 1..count: the variable is the variable of a column of some Parametric table (those columns keep
// their variables in a purging save).
std::vector<std::uint8_t> ParametricColumnFlags(std::int32_t count) {
  // Entry 0 stays unused so that variable numbers index the flags directly.
  std::vector<std::uint8_t> inTable(static_cast<std::size_t>(count) + 1, 0);
  if (TableForm(TableParametric) == nullptr) return inTable;
  auto mark = [&](const TTableColumn* c) {
    for (; c != nullptr; c = c->Next.get())
      if (c->VarNo >= 1 && c->VarNo <= count) inTable[static_cast<std::size_t>(c->VarNo)] = 1;
  };
  if (TableLists[TableParametric])
    for (const auto& t : *TableLists[TableParametric]) mark(t->FirstColumn.get());
  // The form's own column chain is marked besides those of the listed tables; marking a variable
  // twice changes nothing.
  mark(TableForm(TableParametric)->FirstColumn);
  return inTable;
}

}  // namespace

// True for "A$" and for array elements such as "A$[2]"; "A$_r" counts only in a complex unit. An
// empty name is no string name.
bool IsStringVariableName(const std::string& name, bool complexUnit) {
  return (!name.empty() && name.back() == '$') || name.find("$[") != std::string::npos ||
         (complexUnit && name.find("$_r") != std::string::npos);
}

// Overwrites value, guess and style of a string variable, so callers run it after they have filled
// those fields. For another variable it clears just the flag and leaves the style as it is.
void MarkStringVariable(TVariableInfo& v, bool complexUnit) {
  if (IsStringVariableName(v.Name, complexUnit)) {
    v.Value = 1;
    v.Guess = 1;
    v.Format.Style = StyleString;
    v.IsString = 1;
  } else {
    v.IsString = 0;
  }
}

// Uses the same test as the purge in WriteVariableInfo, so the result is the number of main
// program variables a purging save leaves out. A variable that merely supplies another's guess or
// limit counts as unused.
std::int32_t CountUnusedVariables() {
  if (MainModule == nullptr) return 0;
  const std::int32_t count = MainModule->VariableCount;
  const std::vector<std::uint8_t> inTable = ParametricColumnFlags(count);
  std::int32_t unused = 0;
  for (std::int32_t k = 1; k <= count; ++k) {
    const TVariableInfo* v = MainModule->Variable(k);
    if (v != nullptr && v->UnknownNo == 0 && inTable[static_cast<std::size_t>(k)] == 0) ++unused;
  }
  return unused;
}

// Works in two passes: the first gives the variables their numbers in the file, the second writes
// the records with the supplier references translated. It also leaves marks in the problem:
// SaveScratch[0] of the variables and PurgeNumber of the Parametric columns. A null unit is
// written as a count of 0.
void WriteVariableInfo(TProblemFileWriter& wr, TModuleRecord* unit) {
  TByteWriter& w = wr.Out;
  if (unit == nullptr) {
    w.I16(0);
    return;
  }
  const std::int32_t count = unit->VariableCount;
  const bool purging = wr.PurgeVars && unit == MainModule;
  std::vector<std::int16_t> newNumber(static_cast<std::size_t>(count) + 1, 0);
  std::int32_t kept = 0;
  if (purging) {
    const std::vector<std::uint8_t> inTable = ParametricColumnFlags(count);
    // The kept variables close up: of four with the second unused, 1, 3 and 4 become 1, 2 and 3,
    // and the second keeps 0.
    for (std::int32_t k = 1; k <= count; ++k) {
      const TVariableInfo* v = unit->Variable(k);
      if (v != nullptr && (v->UnknownNo != 0 || inTable[static_cast<std::size_t>(k)] != 0))
        newNumber[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(++kept);
    }
  } else {
    for (std::int32_t k = 1; k <= count; ++k)
      if (unit->Variable(k) != nullptr) newNumber[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(++kept);
  }
  // In a purging save a reference follows its variable to the new number, and one to a dropped
  // variable becomes 0, no supplier. In the example above a guess taken from variable 3 is stored
  // as 2.
  auto mapped = [&](std::int16_t n) -> std::int16_t {
    if (!purging || n <= 0) return n;
    return n <= count ? newNumber[static_cast<std::size_t>(n)] : 0;
  };
  // The count goes out ahead of the records, which is why the numbering has to be finished first.
  w.I16(static_cast<std::int16_t>(kept));
  for (std::int32_t k = 1; k <= count; ++k) {
    TVariableInfo* v = unit->Variable(k);
    if (v == nullptr) continue;
    // Set before the skip below, so a dropped variable carries 0 here and not the number of an
    // earlier save.
    v->SaveScratch[0] = newNumber[static_cast<std::size_t>(k)];
    if (newNumber[static_cast<std::size_t>(k)] == 0) continue;
    PutVariableRecord(w, *v, mapped(v->GuessVar), mapped(v->LowerVar), mapped(v->UpperVar));
    if ((k & 1023) == 0) wr.FlushIfLarge();
  }
  // The Parametric columns learn the numbers their variables have in the file.
  if (unit == MainModule && TableLists[TableParametric]) {
    for (const auto& t : *TableLists[TableParametric])
      for (TTableColumn* c = t->FirstColumn.get(); c != nullptr; c = c->Next.get()) {
        const TVariableInfo* v = unit->Variable(c->VarNo);
        c->PurgeNumber = v != nullptr ? v->SaveScratch[0] : 0;
      }
  }
}

// Fills the unit's table from the stored records and rebuilds its name hash. The count and the
// bytes it needs are checked before the table is touched, so a file refused here leaves the old
// variables in place. Expects FileDecimalSeparator to hold the file's separator already.
bool ReadVariableInfo(TProblemFileReader& r, TModuleRecord* unit) {
  if (unit == nullptr) return r.Truncated();
  std::int16_t n = 0;
  if (!r.In.I16(n)) return r.Truncated();
  if (n > MaxVariables || n > MaxVariablesLimit) {
    const TDiagnostic tooMany = DiagnosticOf(MsgTooManyVariables, std::to_string(n));
    ShowMessageBox(tooMany.Text, MsgError, false);
    return r.Fail(tooMany);
  }
  const std::size_t recordBytes = r.Below(FullVariableRecordFrom) ? OldVariableRecordBytes : VariableRecordBytes;
  // Covers all records at once; the loop below relies on it and uses the result of Take without a
  // test.
  if (n < 0 || !r.In.Has(static_cast<std::size_t>(n) * recordBytes)) return r.Truncated();

  // With an equal count the existing records are refilled in place and keep their UnknownNo;
  // otherwise the table is cleared and UnknownNo comes from the file.
  const bool reuse = n == unit->VariableCount;
  if (!reuse) ClearVariableTable(*unit);
  // Variables are numbered from 1, hence one element more than the limit.
  if (unit->Variables.size() < static_cast<std::size_t>(MaxVariablesLimit + 1)) {
    unit->Variables.resize(MaxVariablesLimit + 1);
    unit->NameHash.assign(NameHashSlots + 1, 0);
  }
  // Needed for a reused table too, as the names read may differ from the old ones.
  std::fill(unit->NameHash.begin(), unit->NameHash.end(), 0);
  const bool convertNames = FileDecimalSeparator != DecimalSeparator;
  const bool complexUnit = unit->ComplexMode != 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::uint8_t* p = r.In.Take(recordBytes);
    auto& slot = unit->Variables[static_cast<std::size_t>(i)];
    // Taken before the slot can be replaced; an empty slot of a reused table gives 0.
    const std::int16_t keptUnknown = reuse && slot ? slot->UnknownNo : 0;
    if (!reuse || !slot) slot = std::make_unique<TVariableInfo>();
    TVariableInfo& v = *slot;
    v.Name = GetShortString(p, 0, 30);
    v.Value = GetExt(p, 31);
    v.Guess = GetExt(p, 41);
    v.Lower = GetExt(p, 51);
    v.Upper = GetExt(p, 61);
    v.OccurrenceMark = p[71];
    v.UnknownNo = reuse ? keptUnknown : GetI16(p, 72);
    v.Format.Style = p[74];
    v.Format.Digits = GetI16(p, 75);
    v.Units = GetShortString(p, 77, 30);
    v.GuessVar = GetI16(p, 108);
    v.LowerVar = GetI16(p, 110);
    v.UpperVar = GetI16(p, 112);
    v.BlockNo = GetI16(p, 114);
    // The row at offset 116 is stored but not taken over.
    v.ArrayRow = NoArrayRow;
    // A short record ends at offset 118; reading there would run into the next record.
    v.ArrayColumn = recordBytes == VariableRecordBytes ? GetI16(p, 118) : 0;
    // Files from 3.2 up to 3.34 have the long record, yet their code is not used and 1 stands in.
    v.DisplayFormatCode = recordBytes == VariableRecordBytes && r.From(DisplayCodeFrom) ? GetI16(p, 120) : 1;
    // A reference outside 1..n becomes 0, no supplier: with n = 5 a stored 7 is dropped. Later
    // code can then index with it.
    for (std::int16_t* supplier : {&v.GuessVar, &v.LowerVar, &v.UpperVar})
      if (*supplier < 1 || *supplier > n) *supplier = 0;
    if (!ValidReal(v.Guess)) v.Guess = 1;
    // Array subscripts are separated by ";" with the decimal comma and by "," with the point:
    // "X[1,2]" becomes "X[1;2]" when the program uses the comma. This must precede UpperName, from
    // which the hash is built.
    if (convertNames)
      std::replace(v.Name.begin(), v.Name.end(), DecimalSeparator == ',' ? ',' : ';', DecimalSeparator == ',' ? ';' : ',');
    v.UpperName = UpperName30(v.Name);
    v.SaveScratch = {0, 0};
    v.UnitsAutomatic = 0;
    v.CommonLink = 0;
    v.DrawnRect = TRect{};
    v.Uncertainty = NoValue;
    v.UncertaintyVar = NoUncertaintyVar;
    v.UncertaintyScratch = 0;
    v.RelativeUncertainty = 0;
    v.UncertaintyFlag = 0;
    v.IsImaginaryPart = 0;
    v.PartnerIndex = 0;
    // Takes the file's value before MarkStringVariable sets a string variable's Value to 1.
    v.SavedValue = v.Value;
    // A stored upper limit of 1E+99 becomes Infinity and a lower one of -1E+99 becomes -Infinity.
    if (r.Below(InfiniteLimitsFrom)) {
      if (v.Upper >= OldLimit) v.Upper = Infinity;
      if (v.Lower <= -OldLimit) v.Lower = -Infinity;
    }
    MarkStringVariable(v, complexUnit);
    // An occupied slot keeps its number, so an earlier variable is not displaced by a later record
    // that leads to the same slot.
    const std::int32_t hashSlot = FindVariableIn(*unit, v.UpperName);
    if (hashSlot > 0 && unit->NameHash[static_cast<std::size_t>(hashSlot)] == 0)
      unit->NameHash[static_cast<std::size_t>(hashSlot)] = static_cast<std::int16_t>(i);
    unit->VariableCount = static_cast<std::int16_t>(i);
  }
  // With n = 0 the loop does not run, so the count is set here.
  unit->VariableCount = n;
  return true;
}

// Writes the count of defined units that are not from a library, then for each its fixed record
// followed directly by its variable information. After an abort the loop stops, although the count
// already written names more units.
void WriteModuleRecords(TProblemFileWriter& wr) {
  TByteWriter& w = wr.Out;
  std::vector<TModuleRecord*> units;
  for (std::size_t i = 1; i < ModuleList.size(); ++i)
    if (ModuleList[i] && ModuleList[i]->Defined != 0 && ModuleList[i]->FromLibrary == 0) units.push_back(ModuleList[i].get());
  w.I16(static_cast<std::int16_t>(units.size()));
  for (TModuleRecord* m : units) {
    if (wr.Aborted) break;
    w.ShortString(m->Name, 30);
    w.U8(m->FromLibrary);
    w.U8(m->Defined);
    w.U8(m->HasColon);
    w.U8(m->CalledByCall);
    w.U8(m->IsSubprogram);
    w.U8(m->IsPrivate);
    w.I16(m->ModuleIndex);
    w.I16(m->CallingModule);
    w.I16(m->InputCount);
    w.I16(m->OutputCount);
    w.I16(m->EquationCount);
    w.I16(m->VariableCount);
    w.I32(m->HeaderPosition);
    w.I32(m->EndPosition);
    for (int s = 1; s <= MaxIntegrationSlots; ++s) w.U8(m->SlotFlags[static_cast<std::size_t>(s)]);
    for (int s = 1; s <= MaxIntegrationSlots; ++s) w.I16(m->SlotNumbers[static_cast<std::size_t>(s)]);
    for (int s = 1; s < MaxIntegrationSlots; ++s) w.Ext(m->SlotValues[static_cast<std::size_t>(s)]);
    // The record ends 8 bytes into the sixth value.
    std::uint8_t last[10];
    // The sixth value loses its last two bytes to keep the 133-byte record; ReadModuleRecords
    // takes back the first five values.
    WriteExtended10(m->SlotValues[MaxIntegrationSlots], last);
    w.Raw(last, 8);
    WriteVariableInfo(wr, m);
  }
}

// Takes from the record the name, HasColon, CalledByCall and the slot data; the stored indexes,
// counts and text positions are passed over. The unit's variables follow its record, so a failure
// there ends the reading, since the next record's start is then unknown.
bool ReadModuleRecords(TProblemFileReader& r) {
  std::int16_t m = 0;
  if (!r.In.I16(m)) return r.Truncated();
  // Every stored unit was compiled from a MODULE or SUBPROGRAM header of the text ("MODULE x(" at the
  // least), so a count the text cannot hold marks a damaged file (and would only make empty units).
  const std::size_t unitsTheTextHolds = r.TextLength / 9 + 1;
  // A unit needs at least its record and the two-byte count of its variables. The test for a
  // negative count comes first, as the casts would turn it into a huge number.
  if (m < 0 || static_cast<std::size_t>(m) * (ModuleRecordBytes + 2) > r.In.Remaining() ||
      static_cast<std::size_t>(m) > unitsTheTextHolds)
    return r.Truncated();
  bool ok = true;
  for (std::int32_t i = 0; i < m && ok; ++i) {
    const std::uint8_t* p = r.In.Take(ModuleRecordBytes);
    if (p == nullptr) return r.Truncated();
    const std::string name = GetShortString(p, 0, 30);
    TModuleRecord* unit = FindModule(name, r.LoadingLibrary);
    if (unit == nullptr) return r.Truncated();
    unit->Name = name;
    // Set to 0 whatever the file stores at offset 32.
    unit->Defined = 0;
    unit->HasColon = p[33];
    unit->CalledByCall = p[34];
    for (int s = 1; s <= MaxIntegrationSlots; ++s) {
      unit->SlotFlags[static_cast<std::size_t>(s)] = p[57 + s - 1];
      unit->SlotNumbers[static_cast<std::size_t>(s)] = GetI16(p, 63 + 2 * static_cast<std::size_t>(s - 1));
    }
    for (int s = 1; s < MaxIntegrationSlots; ++s)
      unit->SlotValues[static_cast<std::size_t>(s)] = GetExt(p, 75 + 10 * static_cast<std::size_t>(s - 1));
    ok = ReadVariableInfo(r, unit);
    unit->UpperName = UpperName30(unit->Name);
  }
  return ok;
}

// Counts first, then writes; both passes must skip the same routines and locals, or the count
// would not match the records.
void WriteLocalVariableInfo(TProblemFileWriter& wr) {
  TByteWriter& w = wr.Out;
  std::int32_t count = 0;
  for (std::int32_t n = 1; n <= RoutineCount; ++n) {
    const TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(n)].get();
    if (routine == nullptr || routine->FromLibrary != 0) continue;
    for (const TLocalVariable* l = routine->FirstLocal.get(); l != nullptr; l = l->Next.get()) count += l->KeptFlag != 0;
  }
  w.I32(count);
  for (std::int32_t n = 1; n <= RoutineCount && count > 0; ++n) {
    const TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(n)].get();
    if (routine == nullptr || routine->FromLibrary != 0) continue;
    for (const TLocalVariable* l = routine->FirstLocal.get(); l != nullptr; l = l->Next.get()) {
      if (l->KeptFlag == 0) continue;
      w.ShortString(l->Name, 30);
      w.ShortString(routine->Name, 30);
      w.Ext(l->Value);
      w.Ext(l->Extra1);
      w.Ext(l->Extra2);
      w.ShortString(l->Units, 30);
      w.U8(l->Format.Style);
      w.I16(l->Format.Digits);
      w.I16(l->DisplayFormatCode);
      w.I32(l->Link);
      w.I32(l->SetAtCompile);
      w.I32(l->RoutineNo);
      w.I32(l->Reserved);
      w.U8(l->IsString);
      w.U8(l->UnitsUnset);
      w.U8(l->KeptFlag);
      w.Raw(l->Flags.data(), l->Flags.size());
      w.I32(l->DrawnRect.Left);
      w.I32(l->DrawnRect.Top);
      w.I32(l->DrawnRect.Right);
      w.I32(l->DrawnRect.Bottom);
      w.I32(0);  // link to the next local
    }
  }
}

// Collects the records in SavedVariableInfo, not in the routines themselves. The list is emptied
// first, so a refused section leaves it empty.
bool ReadLocalVariableInfo(TProblemFileReader& r) {
  SavedVariableInfo.clear();
  std::int32_t count = 0;
  if (!r.In.I32(count)) return r.Truncated();
  // Dividing the bytes left, instead of multiplying the count, cannot overflow, and it guarantees
  // that Take in the loop has its bytes.
  if (count < 0 || static_cast<std::size_t>(count) > r.In.Remaining() / LocalRecordBytes) return r.Truncated();
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = r.In.Take(LocalRecordBytes);
    TLocalVariable l;
    l.Name = GetShortString(p, 0, 30);
    // Holds the name of the routine here, not the variable's own name in upper case: it is the
    // second name of the record and tells which routine the local belongs to.
    l.UpperName = UpperName30(GetShortString(p, 31, 30));
    l.Value = GetExt(p, 62);
    l.Extra1 = GetExt(p, 72);
    l.Extra2 = GetExt(p, 82);
    l.Units = GetShortString(p, 92, 30);
    l.Format.Style = p[123];
    l.Format.Digits = GetI16(p, 124);
    l.DisplayFormatCode = GetI16(p, 126);
    l.Link = GetI32(p, 128);
    l.SetAtCompile = GetI32(p, 132);
    l.RoutineNo = GetI32(p, 136);
    l.Reserved = GetI32(p, 140);
    l.IsString = p[144];
    l.UnitsUnset = p[145];
    l.KeptFlag = p[146];
    l.Flags = {p[147], p[148], p[149]};
    l.DrawnRect = TRect{GetI32(p, 150), GetI32(p, 154), GetI32(p, 158), GetI32(p, 162)};
    SavedVariableInfo.push_back(l);
  }
  return true;
}

void WriteDefaultVarInfoBlock(TByteWriter& w) { WriteDefaultVarInfoRows(w, DefaultVarInfo); }

// Rows 1 to 26 stand for the letters A to Z; row 0 of the block is not stored.
void WriteDefaultVarInfoRows(TByteWriter& w, const TDefaultVarInfoBlock& block) {
  for (std::size_t row = 1; row <= 26; ++row) {
    const TDefaultVarInfo& d = block[row];
    w.Ext(d.Guess);
    w.Ext(d.Lower);
    w.Ext(d.Upper);
    w.U8(d.Style);
    w.I16(d.Digits);
    w.ShortString(d.Units, 30);
  }
}

// A section that is too short is no failure: the defaults in force stay. The rules for older
// versions are applied here, after the plain rows are read.
void ReadDefaultVarInfoSection(TProblemFileReader& r) {
  const std::uint8_t* p = r.In.Take(26 * DefaultVarInfoRecordBytes);
  if (p == nullptr) return;
  ReadDefaultVarInfoRows(p, DefaultVarInfo);
  for (std::size_t row = 1; row <= 26; ++row) {
    TDefaultVarInfo& d = DefaultVarInfo[row];
    // The style byte of these older files is replaced by the automatic style.
    if (r.Below(DefaultStyleFrom)) d.Style = StyleAutomatic;
    if (r.Below(InfiniteLimitsFrom)) {
      if (d.Upper >= OldLimit) d.Upper = Infinity;
      if (d.Lower <= -OldLimit) d.Lower = -Infinity;
    }
  }
}

// Does not check the length: p must point to 26 * 64 = 1664 bytes. Values are taken as stored,
// without the version rules of ReadDefaultVarInfoSection.
void ReadDefaultVarInfoRows(const std::uint8_t* p, TDefaultVarInfoBlock& block) {
  for (std::size_t row = 1; row <= 26; ++row, p += DefaultVarInfoRecordBytes) {
    TDefaultVarInfo& d = block[row];
    d.Guess = GetExt(p, 0);
    d.Lower = GetExt(p, 10);
    d.Upper = GetExt(p, 20);
    d.Style = p[30];
    d.Digits = GetI16(p, 31);
    d.Units = GetShortString(p, 33, 30);
  }
}

}  // namespace qor
