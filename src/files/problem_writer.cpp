// SaveProblemFile: the forms, the header, the text section and the order of the sections, written
// through a temporary file that replaces the old file only when everything was written.

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/diagnostics.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "files/problem_file.h"
#include "core/replace_file.h"
#include "core/text_helpers.h"
#include "files/table_block.h"
#include "files/xpt.h"
#include "tables/table_model.h"

namespace qor {

namespace {

constexpr std::size_t FlushThreshold = 1 << 20;
constexpr std::size_t DirectiveLengthLimit = 245;

TFileWriteHook g_writeHook = nullptr;

ssize_t WriteBytes(int fd, const void* data, std::size_t size) {
  return g_writeHook != nullptr ? g_writeHook(fd, data, size) : ::write(fd, data, size);
}

std::string EditorText() {
  TEquationEditor* editor = CurrentNeighbours().Editor;
  return editor != nullptr ? editor->Text() : std::string();
}

void Fail(TProblemFileWriter& w, int code) {
  if (w.Aborted) return;
  w.Aborted = true;
  // a short write (no system error) and a full disk keep their own texts; a system error says what went
  // wrong with the file
  if (code == 0 || code == 101 || code == MsgIoError || code == IoAccessDenied)
    ShowIOError(code);
  else
    ShowWriteError(code, w.FileName);
}

// Opens the temporary file beside the target. False after the error was shown.
bool OpenTemporary(TProblemFileWriter& w) {
  const int fd = CreateTemporaryBeside(w.FileName, w.TempName);
  if (fd < 0) {
    Fail(w, IoCodeOfErrno(errno));
    return false;
  }
  w.Fd = fd;
  return true;
}

void DiscardTemporary(TProblemFileWriter& w) {
  if (w.Fd >= 0) ::close(w.Fd);
  w.Fd = -1;
  if (!w.TempName.empty()) ::unlink(w.TempName.c_str());
  w.TempName.clear();
}

// Flushes, syncs and renames the temporary file over the target, keeping the old file's permissions.
bool Commit(TProblemFileWriter& w) {
  if (!w.Flush()) {
    DiscardTemporary(w);
    return false;
  }
  const int code = CommitTemporary(w.Fd, w.TempName, w.FileName);
  w.Fd = -1;
  if (code != 0) {
    Fail(w, code);
    w.TempName.clear();
    return false;
  }
  w.TempName.clear();
  return true;
}

void WriteTextSection(TProblemFileWriter& w, const std::string& text) {
  TByteWriter& out = w.Out;
  constexpr std::size_t most = 0x7FFFFFFE;
  if (text.size() > most) {
    w.RefuseSize("the Equations text", text.size(), "characters", most);
    return;
  }
  out.I32(static_cast<std::int32_t>(text.size() + 1));
  out.Raw(text.data(), text.size());
  out.U8(0);
}

std::string FullHeader(bool oldForm) {
  // complex mode travels with the problem, and so does its imaginary unit: "C" for i, "J" for j
  std::string h = !Preferences.ComplexMode() ? "X" : ImaginaryUnit == "j" ? "J" : "C";
  h += oldForm ? "5.182" : ProgramVersion;
  if (DecimalSeparator != '.') h += DecimalSeparator;
  if (PrinterLandscape) h += 'L';
  return h.substr(0, std::min<std::size_t>(h.size(), 15));
}

void WriteFullForm(TProblemFileWriter& w) {
  TByteWriter& out = w.Out;
  TPlotDiagramSections& pd = PlotDiagramSections();
  out.ShortString(FullHeader(w.OldForm), 15);
  const std::string text = EditorText();
  WriteTextSection(w, w.OldForm ? text : text + NoUnitCheckDirective());
  WriteUnitSettings(out, w.OldForm ? 15 : 32);
  WriteStopCriteria(out);
  WriteDefaultVarInfoBlock(out);
  if (!w.Flush()) return;
  WriteVariableInfo(w, MainModule);
  if (!w.Flush()) return;
  if (w.OldForm) {
    // The older form knows only the two-byte counts of its tables.
    for (const auto& [kind, what] : {std::pair{TableParametric, "the Parametric table"}, std::pair{TableLookup, "the Lookup table"},
                                     std::pair{TableArrays, "the Arrays table"}})
      if (TableForm(kind) != nullptr && TableRows[static_cast<std::size_t>(kind)] > 32767) {
        w.RefuseSize(what, static_cast<std::size_t>(TableRows[static_cast<std::size_t>(kind)]), "rows", 32767);
        return;
      }
    WriteTableBlock(out, TableKindToTag(TableParametric), w.PurgeVars);
    if (TTableForm* lookup = TableForm(TableLookup); lookup != nullptr && TableCount(TableLookup) > 0) {
      lookup->TabIndex = 0;
      lookup->TabControl1Change();
    }
    WriteTableBlock(out, TableKindToTag(TableLookup), false);
    WriteTableBlock(out, TableKindToTag(TableArrays), false);
  } else {
    for (std::int32_t kind = TableParametric; kind <= TableArrays && !w.Aborted; ++kind) {
      WriteTableSection(w, kind);
      if (!w.Flush()) return;
    }
    out.I32(0);  // the Integral tables are not stored
    out.I32(0);  // reserved
  }
  if (!w.Flush()) return;
  pd.WritePlotSection(w);
  WriteMinMaxBlock(out);
  WriteWindowPositions(w);
  pd.WriteDiagramSection(w);
  WriteStringValueStub(w);
  pd.WriteDiagramObjects(w);
  if (!w.Flush()) return;
  WriteModuleRecords(w);
  if (!w.Flush()) return;
  WriteUncertaintySection(w);
  WriteCustomColors(w);
  if (!w.OldForm) WriteLocalVariableInfo(w);
  w.Flush();
}

void WriteLibraryForm(TProblemFileWriter& w) {
  std::string h = "$SB1-";
  if (DecimalSeparator != '.') h += DecimalSeparator;
  h += Preferences.ComplexMode() ? "C" : "X";
  h += w.OldForm ? "5.182" : ProgramVersion;
  h += '\r';
  w.Out.ShortString(h.substr(0, std::min<std::size_t>(h.size(), 30)), 30);
  const std::string text = EditorText();
  WriteTextSection(w, w.OldForm ? text : text + NoUnitCheckDirective());
  WriteModuleRecords(w);
  if (!w.OldForm) WriteLocalVariableInfo(w);
  w.Flush();
}

}  // namespace

void SetFileWriteHook(TFileWriteHook hook) { g_writeHook = hook; }

bool TProblemFileWriter::Flush() {
  if (Aborted) return false;
  const std::string& bytes = Out.Bytes();
  std::size_t done = 0;
  while (done < bytes.size()) {
    errno = 0;
    const ssize_t n = WriteBytes(Fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(*this, n < 0 && errno != 0 ? IoCodeOfErrno(errno) : MsgIoError);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  Out.Bytes().clear();
  return true;
}

bool TProblemFileWriter::RefuseSize(const std::string& what, std::size_t count, const std::string& unit,
                                    std::size_t most) {
  if (Aborted) return false;
  Aborted = true;
  const TDiagnostic refused = DiagnosticOf(msg::NotSavedProblemFile, FileName, what,
                                           std::to_string(count) + " " + unit, std::to_string(most) + " " + unit);
  if (ErrorBoxesKept())
    RaiseDiagnostic(refused);
  else
    ShowMessageBox(refused.Text, MsgError, true);
  return false;
}

bool TProblemFileWriter::Count16(std::size_t count, const std::string& what, const std::string& unit) {
  constexpr std::size_t most = 32767;
  if (count > most) return RefuseSize(what, count, unit, most);
  Out.I16(static_cast<std::int16_t>(count));
  return true;
}

bool TProblemFileWriter::FlushIfLarge() { return Out.Size() < FlushThreshold || Flush(); }

TProblemFileForm FileFormOf(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName, 4);
  if (ext == ".XPT") return TProblemFileForm::Xpt;
  if (ext == ".QOR") return TProblemFileForm::Full;
  if (ext == ".LIB" && ModuleList.size() > 1) return TProblemFileForm::Library;
  return TProblemFileForm::Text;
}

std::string CompanionFileName(const std::string& fileName) {
  const std::filesystem::path path(fileName);
  return (path.parent_path() / ("~" + path.filename().string())).string();
}

namespace {

// By the normal form of their paths: the autosave copies this program wrote, and those it keeps for the
// user.
std::set<std::string> g_autoSavesWritten;
std::set<std::string> g_autoSavesKept;

std::string PathKey(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace

namespace {

bool SameBytes(const std::string& a, const std::string& b) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(a, ec);
  if (ec || std::filesystem::file_size(b, ec) != size || ec) return false;
  std::ifstream x(a, std::ios::binary);
  std::ifstream y(b, std::ios::binary);
  if (!x || !y) return false;
  return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

// The problem file an autosave copy belongs to: the copy's name without its "~".
std::string ProblemOfCopy(const std::string& copy) {
  const std::filesystem::path path(copy);
  std::string name = path.filename().string();
  if (!name.empty() && name.front() == '~') name.erase(0, 1);
  return (path.parent_path() / name).string();
}

// A copy another run left beside problem (it ended without saving problem), which may hold what the file
// does not: a file under the copy's name that this run did not write nor took on from the user's answer,
// whose bytes are not the problem file's.
bool CopyLeftByAnotherRun(const std::string& copy, const std::string& problem) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(copy, ec)) || AutoSaveCopyWrittenHere(copy))
    return false;
  return !SameBytes(copy, problem);
}

// Keeps such a copy for the user: no save of this run deletes it and no autosave writes over it, until the
// user has answered for it by opening its problem. Said once.
void KeepLeftCopy(const std::string& copy, const std::string& problem) {
  if (AutoSaveCopyKept(copy)) return;
  KeepAutoSaveCopy(copy);
  ShowMessageBox(copy + " is an autosave copy of " + problem +
                     " that another run left: it may hold changes the file does not, so it was neither deleted "
                     "nor written over (autosave leaves it as it is). Open " + problem +
                     " to open the copy, keep it aside or discard it.",
                 MsgWarning, false);
}

}  // namespace

void KeepAutoSaveCopy(const std::string& path) { g_autoSavesKept.insert(PathKey(path)); }
void AdoptAutoSaveCopy(const std::string& path) {
  g_autoSavesKept.erase(PathKey(path));
  g_autoSavesWritten.insert(PathKey(path));
}
void ReleaseAutoSaveCopy(const std::string& path) { g_autoSavesKept.erase(PathKey(path)); }
bool AutoSaveCopyKept(const std::string& path) { return g_autoSavesKept.count(PathKey(path)) != 0; }
bool AutoSaveCopyWrittenHere(const std::string& path) { return g_autoSavesWritten.count(PathKey(path)) != 0; }

std::vector<std::int32_t> NoUnitCheckEquationLines() {
  std::vector<std::int32_t> lines;
  for (const auto& unit : ModuleList) {
    if (!unit || unit->FromLibrary != 0 || unit->Defined == 0) continue;
    if (!unit->IsMainProgram() && unit->IsSubprogram == 0) continue;
    for (const TEquationRecord* e = unit->FirstEquation.get(); e != nullptr; e = e->Next.get())
      if (e->CheckUnits == 0 && e->Line > 0) lines.push_back(e->Line);
  }
  return lines;
}

std::string NoUnitCheckDirective() {
  const std::vector<std::int32_t> lines = NoUnitCheckEquationLines();
  if (lines.empty()) return {};
  std::string d = "{$NC$ ";
  for (const std::int32_t line : lines) {
    if (d.size() >= DirectiveLengthLimit) break;
    d += std::to_string(line) + " ";
  }
  return d + "}";
}

bool SaveProblemFile(const std::string& fileName, bool saveAsOld, bool purgeVars, bool autosave) {
  for (std::int32_t kind : {TableParametric, TableLookup})
    if (TTableForm* form = TableForm(kind); form != nullptr && TableCount(kind) > 0) form->MultipleTableRefresh();

  TProblemFileWriter w;
  w.FileName = fileName;
  w.OldForm = saveAsOld;
  w.PurgeVars = purgeVars;
  const TProblemFileForm form = FileFormOf(fileName);
  // a text longer than the editor takes would make a file that cannot be opened again: refused before a
  // byte is written
  if (form != TProblemFileForm::Xpt) {
    if (const TResult fits = CheckSavedTextFits(fileName, !autosave); !fits) {
      RaiseDiagnostic(fits.Failure);
      return false;
    }
  }
  // An autosave never writes over a copy that another run left and that is kept for the user, nor over
  // one found now (a problem that took its name by Save As, a second copy of the program).
  if (autosave && AutoSaveCopyKept(fileName)) return false;
  if (autosave && CopyLeftByAnotherRun(fileName, ProblemOfCopy(fileName))) {
    KeepLeftCopy(fileName, ProblemOfCopy(fileName));
    return false;
  }
  // nor does a save delete such a copy (it is compared with the file before the file is replaced)
  const std::string companion = CompanionFileName(fileName);
  const bool companionLeft = !autosave && !AutoSaveCopyKept(companion) && CopyLeftByAnotherRun(companion, fileName);
  if (!OpenTemporary(w)) return false;
  switch (form) {
    case TProblemFileForm::Xpt:
      w.Out.Bytes() = ExportXptText();
      break;
    case TProblemFileForm::Text: {
      w.Out.Raw("{$DS", 4);
      w.Out.U8(static_cast<std::uint8_t>(DecimalSeparator));
      w.Out.U8('}');
      // The text ends the file: no zero byte after it (every reader ends the text at the file's end, and a
      // zero byte would make the file no text file to other programs).
      const std::string text = EditorText();
      w.Out.Raw(text.data(), text.size());
      break;
    }
    case TProblemFileForm::Library:
      WriteLibraryForm(w);
      break;
    case TProblemFileForm::Full:
      if (TShellService* shell = CurrentNeighbours().Shell) shell->RecordWindowPlaces();
      WriteFullForm(w);
      break;
  }
  if (w.Aborted || !Commit(w)) {
    DiscardTemporary(w);
    return false;
  }
  if (autosave) g_autoSavesWritten.insert(PathKey(fileName));
  if (!autosave) {
    if (form != TProblemFileForm::Xpt) ProblemUnchanged = true;
    if (form == TProblemFileForm::Xpt) ReportXptUncarried(fileName);
    // The autosave copy goes once the problem is saved, unless it is a copy that another run left and no
    // one has said what to do with (it may hold what this save does not).
    if (companionLeft) {
      KeepLeftCopy(companion, fileName);
    } else if (!AutoSaveCopyKept(companion)) {
      std::error_code ec;
      std::filesystem::remove(companion, ec);
      g_autoSavesWritten.erase(PathKey(companion));
    }
  }
  return true;
}

}  // namespace qor
