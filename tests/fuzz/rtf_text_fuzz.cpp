// Fuzz target: the RTF reader of the rich-text boxes of older diagrams. The input is the RTF text; a
// document that is read must give HTML, and one that is refused must leave the HTML untouched.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/readers/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string rtf(reinterpret_cast<const char*>(data), size);
  const bool isRtf = qor::IsRtfText(rtf);
  std::string html = "untouched";
  const bool read = qor::RtfToHtml(rtf, html);
  if (read && !isRtf) std::abort();
  if (!read && html != "untouched") std::abort();
  return 0;
}
