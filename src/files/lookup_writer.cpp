#include "files/lookup_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/diagnostics.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/postfix_code.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/substance_objects.h"
#include "files/byte_io.h"
#include "core/replace_file.h"
#include "files/table_block.h"
#include "tables/table_model.h"

namespace qor {

namespace {

constexpr char FormatLetters[] = {'E', 'F', 'N', 'A', 'S'};

// The text of one cell. A .CSV file leaves an empty numeric cell empty (spreadsheets read the not-set
// value as a number); the text form with its header writes it as that value, which its reader takes back.
std::string CellText(const TTableColumn& column, std::int32_t row, bool asCsv) {
  const Extended value = column.Cell(row);
  if (column.IsString != 0 || column.Style == 4) {
    if (value >= 32766 || value < 1 || value == NoValue) return "' '";
    return "'" + GetStringValue(std::lround(static_cast<double>(value))) + "'";
  }
  if (asCsv && value == NoValue) return {};
  std::string text;
  RealToStr(text, TNumberFormat{StyleExponential, 8}, value);
  return text;
}

// A field of the CSV names line: the column's name, a blank and its units in square brackets when it has
// units; in double quotes when it holds the separator or a quote, or would read as a number.
std::string CsvNameField(const TTableColumn& column, char separator) {
  std::string field = column.Name();
  if (const std::size_t cr = column.Header.find('\r'); cr != std::string::npos && cr + 1 < column.Header.size())
    field += " " + column.Header.substr(cr + 1);
  Extended value = 0;
  if (field.find(separator) == std::string::npos && field.find('"') == std::string::npos && !StrToRealOK(field, value) &&
      !field.empty())
    return field;
  std::string quoted = "\"";
  for (const char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

bool UsesLookupFunction(const TEquationRecord& e) {
  for (std::int32_t i = 1; i <= e.CodeCount && i <= e.Code.Slots(); ++i) {
    const std::int32_t word = e.Code[i];
    if (word >= TokenLookup && word <= TokenLookupRow) return true;
    if (CodeTakesOperand(word)) ++i;
  }
  return false;
}

}  // namespace

std::string LookupTableText(bool withHeader, bool asCsv) {
  TTableForm* form = TableForm(TableLookup);
  if (form == nullptr) return {};
  const TTableRecord* record = form->Record(form->CurrentTable);
  const std::int32_t rows = record != nullptr ? record->Rows : 0;
  const std::int32_t columns = CountColumns(form->FirstColumn);
  std::string text;
  if (withHeader) {
    text += std::to_string(rows) + " " + std::to_string(-columns) + "\r\n";
    for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) {
      std::string line(1, c->Style < 5 ? FormatLetters[c->Style] : 'A');
      line += std::to_string(c->Digits) + " " + c->Name();
      if (const std::size_t cr = c->Header.find('\r'); cr != std::string::npos) line += " " + c->Header.substr(cr + 1);
      text += line + "\r\n";
    }
  }
  const char separator = asCsv ? ArgumentSeparator : '\t';
  // A text lookup file follows every cell with a tab; in a CSV file the separator stands only between
  // two fields, so that no line ends with an empty field.
  const auto field = [&](const TTableColumn* c, const std::string& cell) {
    text += cell;
    if (!asCsv || c->Next != nullptr) text += separator;
  };
  if (asCsv) {
    // The first line of a CSV file names the columns, with their units; the reader takes it back.
    for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) field(c, CsvNameField(*c, separator));
    text += "\r\n";
  }
  for (std::int32_t r = 1; r <= rows; ++r) {
    for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) field(c, CellText(*c, r, asCsv));
    text += "\r\n";
  }
  return text;
}

TResult SaveLookupFile(const std::string& name, TModuleRecord* unit) {
  TTableForm* form = TableForm(TableLookup);
  if (form == nullptr || form->Record(form->CurrentTable) == nullptr)
    return DiagnosticOf(msg::ErrorEncounteredWhileTryingImplement);
  std::string extension;
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) extension = UpperCase1252(name.substr(dot));
  std::string bytes;
  if (extension == ".LKT") {
    TByteWriter w;
    w.ShortString("W" + ProgramVersion, 15);
    WriteTableBlock(w, TableKindToTag(TableLookup), false);
    // The window rectangle: left and top 0, right and bottom the client size (at most 32767). A window
    // without a size writes four zeros.
    std::int32_t width = std::clamp<std::int32_t>(form->WindowWidth, 0, INT16_MAX);
    std::int32_t height = std::clamp<std::int32_t>(form->WindowHeight, 0, INT16_MAX);
    if (width == 0 || height == 0) width = height = 0;
    w.I16(0);
    w.I16(0);
    w.I16(static_cast<std::int16_t>(width));
    w.I16(static_cast<std::int16_t>(height));
    bytes = w.Bytes();
  } else {
    bytes = LookupTableText(extension != ".CSV", extension == ".CSV");
  }
  const int code = WriteFileReplacing(NativePath(name), bytes);
  if (code != 0) return WriteFailureOf(code, NativePath(name));
  if (unit != nullptr)
    for (TEquationRecord* e = unit->FirstEquation.get(); e != nullptr; e = e->Next.get())
      if (UsesLookupFunction(*e)) MarkEquationForRecompile(*e);
  return {};
}

}  // namespace qor
