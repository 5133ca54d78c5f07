// The Solution window's content leaving the program: the clipboard listing of the current tab (built
// from the variable records, so a window never painted copies completely) and the picture of the
// window's layout, drawn by the layout itself without the unit-settings line, the unit check, the
// calculation time, the array note, scrolling and selection marks; as SVG and PNG.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>

#include <cstdint>
#include <string>

#include "results/solution_layout.h"

namespace qor::results {

// The text of the current tab: one block per program unit shown on it (a MODULE one per call, with an
// empty line between them), then the locals of a routine tab; lines end in CR LF.
std::string SolutionClipboardText(const TSolutionLayout& layout);

// The picture of the current tab for a window widthPixels wide and heightPixels high (the picture is
// at most that high): SVG bytes and a PNG image of the same drawing.
struct TSolutionPicture {
  QByteArray Svg;
  QImage Png;
  std::int32_t Width = 0, Height = 0;
};
TSolutionPicture DrawSolutionPicture(const TSolutionLayout& layout, const QFont& font, std::int32_t widthPixels,
                                     std::int32_t heightPixels);

// Copy: the text on the clipboard and, unless Ctrl is held, the picture beside it (SVG and PNG); then
// the caller's selection is cleared by the caller. False when nothing could be copied (a beep).
bool CopySolutionToClipboard(const TSolutionLayout& layout, const QFont& font, std::int32_t widthPixels,
                             std::int32_t heightPixels);

class TSolutionForm;
// The window's Copy: its current tab at its current size, then its selection cleared.
bool CopySolutionWindow(TSolutionForm& form);

}  // namespace qor::results
