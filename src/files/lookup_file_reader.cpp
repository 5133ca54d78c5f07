#include "files/lookup_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "core/diagnostics.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/services.h"
#include "files/byte_io.h"
#include "files/table_block.h"

namespace qor {

namespace {

// Codes of message 368 (the run-time library's I/O codes): the file ends before the values its header
// announces; a field is not a number; a count is out of range.
constexpr int ReadPastEnd = 100;
constexpr int InvalidNumber = 106;
constexpr int CountOutOfRange = 201;
// Codes of message 355.
constexpr int FileNotFoundCode = 2;
constexpr int AccessDeniedCode = 5;
constexpr int NotEnoughMemoryCode = 8;

// Limits of what one lookup file may hold.
constexpr std::size_t MaxLookupFileBytes = std::size_t{256} << 20;
constexpr std::int64_t MaxLookupColumns = 10000;
constexpr std::size_t MaxNumberField = 255;
constexpr std::size_t HeaderHeaderBytes = 16;  // the .LKT header: string[15]
constexpr std::size_t NameLength = 30;

std::string UpperExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return UpperCase1252(path.substr(dot, 4));
}

std::string RowPlace(const std::string& path, std::int64_t row) { return path + ", row " + std::to_string(row); }

// What the messages about a text or CSV lookup file say it must hold.
const std::string TextForm =
    " Line 1 of a text lookup file holds its number of rows and of columns (3 -2: three rows, two column lines).";
std::string CsvForm() {
  const std::string separator(1, ArgumentSeparator);
  return "A CSV lookup file holds a row of numbers per line, split by \"" + separator +
         "\"; line 1 may name the columns, as Q [kW]" + separator + "H [m].";
}

TDiagnostic ReadFailure(const std::string& path, std::int64_t row, int code) {
  return DiagnosticOf(msg::UnexpectedErrorOccurredWhile, std::to_string(code), RowPlace(path, row), {}, TextForm);
}

// The same for a binary (.LKT) lookup file, which the program writes itself.
const std::string LktForm =
    " An .LKT lookup file holds a 16-byte header, the table as the program stores it and the Lookup window's rectangle.";
TDiagnostic LktFailure(const std::string& path, int code) {
  return DiagnosticOf(msg::UnexpectedErrorOccurredWhile, std::to_string(code), path, {}, LktForm);
}

TDiagnostic CsvFailure(const std::string& path, std::int64_t row, std::size_t position, std::string_view field) {
  return DiagnosticOf(msg::IllegalCharacterEncounteredPosition, std::to_string(position),
                      std::string(field.substr(0, 60)), RowPlace(path, row), CsvForm());
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The cell of a string in single quotes: its text, or an empty cell for a text of blanks only (the
// writers put an empty string cell as a quoted blank, which reads back as the empty cell it was).
Extended QuotedCell(const std::string& text) {
  if (text.find_first_not_of(' ') == std::string::npos) return NoValue;
  return static_cast<Extended>(StoreStringValue(text));
}

// A column line that cannot be read as one: its format field (the first word) must be a format letter
// (E, F, N, A or S, either case) with one digit or none, and the name and the units must fit a column's
// 30 characters. Anything else would be read as something it is not (part of the field taken as the
// name, a name or units cut): the line is named and the file is not read.
std::optional<TDiagnostic> BadColumnLine(const std::string& path, std::size_t lineNumber, std::string_view line) {
  const auto refuse = [&](const std::string& what) {
    return TextDiagnostic("Line " + std::to_string(lineNumber) + " of " + path + " " + what +
                          ".  The file was not read.");
  };
  std::size_t end = 0;
  while (end < line.size() && line[end] != ' ') ++end;
  const std::string_view field = line.substr(0, end);
  const char letter = static_cast<char>(field.empty() ? ' ' : field[0] & ~0x20);
  const bool knownLetter = letter == 'E' || letter == 'F' || letter == 'N' || letter == 'A' || letter == 'S';
  if (!knownLetter || field.size() > 2 || (field.size() == 2 && (field[1] < '0' || field[1] > '9')))
    return refuse("gives the column format " + std::string(field.substr(0, 12)) +
                  ": a column has a format letter (E, F, N, A or S) and 0 to 9 digits, then a blank and its name (F3 "
                  "Name)");
  std::string_view rest = end < line.size() ? TrimView(line.substr(end + 1)) : std::string_view();
  std::string_view units;
  if (const std::size_t bracket = rest.find(" ["); bracket != std::string_view::npos) {
    units = rest.substr(bracket + 1);
    rest = TrimView(rest.substr(0, bracket));
  }
  if (rest.size() > NameLength)
    return refuse("gives a column name of " + std::to_string(rest.size()) + " characters: a column name has at most " +
                  std::to_string(NameLength));
  if (units.size() > NameLength)
    return refuse("gives column units of " + std::to_string(units.size()) + " characters: column units have at most " +
                  std::to_string(NameLength));
  return std::nullopt;
}

// A column line of a text file: format letter, digits, a blank, the name and optionally " [units]".
// The letter S makes a text column: its cells are strings, quoted or not.
void ReadColumnLine(std::string_view line, TLookupColumn& column) {
  const char letter = static_cast<char>(line.empty() ? ' ' : line[0] & ~0x20);
  column.Style = letter == 'F' ? StyleFixed
                 : letter == 'E' ? StyleExponential
                 : letter == 'S' ? StyleString
                                 : StyleAutomatic;
  if (letter == 'S') column.IsString = 1;
  const bool digit = line.size() > 1 && line[1] >= '0' && line[1] <= '9';
  column.Digits = digit ? static_cast<std::int16_t>(line[1] - '0') : 3;
  // the name begins after the blank that ends the format field (one character or two)
  const std::size_t nameStart = digit ? 3 : 2;
  std::string rest = line.size() > nameStart ? std::string(line.substr(nameStart)) : std::string();
  const std::size_t bracket = rest.find(" [");
  if (bracket != std::string::npos) {
    column.Units = rest.substr(bracket + 1, NameLength);
    rest = std::string(TrimView(rest.substr(0, bracket)));
  }
  if (!rest.empty()) column.Name = rest.substr(0, NameLength);
}

// The record's columns: `columns` of them with the reader's defaults, each with `rows` empty cells.
void MakeColumns(TLookupFile& file, std::int32_t rows, std::int32_t columns) {
  file.FreeColumns();
  file.Rows = rows;
  file.Columns = columns;
  std::unique_ptr<TLookupColumn>* tail = &file.FirstColumn;
  for (std::int32_t c = 1; c <= columns; ++c) {
    auto column = std::make_unique<TLookupColumn>();
    column->Number = c;
    column->Name = "Column" + std::to_string(c);
    column->Values.assign(static_cast<std::size_t>(rows), NoValue);
    *tail = std::move(column);
    tail = &(*tail)->Next;
  }
}

std::vector<TLookupColumn*> ColumnArray(TLookupFile& file) {
  std::vector<TLookupColumn*> columns;
  for (TLookupColumn* c = file.FirstColumn.get(); c != nullptr; c = c->Next.get()) columns.push_back(c);
  return columns;
}

// Line 1 of a text file: two whole numbers.
bool ReadCounts(std::string_view line, std::int64_t& rows, std::int64_t& columns) {
  std::int64_t values[2] = {0, 0};
  std::size_t at = 0;
  for (std::int64_t& v : values) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    std::int32_t n = 0;
    bool ok = false;
    if (at == start || at - start > 12) return false;
    ParseInteger(std::string(line.substr(start, at - start)), n, ok);
    if (!ok) return false;
    v = n;
  }
  rows = values[0];
  columns = values[1];
  return true;
}

TResult ReadTextForm(const std::string& path, const std::string& bytes, TLookupFile& file) {
  const std::vector<std::string_view> lines = SplitTextLines(bytes);
  std::int64_t rows = 0, columns = 0;
  if (lines.empty() || !ReadCounts(lines[0], rows, columns)) return ReadFailure(path, 0, InvalidNumber);
  const std::int64_t columnCount = columns < 0 ? -columns : columns;
  const std::int64_t columnLines = columns < 0 ? columnCount : 0;
  if (rows < 0) rows = std::max<std::int64_t>(0, static_cast<std::int64_t>(lines.size()) - 1 - columnLines);
  // Every value takes at least one character and a separator: a header that announces more than the
  // file can hold is refused before anything is allocated.
  const std::int64_t capacity = static_cast<std::int64_t>(bytes.size()) / 2 + 1;
  if (columnCount > MaxLookupColumns || columnCount > capacity) return ReadFailure(path, 0, CountOutOfRange);
  if (rows > INT32_MAX) return ReadFailure(path, 0, CountOutOfRange);
  // Cells are made only for the rows the file can hold; the reading below stops at its end. Each row
  // takes at least one line, so without columns the lines are the limit.
  const std::int64_t fits = columnCount > 0 ? capacity / columnCount + 1 : static_cast<std::int64_t>(lines.size());
  MakeColumns(file, static_cast<std::int32_t>(std::min(rows, fits)), static_cast<std::int32_t>(columnCount));
  file.Rows = static_cast<std::int32_t>(rows);
  const std::vector<TLookupColumn*> cols = ColumnArray(file);

  std::size_t line = 1;
  for (std::int64_t c = 0; c < columnLines; ++c, ++line) {
    // A file that ends before the column lines it announced (or inside the last of them, before the
    // bracket that closes its units) is cut: refused as a file cut among its values is.
    if (line >= lines.size()) return ReadFailure(path, 0, ReadPastEnd);
    const std::string_view text = TrimView(lines[line]);
    if (line + 1 == lines.size() && !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r' &&
        text.find(" [") != std::string_view::npos && text.back() != ']')
      return ReadFailure(path, 0, ReadPastEnd);
    if (text.empty()) {
      // A blank column line ends the column lines and the file; the rows announced are then missing.
      if (rows > 0) return ReadFailure(path, 1, ReadPastEnd);
      file.Loaded = 1;
      return {};
    }
    if (std::optional<TDiagnostic> bad = BadColumnLine(path, line + 1, text)) return *bad;
    ReadColumnLine(text, *cols[static_cast<std::size_t>(c)]);
  }

  // The values: each row reads its numbers across line ends, then skips the rest of its last line.
  std::size_t at = 0;
  for (std::size_t l = 0; l < line && at < bytes.size(); ++l) {
    const std::size_t end = bytes.find('\n', at);
    at = end == std::string::npos ? bytes.size() : end + 1;
  }
  // Values are separated by white space or by the argument separator (the $EXPORT writer puts the
  // argument separator between the values of a line; it is never the decimal separator).
  const char separator = ArgumentSeparator;
  const auto isGap = [separator](char c) { return IsBlank(c) || c == separator; };
  std::string field;
  for (std::int64_t r = 1; r <= rows; ++r) {
    if (r > fits) return ReadFailure(path, r, ReadPastEnd);
    for (TLookupColumn* column : cols) {
      while (at < bytes.size() && isGap(bytes[at])) ++at;
      if (at >= bytes.size()) return ReadFailure(path, r, ReadPastEnd);
      if (bytes[at] == '\'') {
        // A string in single quotes (the writers' form of a string value): the column holds strings.
        const std::size_t close = bytes.find('\'', at + 1);
        const std::size_t lineEnd = bytes.find('\n', at + 1);
        if (close == std::string::npos || close >= lineEnd || close - at - 1 > MaxNumberField)
          return ReadFailure(path, r, InvalidNumber);
        column->Values[static_cast<std::size_t>(r - 1)] = QuotedCell(bytes.substr(at + 1, close - at - 1));
        column->IsString = 1;
        at = close + 1;
        continue;
      }
      const std::size_t start = at;
      while (at < bytes.size() && !isGap(bytes[at])) ++at;
      if (at - start > MaxNumberField) return ReadFailure(path, r, InvalidNumber);
      field.assign(bytes, start, at - start);
      if (column->Style == StyleString) {
        // A text column: an unquoted field is its text, a number among them too.
        column->Values[static_cast<std::size_t>(r - 1)] = static_cast<Extended>(StoreStringValue(field));
        continue;
      }
      Extended value = 0;
      if (!StrToRealOK(field, value)) return ReadFailure(path, r, InvalidNumber);
      column->Values[static_cast<std::size_t>(r - 1)] = value;
    }
    // the rest of the row's last line: a value there is one more than the columns take, and dropping it
    // would read the row as other than the file holds
    while (at < bytes.size() && bytes[at] != '\n' && isGap(bytes[at])) ++at;
    if (at < bytes.size() && bytes[at] != '\n') {
      std::size_t end = at;
      while (end < bytes.size() && !isGap(bytes[end])) ++end;
      return TextDiagnostic("Row " + std::to_string(r) + " of " + path + " holds more values than its " +
                            std::to_string(cols.size()) + " columns (" + bytes.substr(at, std::min<std::size_t>(end - at, 40)) +
                            " is one too many).  The file was not read.");
    }
    if (at < bytes.size()) ++at;
  }
  file.Loaded = 1;
  return {};
}

// A field of a CSV names line: its text, and whether it stood in double quotes (a quoted field is a
// name even when it reads as a number).
struct TCsvField {
  std::string Text;
  bool Quoted = false;
};

// The fields of a CSV line, split at the separator; a field in double quotes may hold the separator
// (the writer quotes a column name that does). A separator at the end of the line starts no field.
std::vector<TCsvField> CsvFields(std::string_view line, char separator) {
  std::vector<TCsvField> fields;
  TCsvField field;
  bool quoted = false;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const char c = i < line.size() ? line[i] : separator;
    if (c == '"' && i < line.size()) {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        field.Text += '"';
        ++i;
      } else {
        quoted = !quoted;
        field.Quoted = true;
      }
      continue;
    }
    if (c == separator && (!quoted || i == line.size())) {
      field.Text = std::string(TrimView(field.Text));
      fields.push_back(field);
      field = TCsvField();
      quoted = false;
      continue;
    }
    field.Text += c;
  }
  const std::string_view trimmed = TrimView(line);
  if (fields.size() > 1 && fields.back().Text.empty() && !fields.back().Quoted && !trimmed.empty() &&
      trimmed.back() == separator)
    fields.pop_back();
  return fields;
}

