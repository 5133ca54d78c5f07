// Fuzz target: the binary table block reader. The first byte chooses the tag (its value modulo 5: 4 the
// Parametric window, -4 a .PAR file, 6 the Lookup window, 8 the Arrays window, 0 a lookup-file record)
// and, with its top bit, a file version older than the conversion of old empty marks; the rest is the
// block. Every input must end in a clean read or the refusal with 368, never a crash or a read past the
// input. A block read into a window is written again, and that block must read back and write the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_problem.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "files/table_block.h"
#include "tables/table_model.h"

namespace {

std::string WriteBack(std::int32_t tag) {
  qor::TByteWriter w;
  qor::WriteTableBlock(w, tag, false);
  return w.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  qor::fuzz::StartWithAnEmptyProblem();

  static constexpr std::int32_t Tags[] = {4, qor::ParFileTag, 6, 8, 0};
  const std::int32_t tag = Tags[data[0] % 5];
  const double version = (data[0] & 0x80) != 0 ? 4.0 : 6.546;
  qor::TByteReader r(data + 1, size - 1);
  qor::TLookupFile file;
  const qor::TResult result = qor::ReadTableBlock(r, tag, tag == 0 ? &file : nullptr, version);
  const bool read = static_cast<bool>(result);
  if (!read && result.Failure.MessageId != qor::msg::UnexpectedErrorOccurredWhile) std::abort();
  if (!read || tag == 0) return 0;

  const std::int32_t windowTag = tag == qor::ParFileTag ? 4 : tag;
  const std::int32_t kind = qor::TagToTableKind(windowTag);
  if (qor::TableForm(kind) == nullptr) return 0;
  const std::string first = WriteBack(windowTag);
  qor::DisposeAllTableWindows();
  qor::TByteReader again(reinterpret_cast<const std::uint8_t*>(first.data()), first.size());
  if (!qor::ReadTableBlock(again, windowTag, nullptr, 6.546)) std::abort();
  if (qor::TableForm(kind) != nullptr && WriteBack(windowTag) != first) std::abort();
  return 0;
}
