#include "driver/export_values.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "compiler/compile_state.h"
#include "compiler/directives.h"
#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/variable_lookup.h"
#include "core/replace_file.h"
#include "core/write_targets.h"
#include "platform/services.h"

namespace qor {

namespace {

// In complex mode a complex variable is held as its two parts, NAME_r and NAME_i: its name stands for
// both. Other names are called back as they are.
void WithComplexParts(const std::string& item, const std::function<void(const std::string&)>& name) {
  if (MainModule != nullptr && MainModule->ComplexMode != 0) {
    const std::string written = TrimBlanks(item);
    if (!written.empty() && LookupVariable(*MainModule, written) <= 0 && LookupVariable(*MainModule, written + "_r") > 0 &&
        LookupVariable(*MainModule, written + "_i") > 0) {
      name(written + "_r");
      name(written + "_i");
      return;
    }
  }
  name(item);
}

// Calls back with every plain name of the list, array ranges expanded (error 3 or 266 on a bad range).
void ForEachListName(std::string list, const std::function<void(const std::string&)>& name) {
  const std::function<void(const std::string&)> parts = [&name](const std::string& item) { WithComplexParts(item, name); };
  while (!TrimBlanks(list).empty()) {
    const std::string item = TakeListItem(list);
    if (item.empty()) continue;
    if (item.find("..") != std::string::npos) {
      ForEachArrayElement(MainModule, item, parts, false);
    } else {
      parts(item);
    }
  }
}

std::string FormatCode(const TNumberFormat& format) {
  std::string code = format.Style == StyleExponential ? "E" : format.Style == StyleFixed ? "F" : "A";
  return code + std::to_string(format.Digits).substr(0, 1);
}

// The variable of an exported name, or nil (564) when it does not exist.
const TVariableInfo* ExportedVariable(const std::string& name) {
  const std::int32_t index = name.empty() ? 0 : LookupVariable(*MainModule, name);
  const TVariableInfo* v = index > 0 ? MainModule->Variable(index) : nullptr;
  if (v == nullptr && !name.empty()) SetError(msg::VariableExportDirectiveNot, name);
  return v;
}

// The header line of one variable.
void HeaderLine(const std::string& rawName, std::vector<std::string>& lines) {
  const std::string name = TrimBlanks(rawName).substr(0, 30);
  const TVariableInfo* v = ExportedVariable(name);
  if (v == nullptr) return;
  std::string line = FormatCode(v->Format) + " " + name + " ";
  if (!v->Units.empty()) line += "[" + v->Units + "]";
  lines.push_back(line.substr(0, 30));
}

// The text of one value; false when the variable does not exist.
bool ValueText(const std::string& rawName, std::string& text) {
  const TVariableInfo* v = ExportedVariable(TrimBlanks(rawName).substr(0, 30));
  if (v == nullptr) return false;
  if (v->UnknownNo == 0) {
    // A variable that no equation uses has no value: the export file marks it with -999.
    text = "-999";
  } else if (v->IsString != 0) {
    text = "'" + GetStringValue(std::lround(static_cast<double>(v->Value))) + "'";
  } else {
    RealToStr(text, TNumberFormat{StyleExponential, 8}, v->Value);
  }
  text = text.substr(0, 30);
  return true;
}

void ExportOne(const std::string& directive, std::int32_t run, std::int32_t firstRun) {
  std::string entry = TrimLeadingBlanks(directive);
  bool append = false;
  if (UpperText(entry.substr(0, 2)) == "/A") {
    append = true;
    const std::size_t end = FindListSeparator(entry);
    entry = end <= entry.size() ? TrimLeadingBlanks(entry.substr(end)) : std::string();
  }
  std::string list = entry;
  std::string file = TakeListItem(list);
  if (!DirectiveFileName(MainModule, file, "$Export")) return;
  const bool clipboard = UpperText(file) == "CLIPBOARD";
  std::string extension;
  if (const std::size_t dot = file.rfind('.'); dot != std::string::npos) extension = UpperText(file.substr(dot));
  if (!clipboard && extension != ".CSV" && extension != ".TXT") {
    ErrorNumber = msg::FilenameExtensionExportDirective;
    return;
  }
  // The file goes where the problem may write: a relative name in the problem's folder, anywhere else
  // only with the user's leave.
  std::string path;
  if (!clipboard) {
    path = ProblemWriteTarget(file);
    if (path.empty()) return;
  }
  std::error_code ec;
  const bool extend = (firstRun < run || append) && (clipboard || std::filesystem::is_regular_file(path, ec));

  std::string out;
  if (!clipboard && !extend && extension == ".TXT") {
    std::vector<std::string> lines;
    ForEachListName(list, [&lines](const std::string& name) { HeaderLine(name, lines); });
    if (!lines.empty()) {
      out += "-1 " + std::to_string(-static_cast<long>(lines.size())) + "\r\n";
      for (const std::string& line : lines) out += line + "\r\n";
    }
  }
  bool first = true;
  ForEachListName(list, [&out, &first](const std::string& name) {
    std::string text;
    if (!ValueText(name, text)) return;
    if (!first) out += ArgumentSeparator;
    out += text;
    first = false;
  });

  if (clipboard) {
    platform::Services& services = platform::CurrentServices();
    std::string buffer;
    if (extend && services.clipboardText) {
      const std::string old = services.clipboardText();
      if (!old.empty()) buffer = old.substr(0, ExportClipboardLimit) + "\r\n";
    }
    buffer += out;
    if (buffer.size() > ExportClipboardLimit) buffer.resize(ExportClipboardLimit);
    if (services.setClipboardText) services.setClipboardText(buffer);
    return;
  }
  out += "\r\n";
  const int code = extend ? AppendToFile(path, out) : WriteFileReplacing(path, out);
  if (code != 0) RaiseDiagnostic(WriteFailureOf(code, path));
}

}  // namespace

void ExportVariables(const std::vector<std::string>& directives, std::int32_t run, std::int32_t firstRun) {
  if (MainModule == nullptr) return;
  std::int32_t kept = 0;  // an unknown variable (564) does not stop the export
  for (const std::string& directive : directives) {
    ExportOne(directive, run, firstRun);
    if (ErrorNumber == msg::VariableExportDirectiveNot) {
      kept = ErrorNumber;
      ErrorNumber = 0;
    }
    if (HasError()) break;
  }
  if (NoError() && kept != 0) ErrorNumber = kept;
}

}  // namespace qor
