// OpenProblemFile: the forms, the header and version rules, the Equations text with its separator
// conversion, and the binary sections in their order under the version gates.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "files/problem_file.h"
#include "files/stored_reals.h"
#include "files/table_block.h"
#include "files/xpt.h"
#include "tables/table_model.h"

namespace qor {

namespace {

[[maybe_unused]] constexpr std::size_t FullHeaderBytes = 16;
constexpr std::size_t LibraryHeaderBytes = 31;
constexpr double VersionMargin = 0.0001;

double VersionOf(const std::string& text) {
  bool ok = false;
  const Extended v = ParseReal(text, ok);
  return (ok ? static_cast<double>(v) : 0.0) + VersionMargin;
}

// Lone CRs of the oldest files become CR LF.
std::string WithLineFeeds(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) out.push_back('\n');
  }
  return out;
}

bool ReadBinarySections(TProblemFileReader& r) {
  TPlotDiagramSections& pd = PlotDiagramSections();
  // A section that asked for more bytes than the file has left marks a damaged file at once: nothing
  // after it is read from bytes that belong elsewhere.
  const auto whole = [&r]() { return !r.In.Short() || r.Truncated(); };
  // the sections tell a failure by what they leave pending
  ClearPendingError();
  ReadUnitSettings(r.In, r.Below(6.418) ? 15 : 32);
  if (!whole()) return false;
  ReadStopCriteria(r.In);
  if (!whole()) return false;
  ReadDefaultVarInfoSection(r);
  if (!whole()) return false;
  if (!ReadVariableInfo(r, MainModule) || !whole()) return false;
  if (r.From(5.5)) {
    for (std::int32_t kind = TableParametric; kind <= TableIntegral; ++kind)
      if (!ReadTableSection(r, kind) || !whole()) return false;
    std::int32_t reserved = 0;
    if (!r.In.I32(reserved)) return r.Truncated();
  } else {
    const std::int32_t tags[] = {4, 6, 8};
    for (const std::int32_t tag : tags) {
      if (tag == 8 && r.Below(3.2)) break;
      const std::int32_t kind = TagToTableKind(tag);
      const std::int32_t before = TableCount(kind);
      if (const TResult read = ReadTableBlock(r.In, tag, nullptr, r.FileVersion); !read)
        return read.Failure.MessageId == MsgReadError ? r.Truncated() : r.Fail(read.Failure);
      if (!whole()) return false;
      if (TTableForm* form = TableForm(kind); form != nullptr && kind != TableArrays && TableCount(kind) > before) {
        form->TableTitle = kind == TableParametric ? "Table 1" : "Lookup 1";
        form->MultipleTableRefresh();
      }
    }
  }
  if (ControlKeyDown() && ShiftKeyDown()) return true;
  if (!pd.ReadPlotSection(r) || !whole()) return false;
  ReadMinMaxBlock(r.In);
  if (!whole()) return false;
  if (!ReadWindowPositions(r) || !whole()) return false;
  if (r.From(3.51) && (!pd.ReadDiagramSection(r) || !whole())) return false;
  if (r.From(4.42) && (!pd.ReadStringValueList(r) || !whole())) return false;
  if (r.From(4.43) && (!pd.ReadDiagramObjects(r) || !whole())) return false;
  const bool control = ControlKeyDown();
  if (!control) {
    if (r.From(4.6) && (!ReadModuleRecords(r) || !whole())) return false;
    if (r.From(4.617) && (!ReadUncertaintySection(r) || !whole())) return false;
    if (r.From(5.042) && (!ReadCustomColors(r) || !whole())) return false;
  }
  if (r.Below(6.151) && Preferences.Byte(TPreferences::OffClipboardCopyFormat) >= 1)
    Preferences.SetByte(TPreferences::OffClipboardCopyFormat, 2);
  if (!control && r.From(6.38) && !r.In.AtEnd() && (!ReadLocalVariableInfo(r) || !whole())) return false;
  // The file ends where its last section does, whatever its version: bytes left over mean that a
  // section was read from the wrong place (bytes inserted or lost before it), and nothing read after
  // that place can be trusted. (With Ctrl held the last sections are skipped, so the end is not known.)
  if (!control && !r.In.AtEnd()) return r.Truncated();
  return true;
}

// The routine-local section that ends a library file: a library's locals are not taken (they belong
// to the problem that uses it), but a section cut short marks a cut file.
bool CheckLibraryLocalSection(TProblemFileReader& r) {
  if (r.In.Short()) return r.Truncated();
  if (r.In.AtEnd()) return true;
  // before the section existed the module records end the file
  if (!r.From(6.38)) return r.Truncated();
  std::int32_t count = 0;
  if (!r.In.I32(count)) return r.Truncated();
  if (count < 0 || static_cast<std::size_t>(count) > r.In.Remaining() / LocalRecordBytes) return r.Truncated();
  if (!r.In.Skip(static_cast<std::size_t>(count) * LocalRecordBytes)) return r.Truncated();
  // the section ends the file: bytes after it mean a damaged file
  return r.In.AtEnd() || r.Truncated();
}

}  // namespace