// The fields of a CSV data line as the reader splits it: at every separator, a separator at the end of
// the line starting no field.
std::size_t CsvDataFieldCount(std::string_view line, char separator) {
  const std::size_t fields = static_cast<std::size_t>(std::count(line.begin(), line.end(), separator)) + 1;
  const std::string_view trimmed = TrimView(line);
  return fields > 1 && !trimmed.empty() && trimmed.back() == separator ? fields - 1 : fields;
}

bool IsNumberField(const TCsvField& field) {
  Extended value = 0;
  return !field.Quoted && field.Text.size() <= MaxNumberField && StrToRealOK(field.Text, value);
}

// A field of the names line: the name, then optionally a blank and its units in square brackets
// ("Q [kW]"). Brackets that follow a name directly belong to it: an array element ("y[2]") or the column
// of an array in the Arrays table ("x[i]", "x[i] [m]" with units).
void ReadCsvName(const std::string& field, TLookupColumn& column) {
  std::string name(TrimView(field));
  if (!name.empty() && name.back() == ']') {
    const std::size_t bracket = name.rfind('[');
    if (bracket != std::string::npos && bracket > 0 && (name[bracket - 1] == ' ' || name[bracket - 1] == '\t')) {
      column.Units = name.substr(bracket).substr(0, NameLength);
      name = std::string(TrimView(name.substr(0, bracket)));
    } else if (bracket == 0) {
      // units alone, with no name
      column.Units = name.substr(0, NameLength);
      name.clear();
    }
  }
  if (!name.empty()) column.Name = name.substr(0, NameLength);
}

