// The uncertainty-propagation settings as problem files store them: one packed record of 607 bytes,
// little-endian, read and written field by field.
//
//   0 two flag bytes    2 CalculatedVar (int32)    6 MeasuredCount (int32)    10, 14 reserved (int32)
//   18 MeasuredVars (31 x int32)    142 UncertaintyValues (31 x 10-byte extended)
//   452 UncertaintyVars (31 x int16)    514 reserved (31 x int16)    576 reserved (31 bytes)
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/problem_state.h"

namespace qor {

inline constexpr std::size_t UncertaintySettingsBytes = 607;
// Offsets of the arrays in the record.
inline constexpr std::size_t UncertaintyMeasuredVarsAt = 18;
inline constexpr std::size_t UncertaintyValuesAt = 142;
inline constexpr std::size_t UncertaintyVarsAt = 452;
inline constexpr std::size_t UncertaintyReservedWordsAt = 514;
inline constexpr std::size_t UncertaintyReservedBytesAt = 576;

// Writes the settings into image[0..606]; every byte of the record is written.
void PackUncertaintySettings(const TUncertaintySettings& settings, std::uint8_t* image);
// Reads image[0..606] into the settings; Pack gives back the same 607 bytes.
void UnpackUncertaintySettings(const std::uint8_t* image, TUncertaintySettings& settings);

}  // namespace qor
