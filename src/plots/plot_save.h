// Saving a plot as a picture file from its tab's information dialog: the save dialog with its colour
// check box and resolution choice, the name and file type it proposes from the plot's caption, and the
// writing of the picture by the chosen name's extension (.jpg a JPEG of quality 90, .bmp and .png
// bitmaps, .svg a vector picture, which stands for the enhanced metafile, and every other name a
// Windows metafile of the older form). The colour and resolution chosen hold for that one file only.
#pragma once

#include <QFileDialog>

#include <string>

#include "core/plot_records.h"

class QCheckBox;
class QComboBox;

namespace qor::plots {

// The name the save dialog proposes for a caption and the filter it starts with (1 bitmap, 2 JPEG,
// 3 enhanced metafile): colons become blanks, and a name with an extension is cut before it (a
// caption ending in "2.5" proposes the name without ".5").
struct TPlotSaveProposal {
  std::string Name;
  int FilterIndex = 3;
};
TPlotSaveProposal ProposePlotFileName(const std::string& plotFileName);
// The extension of a name from its last dot, lower-cased and cut to 5 characters ("" without a dot).
std::string PictureExtension(const std::string& name);

enum class TPictureKind { Bitmap, Png, Jpeg, Vector, Metafile };
TPictureKind PictureKindOfName(const std::string& name);

// Writes the plot as a picture of the kind its name asks for; a bitmap at `resolution` (0 the screen's,
// 1 to 4: 100, 300, 600, 1200 dpi); without colour the colour bands are drawn in greys. False with the
// reason when the file cannot be written.
bool WritePlotPicture(const TPlotRecord& plot, const std::string& path, bool inColor, int resolution,
                      std::string* problem = nullptr);

// Writes the plot as a JPEG file of the given quality (0..100), at `resolution` as WritePlotPicture, in
// grayscale (one channel) unless inColor. False with the reason when the picture cannot be made or the
// file cannot be written.
bool WritePlotJpeg(const TPlotRecord& plot, const std::string& path, int quality, bool inColor, int resolution,
                   std::string* problem = nullptr);

// The save dialog ("Save Plot as") with "Save Plot in Color" and "Resolution:" under the file list.
class TPlotSaveDialog : public QFileDialog {
  Q_OBJECT
 public:
  explicit TPlotSaveDialog(QWidget* parent = nullptr);
  bool InColor() const;
  int Resolution() const;

 private:
  QCheckBox* color_ = nullptr;
  QComboBox* resolution_ = nullptr;
};

// The Save button of a plot's information dialog: asks for the file and writes the plot; plotFileName
// (the tab's caption on entry) becomes the full name of the file written. False when cancelled or when
// the file could not be written (the reason was shown).
bool SavePlotAs(QWidget* parent, const TPlotRecord& plot, std::string& plotFileName);

}  // namespace qor::plots