TResult CheckEditorLimit(std::int64_t length) {
  if (length <= EditorCharacterLimit || !CurrentNeighbours().Editor->KeepsCharacterLimit()) return {};
  const TDiagnostic tooLong = DiagnosticOf(MsgEditorLimit, std::to_string(EditorCharacterLimit));
  ShowMessageBox(tooLong.Text, MsgInfo, false);
  return tooLong;
}

std::int64_t EditorTextLength(std::string_view text) {
  std::int64_t length = static_cast<std::int64_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++length;
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) ++length;
  }
  return length;
}

TResult CheckSavedTextFits(const std::string& fileName, bool show) {
  TEquationEditor* editor = CurrentNeighbours().Editor;
  if (editor == nullptr) return {};
  const std::int64_t length = EditorTextLength(editor->Text());
  if (length <= EditorCharacterLimit) return {};
  const TDiagnostic limit = DiagnosticOf(MsgEditorLimit, std::to_string(EditorCharacterLimit));
  const TDiagnostic refused = TextDiagnostic(
      limit.Text + "  The Equations text has " + std::to_string(length) +
      " characters (each line end counted as two) and was not saved, as it could not be opened again: " + fileName);
  if (show && !ErrorBoxesKept()) ShowMessageBox(refused.Text, MsgError, false);
  return refused;
}

bool TProblemFileReader::Truncated() {
  ProblemUnchanged = false;
  if (Reported) return false;
  Reported = true;
  Failure = DiagnosticOf(MsgReadError, std::to_string(IoReadPastEnd), FileName);
  ShowMessageBox(Failure.Text, MsgError, false);
  return false;
}

void RemoveNoUnitCheckDirective(std::string& text) {
  NoUnitCheckLines.clear();
  const std::size_t at = text.rfind("{$NC$ ");
  if (at == std::string::npos || text.empty() || text.back() != '}') return;
  const std::string body = text.substr(at + 6, text.size() - at - 7);
  std::vector<std::int32_t> lines;
  std::size_t i = 0;
  while (i < body.size()) {
    if (body[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < body.size() && std::isdigit(static_cast<unsigned char>(body[j]))) ++j;
    if (j == i || j - i > 9) return;  // not a directive of ours: leave the text alone
    lines.push_back(std::stoi(body.substr(i, j - i)));
    i = j;
  }
  text.erase(at);
  NoUnitCheckLines = std::move(lines);
}

bool OpenProblemFile(bool merge, const std::string& fileName, bool loadingLibrary) {
  const std::string ext = UpperExtension(fileName, 4);
  if (!DistributableMode && (ext == ".DLF" || ext == ".DLP" || ext == ".FDL")) return false;
  if (!DistributableMode && ext == ".XPT") {
    ImportXpt(fileName, merge);
    return false;
  }
  std::ifstream in(fileName, std::ios::binary | std::ios::ate);
  if (!in) {
    ShowMessageBox(fileName + " was not found ", MsgError, false);
    ShowIOError(IoFileNotFound);
    SetError(MsgReadError, std::to_string(IoFileNotFound), fileName);
    return false;
  }
  // The whole file in one read; the sections are then taken from memory.
  const std::streamoff size = in.tellg();
  std::vector<char> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
  in.seekg(0);
  if (!bytes.empty()) in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (size < 0 || !in) {
    SetError(MsgReadError, std::to_string(IoReadError), fileName);
    ShowMessageBox(MessageTextOf(MsgReadError), MsgError, false);
    return false;
  }
  return OpenProblemBytes(fileName, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), merge,
                          loadingLibrary);
}

