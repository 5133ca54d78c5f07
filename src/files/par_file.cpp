/*
 * Builds and reads the stored form of one Parametric table, with the window rectangle beside it.
 * Saving goes from StoreTable to ParFileBytes, which lays out the header, the table block and the
 * reserved bytes in memory before the disk is touched. Reading walks the same layout and then
 * works on the Parametric form, where the table read becomes the current one, takes the title and
 * displaces a table of that name.
 */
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
#include "tables/table_model.h"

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
  // With their length bytes the two texts take 16 and 256 bytes and the four window values 16,
  // which makes the 288 of ParHeaderSize.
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

TResult RetrieveParametricTable(const std::uint8_t* data, std::size_t size, TParWindow* window,
                                const std::string& title) {
  TByteReader r(data, size);
  TParWindow rect;
  if (size < ParHeaderSize || !r.Skip(16 + 256) || !r.I32(rect.Top) || !r.I32(rect.Left) || !r.I32(rect.Width) ||
      !r.I32(rect.Height))
    return DiagnosticOf(msg::UnexpectedErrorOccurredWhile, std::to_string(IoReadPastEnd));
  // The caller's rectangle is set before the block is read, so it changes even when the block is
  // then refused.
  if (window != nullptr) *window = rect;
  const std::string name = title.substr(0, TableTitleLength);
  // the table the retrieved one replaces: the one of its name
  std::int32_t replaced = 0;
  if (TTableForm* form = TableForm(TableParametric); form != nullptr && !name.empty()) {
    // The lookup comes before the block is read, while the new table cannot yet be found under the
    // name; 0 means nothing to replace.
    form->MultipleTableRefresh();
    if (!form->ExistingName(name, replaced)) replaced = 0;
  }
  if (TResult read = ReadTableBlock(r, ParFileTag, nullptr, ParBlockVersion); !read) return read;
  TTableForm* form = TableForm(TableParametric);
  if (form == nullptr || name.empty()) return {};
  // the new table is the current one: it takes the name, and the table of that name goes
  form->TableTitle = name;
  form->MultipleTableRefresh();
  if (replaced > 0 && replaced != form->CurrentTable) form->DeleteSingleTable(replaced);
  return {};
}

std::string ParTableName(const std::string& path) {
  std::string name = FileNamePart(path);
  const std::size_t par = UpperCase1252(name).find(".PAR");
  if (par != std::string::npos) name.resize(par);
  return name;
}

}  // namespace qor
