/*
 * Converts the uncertainty settings between their struct and the packed record image. Packing and
 * unpacking mirror each other offset for offset, so a change to the layout has to be made in both.
 * Neither knows the image's length: the caller provides all 607 bytes.
 */
#include "files/uncertainty_record.h"

#include <cstring>

#include "files/byte_io.h"

namespace qor {

void PackUncertaintySettings(const TUncertaintySettings& u, std::uint8_t* image) {
  std::memset(image, 0, UncertaintySettingsBytes);
  image[0] = u.Flags[0];
  image[1] = u.Flags[1];
  PutI32(image, 2, u.CalculatedVar);
  PutI32(image, 6, u.MeasuredCount);
  PutI32(image, 10, u.Reserved[0]);
  PutI32(image, 14, u.Reserved[1]);
  // Element i lies at its array's start plus i times the element size. The last value (i = 30)
  // starts at 142 + 300 = 442 and ends at 452, where UncertaintyVars begins.
  for (std::size_t i = 0; i < 31; ++i) {
    PutI32(image, UncertaintyMeasuredVarsAt + 4 * i, u.MeasuredVars[i]);
    PutExt(image, UncertaintyValuesAt + 10 * i, u.UncertaintyValues[i]);
    PutI16(image, UncertaintyVarsAt + 2 * i, u.UncertaintyVars[i]);
    PutI16(image, UncertaintyReservedWordsAt + 2 * i, u.ReservedWords[i]);
    image[UncertaintyReservedBytesAt + i] = u.ReservedBytes[i];
  }
}

void UnpackUncertaintySettings(const std::uint8_t* image, TUncertaintySettings& u) {
  u.Flags = {image[0], image[1]};
  u.CalculatedVar = GetI32(image, 2);
  u.MeasuredCount = GetI32(image, 6);
  u.Reserved = {GetI32(image, 10), GetI32(image, 14)};
  for (std::size_t i = 0; i < 31; ++i) {
    u.MeasuredVars[i] = GetI32(image, UncertaintyMeasuredVarsAt + 4 * i);
    u.UncertaintyValues[i] = GetExt(image, UncertaintyValuesAt + 10 * i);
    u.UncertaintyVars[i] = GetI16(image, UncertaintyVarsAt + 2 * i);
    u.ReservedWords[i] = GetI16(image, UncertaintyReservedWordsAt + 2 * i);
    u.ReservedBytes[i] = image[UncertaintyReservedBytesAt + i];
  }
}

}  // namespace qor
