// Fuzz target: the .odt documents that WORD.FILEOPEN goes on with. The input is the file: it is read
// as an archive of stored entries and as a document; a document that is read is saved again, and the
// saved file must open to the same paragraphs and pictures.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/odt_document.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<qor::TZipEntry> entries;
  (void)qor::ReadStoredZip(std::string(reinterpret_cast<const char*>(data), size), entries);

  qor::TOdtDocument document;
  if (!qor::TOdtDocument::Open(qor::fuzz::InputFile("fuzz.odt", data, size), document)) return 0;
  const std::string saved = qor::fuzz::FilePath("saved.odt");
  if (!document.Save(saved)) std::abort();
  qor::TOdtDocument again;
  if (!qor::TOdtDocument::Open(saved, again)) std::abort();
  if (again.Paragraphs() != document.Paragraphs() || again.PictureCount() != document.PictureCount()) std::abort();
  return 0;
}
