#include "files/table_block.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/diagnostics.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "files/problem_file.h"

namespace qor {

namespace {

constexpr std::size_t ColumnHeaderBytes = 31;
constexpr std::size_t StringMarkerBytes = 16;
constexpr std::size_t RowInfoBytes = 4;
constexpr std::int32_t MinColumnWidth = 20;
constexpr std::int32_t MaxColumnWidth = 250;
// Cells of files before 4.72 that held this value were empty.
constexpr Extended OldEmptyCell = 9.99E+98L;
constexpr double NoOldEmptyCellsFrom = 4.72;
constexpr double DescriptionFrom = 6.511;
constexpr double TabColorFrom = 6.516;

bool KindHasList(std::int32_t kind) { return kind == TableParametric || kind == TableLookup; }

// The column and row counts are int16 fields whose sign carries a flag. A count beyond the int16 range
// is stored as the mark -32768 followed by an int32 with the same sign rule; counts within the range keep
// the two-byte form, so blocks of older versions read as before.
constexpr std::int16_t WideCountMark = std::numeric_limits<std::int16_t>::min();

void WriteSignedCount(TByteWriter& w, std::int32_t count, bool negative) {
  if (count <= std::numeric_limits<std::int16_t>::max()) {
    w.I16(static_cast<std::int16_t>(negative ? -count : count));
    return;
  }
  w.I16(WideCountMark);
  w.I32(negative ? -count : count);
}

// False when the field is cut short or holds no count that a table can have.
bool ReadSignedCount(TByteReader& r, std::int32_t& count, bool& negative) {
  std::int16_t v16 = 0;
  if (!r.I16(v16)) return false;
  std::int32_t v = v16;
  if (v16 == WideCountMark) {
    if (!r.I32(v) || v == std::numeric_limits<std::int32_t>::min()) return false;
    if (v > -32768 && v < 32768) return false;  // the wide form is only written for counts beyond int16
  }
  negative = v < 0;
  count = negative ? -v : v;
  return true;
}

// The columns, counts and row formats of one table, whether it is the one shown or one in the list.
struct TBlockSource {
  TTableColumn* First = nullptr;
  std::int32_t Rows = 0;
  std::int32_t Cols = 0;
  const std::vector<TTableRowInfo>* RowInfo = nullptr;
};

bool ColumnHoldsStrings(std::int32_t kind, TTableColumn& column) {
  if (kind == TableParametric) {
    const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(column.VarNo) : nullptr;
    if (v != nullptr && v->IsString != 0) {
      column.Style = StyleString;
      column.IsString = 1;
      return true;
    }
    return false;
  }
  return column.Style == StyleString;
}

void WriteBlock(TByteWriter& w, std::int32_t kind, const TBlockSource& src, bool purgeVars) {
  const std::int32_t n = src.Cols;
  std::vector<TTableColumn*> columns;
  for (TTableColumn* c = src.First; c != nullptr && static_cast<std::int32_t>(columns.size()) < n; c = c->Next.get())
    columns.push_back(c);
  const std::int32_t stored = static_cast<std::int32_t>(columns.size());
  bool stringBlock = false;
  for (TTableColumn* c : columns) stringBlock = ColumnHoldsStrings(kind, *c) || stringBlock;
  WriteSignedCount(w, stored, stringBlock);
  if (stored == 0) return;
  if (stringBlock) w.ShortString("T" + ProgramVersion, 15);

  const std::int32_t r = std::max(src.Rows, 0);
  bool formats = false;
  if (src.RowInfo != nullptr)
    for (std::int32_t i = 1; i <= r && static_cast<std::size_t>(i) < src.RowInfo->size(); ++i) {
      const TTableRowInfo& info = (*src.RowInfo)[static_cast<std::size_t>(i)];
      if (info.Border != 0 || info.Background != -1) {
        formats = true;
        break;
      }
    }
  WriteSignedCount(w, r, formats);
  if (formats)
    for (std::int32_t i = 1; i <= r; ++i) {
      const TTableRowInfo info = static_cast<std::size_t>(i) < src.RowInfo->size() ? (*src.RowInfo)[static_cast<std::size_t>(i)]
                                                                                   : TTableRowInfo{};
      w.U8(info.Border);
      w.U8(info.Reserved);
      w.I16(info.Background);
    }

  if (kind == TableParametric) {
    for (TTableColumn* c : columns)
      w.I16(static_cast<std::int16_t>(purgeVars && c->PurgeNumber != 0 ? c->PurgeNumber : c->VarNo));
  } else if (kind == TableArrays) {
    w.I16(static_cast<std::int16_t>(ArraysFirstIndex));
  }

  for (TTableColumn* c : columns) {
    w.ShortString(HeaderWithTail(kind == TableParametric ? ParametricHeaderWithUnits(*c) : c->Header, c->Width, c->Color), 30);
    for (std::int32_t row = 1; row <= r; ++row) w.Ext(c->Cell(row));
    for (std::int32_t row = 1; row <= r; ++row)
      w.U8(static_cast<std::size_t>(row) < c->Status.size() ? c->Status[static_cast<std::size_t>(row)] : 0);
    if (kind != TableParametric) {
      w.U8(c->Style);
      w.I16(c->Digits);
    }
    if (stringBlock && (kind == TableParametric ? c->IsString != 0 : c->Style == StyleString)) {
      for (std::int32_t row = 1; row <= r; ++row) {
        const Extended v = c->Cell(row);
        long index;
        if (v < 0 || v > static_cast<Extended>(StringValues.size()))
          index = StoreStringValue("");
        else
          index = std::lround(static_cast<double>(v));
        std::string text = GetStringValue(index);
        if (text.size() > 255) text.resize(255);
        w.I32(static_cast<std::int32_t>(text.size() + 1));
        w.ShortString(text, text.size());
      }
    }
  }
}

// One column as read, before the table is built.
struct TStagedColumn {
  std::string Header;
  std::string Units;  // a Parametric column's units as stored after its name
  std::int32_t Width = DefaultColumnWidth;
  std::int32_t Color = 0;
  std::vector<Extended> Values;  // rows 1..r at index 0..r-1
  std::vector<std::uint8_t> Status;
  std::uint8_t Style = StyleAutomatic;
  std::int16_t Digits = 3;
  bool HasFormat = false;
  std::vector<std::string> Strings;  // string cells of a string block
};

TDiagnostic Refuse() { return DiagnosticOf(MsgReadError, std::to_string(IoReadPastEnd)); }

void ApplyRowFormats(TTableForm& form, std::int32_t kind, const std::vector<TTableRowInfo>& formats) {
  form.ManageRowInfo();
  for (std::size_t i = 0; i < formats.size(); ++i) {
    TTableRowInfo info = formats[i];
    if (KindHasList(kind) && (info.Background > 32 || info.Border > 1 || ControlKeyDown())) info = TTableRowInfo{0, 0, 0};
    if (i + 1 < form.RowInfo.size()) form.RowInfo[i + 1] = info;
  }
}

// A header that the stored form cannot hold as it is: a line feed (the width mark), a zero byte, or a
// last byte that reads as a colour.
bool HeaderStorable(const std::string& header) {
  if (header.find('\n') != std::string::npos || header.find('\0') != std::string::npos) return false;
  return header.empty() || static_cast<std::uint8_t>(header.back()) < 1 || static_cast<std::uint8_t>(header.back()) > 7;
}

// The header as it can be stored: the bytes that the stored form gives a meaning of its own are dropped.
std::string StorableHeader(const std::string& header) {
  std::string s;
  for (const char ch : header)
    if (ch != '\n' && ch != '\0') s.push_back(ch);
  while (!s.empty() && static_cast<std::uint8_t>(s.back()) >= 1 && static_cast<std::uint8_t>(s.back()) <= 7) s.pop_back();
  return s;
}

// Whether a column's cells are indices of texts, by the rule of its table kind: a Parametric column by
// its variable (a .PAR file binds columns to variables by their headers), the others by their style.
bool StagedColumnHoldsStrings(std::int32_t kind, std::int32_t tag, std::int16_t var, const TStagedColumn& c) {
  if (kind != TableParametric) return c.Style == StyleString;
  if (tag == ParFileTag) return NewVariableRecord(c.Header)->IsString;
  const TVariableInfo* v = MainModule != nullptr && tag > 0 ? MainModule->Variable(var) : nullptr;
  return v != nullptr && v->IsString != 0;
}

}  // namespace

std::string ParametricHeaderWithUnits(const TTableColumn& column) {
  const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(column.VarNo) : nullptr;
  if (v == nullptr || v->Units.empty() || column.Header.find('\r') != std::string::npos) return column.Header;
  const std::string header = column.Header + "\r[" + v->Units + "]";
  // only where the width mark still fits after it
  return header.size() <= HeaderWidthLimit ? header : column.Header;
}

void SplitParametricUnits(std::string& header, std::string& units) {
  units.clear();
  const std::size_t cr = header.find('\r');
  if (cr == std::string::npos) return;
  std::string rest = header.substr(cr + 1);
  header.erase(cr);
  if (!rest.empty() && rest.front() == '[') rest.erase(0, 1);
  if (!rest.empty() && rest.back() == ']') rest.pop_back();
  units = rest;
}

std::string HeaderWithTail(const std::string& header, std::int32_t width, std::int32_t color) {
  std::string s = StorableHeader(header.substr(0, std::min<std::size_t>(header.size(), 30)));
  if (s.size() <= HeaderWidthLimit) {
    if (width < MinColumnWidth || width > MaxColumnWidth) width = DefaultColumnWidth;
    s.push_back('\n');
    s.push_back(static_cast<char>(width));
  }
  if (color != 0) s.push_back(static_cast<char>(color));
  if (s.size() > 30) s.resize(30);
  return s;
}

void SplitHeaderTail(const std::string& stored, std::string& header, std::int32_t& width, std::int32_t& color) {
  std::string s = stored;
  width = DefaultColumnWidth;
  color = 0;
  const std::size_t lf = s.find('\n');
  if (lf != std::string::npos) {
    if (lf + 1 < s.size()) {
      const std::int32_t wv = static_cast<std::uint8_t>(s[lf + 1]);
      width = (wv == 0 || wv < MinColumnWidth || wv > MaxColumnWidth || ControlKeyDown()) ? DefaultColumnWidth : wv;
      s.erase(lf, 2);
    } else {
      s.erase(lf, 1);
    }
  }
  while (!s.empty() && s.back() == '\0') s.pop_back();
  if (!s.empty()) {
    const std::uint8_t last = static_cast<std::uint8_t>(s.back());
    if (last >= 1 && last <= 7) {
      color = last;
      s.pop_back();
    }
  }
  header = s;
}

void WriteTableBlock(TByteWriter& w, std::int32_t tag, bool purgeVars) {
  const std::int32_t kind = TagToTableKind(tag);
  TTableForm* form = TableForm(kind);
  if (form == nullptr || kind < 1 || kind > 3) {
    w.I16(0);
    return;
  }
  const std::size_t k = static_cast<std::size_t>(kind);
  WriteBlock(w, kind, TBlockSource{form->FirstColumn, TableRows[k], TableColumns[k], &form->RowInfo}, purgeVars);
}

TResult ReadTableBlock(TByteReader& r, std::int32_t tag, TLookupFile* target, double fileVersion) {
  std::int32_t n = 0;
  bool stringBlock = false;
  if (!ReadSignedCount(r, n, stringBlock)) return Refuse();
  if (n == 0) return {};
  if (stringBlock && !r.Skip(StringMarkerBytes)) return Refuse();
  std::int32_t rows = 0;
  bool hasFormats = false;
  if (!ReadSignedCount(r, rows, hasFormats)) return Refuse();
  // Every column takes at least its header: a count the rest of the file cannot hold is refused before
  // anything is sized by it.
  if (!r.Has(static_cast<std::size_t>(n) * ColumnHeaderBytes)) return Refuse();
  const std::size_t ur = static_cast<std::size_t>(rows);
  std::vector<TTableRowInfo> formats;
  if (hasFormats) {
    if (!r.Has(ur * RowInfoBytes)) return Refuse();
    formats.resize(ur);
    for (TTableRowInfo& info : formats) {
      r.U8(info.Border);
      r.U8(info.Reserved);
      r.I16(info.Background);
    }
  }
  const std::int32_t kind = tag == 0 ? 0 : TagToTableKind(tag == ParFileTag ? 4 : tag);
  if (tag != 0 && (kind < 1 || kind > 3)) return Refuse();

  std::vector<std::int16_t> vars;
  std::int16_t firstIndex = 0;
  if (kind == TableParametric) {
    if (n > MaxParametricColumns || !r.Has(2 * static_cast<std::size_t>(n))) return Refuse();
    vars.resize(static_cast<std::size_t>(n));
    for (std::int16_t& v : vars) r.I16(v);
    if (tag == TableKindToTag(TableParametric)) {
      const std::int32_t count = MainModule != nullptr ? MainModule->VariableCount : 0;
      for (const std::int16_t v : vars)
        if (v < 1 || v > count) return Refuse();
    }
  } else if (kind == TableArrays) {
    if (!r.I16(firstIndex)) return Refuse();
  }

  // Every column is taken and checked before anything of the table is built.
  const bool withFormat = kind != TableParametric;
  std::vector<TStagedColumn> staged(static_cast<std::size_t>(n));
  for (TStagedColumn& c : staged) {
    if (!r.Has(ColumnHeaderBytes + 11 * ur + (withFormat ? 3 : 0))) return Refuse();
    std::string stored;
    r.ShortString(stored, 30);
    SplitHeaderTail(stored, c.Header, c.Width, c.Color);
    if (kind == TableParametric) SplitParametricUnits(c.Header, c.Units);
    if (!HeaderStorable(c.Header)) return Refuse();
    c.Values.resize(ur);
    for (Extended& v : c.Values) r.Ext(v);
    // A cell that is no number (no table of the program holds one) marks a damaged lookup or .PAR file;
    // a problem file's tables are checked with its other reals, which names the cell.
    if (tag == 0 || tag == ParFileTag)
      for (const Extended v : c.Values)
        if (!std::isfinite(v)) return Refuse();
    c.Status.resize(ur);
    if (ur > 0) r.Raw(c.Status.data(), ur);
    if (withFormat) {
      r.U8(c.Style);
      r.I16(c.Digits);
      c.HasFormat = true;
    }
    const bool stringColumn =
        StagedColumnHoldsStrings(kind, tag, kind == TableParametric ? vars[static_cast<std::size_t>(&c - staged.data())] : 0, c);
    // A text column always comes with its texts: its cells are indices into the texts of the program
    // that wrote it, which mean nothing without them.
    if (stringColumn && !stringBlock && tag != 0) return Refuse();
    if (stringBlock && stringColumn) {
      c.Strings.resize(ur);
      for (std::string& s : c.Strings) {
        std::int32_t len = 0;
        if (!r.I32(len) || len < 1 || len > 256 || !r.Has(static_cast<std::size_t>(len))) return Refuse();
        const std::uint8_t* p = r.Take(static_cast<std::size_t>(len));
        if (p[0] != static_cast<std::size_t>(len - 1)) return Refuse();
        s.assign(reinterpret_cast<const char*>(p + 1), p[0]);
      }
    }
  }

  // Into a lookup-file record.
  if (tag == 0) {
    if (target == nullptr) return {};
    target->FreeColumns();
    target->Rows = rows;
    target->Columns = n;
    std::unique_ptr<TLookupColumn>* tail = &target->FirstColumn;
    std::int32_t number = 0;
    for (TStagedColumn& c : staged) {
      auto column = std::make_unique<TLookupColumn>();
      column->Number = ++number;
      const std::size_t cr = c.Header.find('\r');
      column->Name = c.Header.substr(0, cr);
      column->Units = cr == std::string::npos ? std::string() : c.Header.substr(cr + 1);
      column->Style = c.Style;
      column->Digits = c.Digits;
      column->IsString = c.Style == StyleString ? 1 : 0;
      column->Values = std::move(c.Values);
      if (!c.Strings.empty())
        for (std::size_t i = 0; i < c.Strings.size(); ++i)
          if (column->Values[i] != NoValue) column->Values[i] = StoreStringValue(c.Strings[i]);
      *tail = std::move(column);
      tail = &(*tail)->Next;
    }
    target->Loaded = 1;
    return {};
  }

  // A .PAR file: placeholder variables until the main program holds one per column.
  if (tag == ParFileTag && MainModule != nullptr) {
    for (std::int32_t k = 1; MainModule->VariableCount < n; ++k) {
      const std::string name = "!" + std::to_string(MainModule->VariableCount + 1);
      if (FindVariableIn(*MainModule, UpperName30(name)) > 0 &&
          MainModule->NameHash[static_cast<std::size_t>(FindVariableIn(*MainModule, UpperName30(name)))] != 0)
        continue;
      // a variable the problem has no room for is refused by AppendVariable, which leaves its failure pending
      if (AppendVariable(*MainModule, name) == 0) return PendingDiagnostic();
      if (k > MaxVariablesLimit) return DiagnosticOf(msg::QORProvidesMemorySpace, std::to_string(MaxVariablesLimit));
    }
    for (std::int32_t i = 0; i < n; ++i) vars[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i + 1);
  }
  const std::size_t k = static_cast<std::size_t>(kind);
  if (kind == TableParametric)
    for (std::int32_t i = 0; i < n; ++i) ParametricColumnVars[static_cast<std::size_t>(i)] = vars[static_cast<std::size_t>(i)];
  if (kind == TableArrays) {
    ArraysFirstIndex = firstIndex;
    ReleaseTableForm(TableArrays);
  }
  TDiagnostic failure;
  TTableForm* form = NewTable(kind, rows, n, failure);
  if (failure.Failed()) return failure;
  if (form == nullptr) return DiagnosticOf(msg::NotEnoughMemoryCompleteOperation);
  if (kind == TableParametric) LastRun = rows;
  ApplyRowFormats(*form, kind, formats);

  std::int32_t i = 0;
  for (TTableColumn* column = form->FirstColumn; column != nullptr && i < n; column = column->Next.get(), ++i) {
    TStagedColumn& c = staged[static_cast<std::size_t>(i)];
    if (kind == TableParametric) column->VarNo = vars[static_cast<std::size_t>(i)];
    column->Header = c.Header;
    if (kind != TableArrays) column->Width = c.Width;
    column->Color = c.Color;
    if (tag == ParFileTag && MainModule != nullptr) {
      const TVariableInfo* v = MainModule->Variable(column->VarNo);
      if (v == nullptr || v->UpperName != UpperName30(c.Header)) {
        const std::string upper = UpperName30(c.Header);
        std::int32_t slot = FindVariableIn(*MainModule, upper);
        std::int32_t index = slot > 0 ? MainModule->NameHash[static_cast<std::size_t>(slot)] : 0;
        if (index == 0) index = AppendVariable(*MainModule, c.Header);
        if (const TVariableInfo* bound = MainModule->Variable(index)) {
          column->VarNo = index;
          ParametricColumnVars[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(index);
          column->Style = bound->Format.Style;
          column->Digits = bound->Format.Digits;
        }
      }
    }
    if (kind == TableParametric && !c.Units.empty() && MainModule != nullptr)
      if (TVariableInfo* v = MainModule->Variable(column->VarNo); v != nullptr && v->Units.empty()) {
        // units the problem's calculation gave the variable (not kept with the variable as the user's):
        // the column shows them again before the next solve, which may replace them
        v->Units = c.Units;
        v->UnitsAutomatic = 1;
      }
    for (std::size_t row = 1; row <= ur && row < column->Values.size(); ++row) {
      Extended v = c.Values[row - 1];
      if (fileVersion < NoOldEmptyCellsFrom && v == OldEmptyCell) v = NoValue;
      column->Values[row] = v;
      if (row < column->Status.size()) column->Status[row] = c.Status[row - 1];
    }
    if (c.HasFormat) {
      column->Style = c.Style;
      column->Digits = c.Digits;
      column->IsString = c.Style == StyleString ? 1 : 0;
    }
    if (!c.Strings.empty()) {
      column->IsString = 1;
      // An empty cell stays empty; a cell with text points at that text in this program's list.
      for (std::size_t row = 1; row <= ur && row < column->Values.size(); ++row)
        if (column->Values[row] != NoValue) column->Values[row] = StoreStringValue(c.Strings[row - 1]);
    }
  }
  (void)k;
  if (kind == TableParametric && TableSumRow())
    for (TTableColumn* column = form->FirstColumn; column != nullptr; column = column->Next.get()) form->FillSumAvg(column->Number);
  return {};
}

void WriteTableRecord(TByteWriter& w, const TTableRecord& t) {
  const std::size_t start = w.Size();
  w.I32(t.Number);
  w.I32(t.Rows);
  w.I32(t.Cols);
  w.I32(t.GridRows);
  w.I32(t.GridCols);
  w.I32(t.SumRowShown);
  w.I32(t.LeftCol);
  w.I32(t.TopRow);
  w.I32(t.WindowHeight);
  w.I32(t.WindowWidth);
  w.I32(0);  // column-list reference
  w.I32(t.Reserved44);
  w.ShortString(t.Title, 255);
  w.ShortString(t.Description, 255);
  w.I32(t.RowInfoCount());
  w.I32(0);  // row-format reference
  for (const std::int32_t s : t.Selection) w.I32(s);
  w.I32(t.EditCol);
  w.I32(t.EditRow);
  w.U8(t.PrintMark);
  w.U8(t.Reserved593);
  w.U8(t.Reserved594);
  w.U8(t.PrintDescription);
  w.Raw(t.Reserved596.data(), t.Reserved596.size());
  w.I32(t.FirstRun);
  w.I32(t.LastRun);
  w.F64(t.SourceDate);
  w.I32(t.TabColor);
  w.Raw(t.Reserved623.data(), t.Reserved623.size());
  (void)start;
}

void WriteTableSection(TProblemFileWriter& wr, std::int32_t kind) {
  TByteWriter& w = wr.Out;
  TTableForm* form = TableForm(kind);
  if (form == nullptr) {
    w.I32(0);
    return;
  }
  const std::size_t k = static_cast<std::size_t>(kind);
  TTableList* list = TableLists[k].get();
  const bool records = KindHasList(kind) && list != nullptr && !list->empty();
  if (records) form->MultipleTableRefresh();
  const std::int32_t count = records ? static_cast<std::int32_t>(list->size()) : 1;
  w.I32(count);
  w.U8(records ? 1 : 0);
  w.I32(records ? form->CurrentTable : 1);
  for (std::int32_t i = 1; i <= count && !wr.Aborted; ++i) {
    TBlockSource src{form->FirstColumn, TableRows[k], TableColumns[k], &form->RowInfo};
    if (records) {
      TTableRecord& t = *(*list)[static_cast<std::size_t>(i - 1)];
      WriteTableRecord(w, t);
      if (i != form->CurrentTable) src = TBlockSource{t.FirstColumn.get(), t.Rows, t.Cols, &t.RowInfo};
    }
    WriteBlock(w, kind, src, wr.PurgeVars);
    wr.FlushIfLarge();
  }
}

bool ReadTableSection(TProblemFileReader& rd, std::int32_t kind) {
  TByteReader& r = rd.In;
  std::int32_t count = 0;
  if (!r.I32(count)) return rd.Truncated();
  if (count == 0) return true;
  // Each table takes at least its two-byte block.
  if (count < 0 || kind == TableIntegral || static_cast<std::size_t>(count) > r.Remaining() / 2) return rd.Truncated();
  std::uint8_t hasRecords = 0;
  std::int32_t current = 1;
  if (!r.U8(hasRecords) || !r.I32(current)) return rd.Truncated();
  const std::size_t k = static_cast<std::size_t>(kind);
  const std::int32_t tag = TableKindToTag(kind);
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::uint8_t* image = nullptr;
    if (hasRecords != 0) {
      image = r.Take(TableRecordStoredSize);
      if (image == nullptr) return rd.Truncated();
    }
    const std::int32_t before = TableCount(kind);
    const bool builtBefore = TableForm(kind) != nullptr;
    if (const TResult read = ReadTableBlock(r, tag, nullptr, rd.FileVersion); !read)
      return read.Failure.MessageId == MsgReadError ? rd.Truncated() : rd.Fail(read.Failure);
    TTableForm* form = TableForm(kind);
    const bool made = form != nullptr && (TableCount(kind) > before || (!KindHasList(kind) && !builtBefore) ||
                                          (kind == TableArrays));
    if (!made || !KindHasList(kind)) continue;
    if (image != nullptr) {
      form->TableTitle = GetShortString(image, 48, 255);
      form->LeftCol = GetI32(image, 24);
      form->TopRow = GetI32(image, 28);
      TTableRecord* t = TableLists[k]->back().get();
      if (rd.Below(DescriptionFrom)) {
        t->SourcePath = GetShortString(image, 304, 255);
        t->Description.clear();
      } else {
        t->Description = GetShortString(image, 304, 255);
        t->SourcePath.clear();
        t->PrintDescription = image[595];
      }
      t->TabColor = rd.From(TabColorFrom) ? GetI32(image, 619) : OldTabColor;
      std::memcpy(&t->SourceDate, image + 611, 8);
      form->MultipleTableRefresh();
      t->FirstRun = GetI32(image, 603);
      t->LastRun = GetI32(image, 607);
    } else {
      form->TableTitle = kind == TableParametric ? "Table 1" : "Lookup 1";
      form->MultipleTableRefresh();
    }
  }
  TTableForm* form = TableForm(kind);
  if (form != nullptr && KindHasList(kind) && TableCount(kind) > 0) {
    current = std::clamp(current, 1, TableCount(kind));
    form->TabIndex = current - 1;
    form->TabControl1Change();
  }
  return true;
}

}  // namespace qor