// A .CSV file: one row per line; its first line may instead name the columns (every field of it a name,
// not a number).
TResult ReadCsvForm(const std::string& path, const std::string& bytes, TLookupFile& file) {
  const char separator = ArgumentSeparator;
  std::vector<std::string_view> lines = SplitTextLines(bytes);
  while (!lines.empty() && TrimView(lines.back()).empty()) lines.pop_back();  // blank lines at the end
  std::vector<TCsvField> names;
  bool named = false;
  if (!lines.empty()) {
    names = CsvFields(lines[0], separator);
    named = std::none_of(names.begin(), names.end(), IsNumberField) &&
            std::any_of(names.begin(), names.end(), [](const TCsvField& n) { return !n.Text.empty(); });
  }
  // The columns are the fields of the first line. A separator that ends it starts a field only when a
  // later row fills that field (a first row whose last cell is empty); a shorter row's missing cells are
  // empty.
  std::size_t firstFields = 0, widest = named ? names.size() : 0;
  if (!lines.empty()) {
    const std::string_view first = TrimView(lines[0]);
    const bool trailing = !first.empty() && first.back() == separator;
    firstFields = named ? names.size() + (trailing ? 1 : 0)
                        : static_cast<std::size_t>(std::count(first.begin(), first.end(), separator)) + 1;
  }
  for (std::size_t l = named ? 1 : 0; l < lines.size(); ++l) widest = std::max(widest, CsvDataFieldCount(lines[l], separator));
  const std::int64_t columns =
      lines.empty() ? 0 : static_cast<std::int64_t>(std::max<std::size_t>(std::min(firstFields, widest), 1));
  if (columns > MaxLookupColumns) return ReadFailure(path, 1, CountOutOfRange);
  const std::size_t first = named ? 1 : 0;
  const std::int64_t rows = static_cast<std::int64_t>(lines.size() - std::min(lines.size(), first));
  MakeColumns(file, static_cast<std::int32_t>(rows), static_cast<std::int32_t>(columns));
  const std::vector<TLookupColumn*> cols = ColumnArray(file);
  if (named)
    for (std::size_t c = 0; c < cols.size() && c < names.size(); ++c) ReadCsvName(names[c].Text, *cols[c]);
  std::string field;
  for (std::int64_t r = 0; r < rows; ++r) {
    const std::int64_t lineNumber = r + 1 + static_cast<std::int64_t>(first);
    const std::string_view line = lines[static_cast<std::size_t>(lineNumber - 1)];
    std::size_t at = 0;
    for (std::size_t c = 0; at <= line.size(); ++c) {
      std::size_t end = line.find(separator, at);
      if (end == std::string_view::npos) end = line.size();
      const std::string_view text = TrimView(line.substr(at, end - at));
      if (c >= cols.size()) {
        if (text.empty() && end == line.size()) break;  // a separator at the end of the line
        return CsvFailure(path, lineNumber, at + 1, line);
      }
      if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'' && text.size() - 2 <= MaxNumberField) {
        // A string in single quotes (the writer's form of a string cell): the column holds strings.
        cols[c]->Values[static_cast<std::size_t>(r)] = QuotedCell(std::string(text.substr(1, text.size() - 2)));
        cols[c]->IsString = 1;
      } else if (!text.empty()) {
        field.assign(text.substr(0, MaxNumberField + 1));
        Extended value = 0;
        int position = 0;
        if (text.size() > MaxNumberField) position = static_cast<int>(MaxNumberField) + 1;
        else StrToReal(field, value, position);
        if (position != 0) return CsvFailure(path, lineNumber, static_cast<std::size_t>(position), field);
        cols[c]->Values[static_cast<std::size_t>(r)] = value;
      }
      at = end + 1;
    }
  }
  file.Loaded = 1;
  return {};
}

