// The file versions the section fuzz targets read at: each version where the plot or diagram sections
// change form, and one between. The first input byte picks one (its top bit: a file whose header had no
// type letter).
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/problem_file.h"

namespace qor::fuzz {

inline constexpr double SectionVersions[] = {6.546, 6.527, 6.516, 6.511, 6.2,   6.12,  6.1,   6.088, 6.082,
                                             6.04,  6.005, 5.8,   5.507, 5.5,   5.3,   5.182, 5.15,  5.042,
                                             5.032, 5.014, 4.896, 4.884, 4.882, 4.815, 4.81,  4.7,   4.64,
                                             4.5,   4.202, 4.07,  4.04,  3.95,  3.5,   3.41,  3.2,   3.0};

// A reader over the bytes after the first, at the version the first byte picks.
inline TProblemFileReader SectionReader(const std::uint8_t* data, std::size_t size) {
  TProblemFileReader r;
  r.In = TByteReader(data + 1, size - 1);
  r.FileName = "fuzz.qor";
  r.FileVersion = SectionVersions[(data[0] & 0x7F) % std::size(SectionVersions)] + 0.0001;
  r.Typed = (data[0] & 0x80) == 0;
  r.FullForm = true;
  return r;
}

}  // namespace qor::fuzz
