// The display half of the compiler's error report: the Equations window shown with the failing range
// selected, and the message box.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

// For a positive line outside library loading, distributable programs and generated statements (those
// made from the Diagram window's inputs): the Equations window is activated and start .. end selected (a
// range ending in line ends stops before them). Then the text is shown (a warning box for 900 and 54, an
// error box otherwise), except for 58, 96 and while the run keeps its error boxes (TKeptErrorBoxes).
void DisplayEqnError(std::int32_t id, const std::string& text, std::int32_t start, std::int32_t end,
                     std::int32_t line, bool generated);
// The same after a compile: generated is whether the open problem's statement compiled last was one.
void DisplayEqnError(std::int32_t id, const std::string& text, std::int32_t start, std::int32_t end,
                     std::int32_t line);

}  // namespace qor