// Reads a whole file of at most MaxLookupFileBytes; false with the I/O code.
bool ReadFileBytes(const std::string& path, std::string& bytes, int& code) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    code = ec == std::errc::no_such_file_or_directory ? FileNotFoundCode : AccessDeniedCode;
    return false;
  }
  if (size > MaxLookupFileBytes) {
    code = NotEnoughMemoryCode;
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    code = AccessDeniedCode;
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (static_cast<std::size_t>(in.gcount()) != bytes.size()) {
    code = AccessDeniedCode;
    return false;
  }
  return true;
}

// The window rectangle after the table block of an .LKT file: four 16-bit values, a positive width and
// height up to 32767, or all four 0 (a window without a size when it was saved: sized false).
bool ReadWindowRect(TByteReader& r, TPackedRect& rect, bool& sized) {
  std::int16_t v[4] = {0, 0, 0, 0};
  for (std::int16_t& x : v)
    if (!r.I16(x)) return false;
  rect = TPackedRect{v[0], v[1], v[2], v[3]};
  sized = rect != TPackedRect{};
  if (!sized) return true;
  const std::int32_t width = std::int32_t{v[2]} - v[0];
  const std::int32_t height = std::int32_t{v[3]} - v[1];
  return width > 0 && height > 0 && width <= INT16_MAX && height <= INT16_MAX;
}

