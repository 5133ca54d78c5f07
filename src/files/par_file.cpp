#include "files/par_file.h"

#include <fstream>

#include "core/diagnostics.h"
#include "core/replace_file.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "files/problem_file.h"
#include "files/table_block.h"

namespace qor {

namespace {

// The version number of the stored table block (the current program's).
constexpr double ParBlockVersion = 6.546;

std::string FileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ParFileBytes(const std::string& problemFile, const TParWindow& window) {
  TByteWriter w;
  w.ShortString(ProgramVersion, 15);
  w.ShortString(UpperCase1252(FileNamePart(problemFile)), 255);
  w.I32(window.Top);
  w.I32(window.Left);
  w.I32(window.Width);
  w.I32(window.Height);
  WriteTableBlock(w, TableKindToTag(TableParametric), false);
  w.Zeros(ParReservedSize);
  return w.Bytes();
}

bool StoreTable(const std::string& fileName, const std::string& problemFile, const TParWindow& window) {
  const std::string bytes = ParFileBytes(problemFile, window);
  return WriteFileReplacing(fileName, bytes) == 0;
}

TResult RetrieveParametricTable(const std::uint8_t* data, std::size_t size, TParWindow* window) {
  TByteReader r(data, size);
  TParWindow rect;
  if (size < ParHeaderSize || !r.Skip(16 + 256) || !r.I32(rect.Top) || !r.I32(rect.Left) || !r.I32(rect.Width) ||
      !r.I32(rect.Height))
    return DiagnosticOf(msg::UnexpectedErrorOccurredWhile, std::to_string(IoReadPastEnd));
  if (window != nullptr) *window = rect;
  return ReadTableBlock(r, ParFileTag, nullptr, ParBlockVersion);
}

}  // namespace qor