namespace {

// The read of OpenProblemBytes into r; false with r's failure (or a failure left pending by a step below).
bool ReadProblemBytes(TProblemFileReader& r, const std::string& fileName, const std::uint8_t* data, std::size_t size,
                      bool merge, bool loadingLibrary) {
  FileDecimalSeparator = '.';
  ClearPendingError();
  // a merge takes the file's Equations text alone: the problem's unit-check list stays its own
  const std::vector<std::int32_t> keptNoUnitCheck = NoUnitCheckLines;
  NoUnitCheckLines.clear();
  if (!merge && !loadingLibrary) ResetProblem();
  if (!merge && !loadingLibrary && !DistributableMode) {
    CurrentNeighbours().Shell->SetCaption(fileName);
    CurrentNeighbours().Shell->SetSaveItemCaption(MessageTextOf(MsgSaveCaption) + fileName);
  }
  if (MainModule == nullptr) CreateMainProgramRecord();

  r.In = TByteReader(data, size);
  r.FileName = fileName;
  r.Merge = merge;
  r.LoadingLibrary = loadingLibrary;
  r.FullForm = UpperExtension(fileName, 4) == ".QOR";
  r.Stacking[1] = 1;
  std::int32_t textLength = 0;

  if (r.FullForm) {
    std::string header;
    if (!r.In.ShortString(header, 15)) return r.Truncated();
    const char first = header.empty() ? '\0' : header[0];
    r.Typed = first == 'W' || first == 'X' || first == 'C' || first == 'J';
    if (r.Typed) {
      // "C" and "J": complex mode, with i or j as the imaginary unit
      const bool complex = first == 'C' || first == 'J';
      Preferences.SetComplexMode(complex);
      MainModule->ComplexMode = complex ? 1 : 0;
      if (complex) {
        Preferences.SetByte(TPreferences::OffImaginaryJ, first == 'J' ? 1 : 0);
        ImaginaryUnit = first == 'J' ? "j" : "i";
      }
      header.erase(0, 1);
      PrinterLandscape = !header.empty() && header.back() == 'L';
      if (PrinterLandscape) header.pop_back();
      if (!header.empty() && header.back() == ',') {
        header.pop_back();
        FileDecimalSeparator = ',';
      }
    }
    r.FileVersion = VersionOf(header);
    if (r.FileVersion > VersionOf(ProgramVersion) && !r.LoadingLibrary) {
      const TDiagnostic newer = DiagnosticOf(MsgNewerVersion, header, ProgramVersion);
      if (ShowMessageBox(newer.Text, MsgWarnOKCancel, false) != MrOK) return r.Fail(newer);
    }
    if (!r.In.I32(textLength)) return r.Truncated();
  } else {
    std::string header;
    const bool library = size >= LibraryHeaderBytes && r.In.ShortString(header, 30) && header.rfind("$SB1", 0) == 0;
    if (library) {
      r.LibraryForm = true;
      std::string rest = header.substr(std::min(header.size(), header.find('-') == std::string::npos ? header.size() : header.find('-') + 1));
      if (!rest.empty() && rest[0] == ',') {
        FileDecimalSeparator = ',';
        rest.erase(0, 1);
      }
      if (!rest.empty()) rest.pop_back();  // the CR
      if (!rest.empty() && (rest[0] == 'C' || rest[0] == 'J' || rest[0] == 'X')) rest.erase(0, 1);
      r.FileVersion = VersionOf(rest);
      if (!r.In.I32(textLength)) return r.Truncated();
    } else {
      r.In.Seek(0);
      r.Typed = true;
      textLength = static_cast<std::int32_t>(std::min<std::size_t>(size, INT32_MAX));
    }
  }
  if (textLength < 0 || !r.In.Has(static_cast<std::size_t>(textLength))) return r.Truncated();
  const std::uint8_t* textBytes = r.In.Take(static_cast<std::size_t>(textLength));
  std::string text(reinterpret_cast<const char*>(textBytes), static_cast<std::size_t>(textLength));
  if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  r.TextLength = text.size();
  if (text.rfind("{$DS", 0) == 0 && text.size() >= 6) {
    if (text[4] == ',') FileDecimalSeparator = ',';
    text.erase(0, 6);
  }
  if (FileDecimalSeparator != DecimalSeparator) ConvertFileSeparators(text);
  // The directive a save appended is no part of the text (nor of its length for the editor's limit); a
  // library that loads keeps its marks to itself, and a merge keeps the problem's own.
  RemoveNoUnitCheckDirective(text);
  if (loadingLibrary) NoUnitCheckLines.clear();
  if (merge) NoUnitCheckLines = keptNoUnitCheck;

  TEquationEditor* editor = CurrentNeighbours().Editor;
  // the limit holds for the text as the editor will hold it (its line ends counted as CR LF)
  if (merge) {
    if (TResult fits = CheckEditorLimit(EditorTextLength(editor->Text()) + EditorTextLength(text) + 1); !fits)
      return r.Fail(fits.Failure);
    // at the caret, in place of a selection, as a paste: the user can undo it
    editor->ReplaceSelection(r.Typed ? text : WithLineFeeds(text));
    ProblemUnchanged = false;
    return true;
  }
  if (TResult fits = CheckEditorLimit(EditorTextLength(text)); !fits) return r.Fail(fits.Failure);
  editor->SetText(r.Typed ? text : WithLineFeeds(text));

  bool ok = true;
  if (r.FullForm) {
    ok = ReadBinarySections(r) && StoredRealsFinite(r);
  } else if (r.LibraryForm && r.From(4.6)) {
    ok = ReadModuleRecords(r) && CheckLibraryLocalSection(r) && StoredRealsFinite(r);
  }
  if (!ok) {
    ProblemUnchanged = false;
    // a section that failed without a failure of its own, or one left pending, is told as a file cut short
    if (!r.Failure.Failed() && NoError()) r.Fail(DiagnosticOf(MsgReadError, std::to_string(IoReadPastEnd), fileName));
    return false;
  }
  ClearPendingError();
  ProblemUnchanged = true;
  return true;
}

}  // namespace

bool OpenProblemBytes(const std::string& fileName, const std::uint8_t* data, std::size_t size, bool merge,
                      bool loadingLibrary) {
  TProblemFileReader r;
  if (ReadProblemBytes(r, fileName, data, size, merge, loadingLibrary)) return true;
  // the callers read the failure pending; a step below that left its own has left it so already
  if (r.Failure.Failed()) RaiseDiagnostic(r.Failure);
  return false;
}

}  // namespace qor