TResult LoadLookupFileAt(TLookupFile& file, const std::string& path, std::int32_t position, TPackedRect* window,
                      bool* sized) {
  file.FreeColumns();
  std::string extension = UpperExtension(path);
  if (extension.empty()) extension = ".LKT";
  std::string bytes;
  int code = 0;
  if (!ReadFileBytes(path, bytes, code)) {
    if (code == FileNotFoundCode) return DiagnosticOf(msg::LookupTableFileName, path);
    return DiagnosticOf(msg::IOErrorEncounteredWhile, std::to_string(code), path);
  }
  TResult read;
  if (extension != ".LKT") {
    read = ReadLookupTextFile(path, bytes, file, extension == ".CSV");
  } else {
    TByteReader r(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    r.Seek(HeaderHeaderBytes);
    // a block that cannot be read is told as a file that ends too early
    if (bytes.size() < HeaderHeaderBytes || !ReadTableBlock(r, 0, &file, 1.0) || file.Loaded == 0)
      read = LktFailure(path, ReadPastEnd);
    else if (window != nullptr && !ReadWindowRect(r, *window, *sized))
      read = LktFailure(path, r.Remaining() == 0 ? ReadPastEnd : CountOutOfRange);
  }
  if (!read) {
    file.FreeColumns();
    return read;
  }
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  file.Path = ec ? path : full.lexically_normal().string();
  file.Position = position;
  file.Loaded = 1;
  file.FromLibrary = 0;  // FindLookupTable marks a file it loads for an equation library
  file.FileDate = FileDateTime(path);
  return {};
}

}  // namespace

TResult ReadLookupTextFile(const std::string& path, const std::string& bytes, TLookupFile& file, bool csv) {
  TResult read = csv ? ReadCsvForm(path, bytes, file) : ReadTextForm(path, bytes, file);
  if (!read) file.FreeColumns();
  return read;
}

TResult LoadLookupFile(TLookupFile& file, const std::string& path, std::int32_t position) {
  return LoadLookupFileAt(file, path, position, nullptr, nullptr);
}

TResult LoadLookupFileWithWindow(TLookupFile& file, const std::string& path, TPackedRect& window, bool& hasWindow) {
  hasWindow = false;
  const std::string extension = UpperExtension(path);
  const bool binary = extension.empty() || extension == ".LKT";
  return LoadLookupFileAt(file, path, 0, binary ? &window : nullptr, binary ? &hasWindow : nullptr);
}

void InstallLookupFileReader() { SetLookupFileLoader(&LoadLookupFile); }

}  // namespace qor
