// The 607-byte uncertainty settings record of problem files.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "core/problem_state.h"
#include "driver/engine.h"
#include "files/byte_io.h"
#include "files/uncertainty_record.h"

namespace qor {
namespace {

// Every byte must survive unpack and pack, the reserved fields included, since the whole image is
// compared and not just named fields.
TEST(UncertaintyRecord, RoundTripsByteForByte) {
  StartEngine(TEngineOptions::HeadlessOnly());
  // The fixed seed gives the same images on each run, so a reported trial number can be
  // reproduced.
  std::mt19937 random(607);
  for (int trial = 0; trial < 20; ++trial) {
    std::array<std::uint8_t, UncertaintySettingsBytes> image{};
    for (std::uint8_t& b : image) b = static_cast<std::uint8_t>(random());
    // The extended slots hold values the 80-bit format can stand for (the integer bit of a nonzero
    // exponent set, as every stored value has it).
    for (std::size_t i = 0; i < 31; ++i) image[UncertaintyValuesAt + 10 * i + 7] |= 0x80;
    TUncertaintySettings settings;
    UnpackUncertaintySettings(image.data(), settings);
    std::array<std::uint8_t, UncertaintySettingsBytes> again{};
    // Prefilled with a nonzero pattern so that a byte the packer skips shows up as a difference
    // instead of passing as a leftover zero.
    again.fill(0xCC);
    PackUncertaintySettings(settings, again.data());
    EXPECT_EQ(again, image) << "trial " << trial;
  }
}

TEST(UncertaintyRecord, FieldsSitAtTheirOffsets) {
  StartEngine(TEngineOptions::HeadlessOnly());
  TUncertaintySettings u;
  u.Flags = {1, 2};
  u.CalculatedVar = 7;
  u.MeasuredCount = 2;
  u.Reserved = {-5, 9};
  u.MeasuredVars.fill(-1);
  u.MeasuredVars[1] = 3;
  u.MeasuredVars[30] = 12;
  // Both values are exact binary fractions, so the reads below can compare for equality without a
  // tolerance.
  u.UncertaintyValues[1] = 2.5L;
  u.UncertaintyValues[30] = -0.125L;
  u.UncertaintyVars[1] = 4;
  u.UncertaintyVars[30] = -2;
  u.ReservedWords[30] = 300;
  u.ReservedBytes[0] = 9;
  u.ReservedBytes[30] = 1;
  std::array<std::uint8_t, UncertaintySettingsBytes> image{};
  PackUncertaintySettings(u, image.data());
  EXPECT_EQ(image[0], 1);
  EXPECT_EQ(image[1], 2);
  EXPECT_EQ(GetI32(image.data(), 2), 7);
  EXPECT_EQ(GetI32(image.data(), 6), 2);
  EXPECT_EQ(GetI32(image.data(), 10), -5);
  EXPECT_EQ(GetI32(image.data(), 14), 9);
  // Four-byte entries start at 18, so entry 30 is at 18 + 4 * 30 = 138.
  EXPECT_EQ(GetI32(image.data(), 18), -1);
  EXPECT_EQ(GetI32(image.data(), 22), 3);
  EXPECT_EQ(GetI32(image.data(), 138), 12);
  // Ten-byte values start at 142, right after the 31 integers: entry 1 is at 152, entry 30 at 442.
  EXPECT_EQ(GetExt(image.data(), 152), 2.5L);
  EXPECT_EQ(GetExt(image.data(), 442), -0.125L);
  EXPECT_EQ(GetI16(image.data(), 454), 4);
  EXPECT_EQ(GetI16(image.data(), 512), -2);
  EXPECT_EQ(GetI16(image.data(), 574), 300);
  EXPECT_EQ(image[576], 9);
  // The last of 31 bytes starting at 576, which closes the record at 607 bytes.
  EXPECT_EQ(image[606], 1);
}

}  // namespace
}  // namespace qor
