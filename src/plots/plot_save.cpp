/*
 * Saves a plot as a picture file chosen by the user. SavePlotAs proposes a name and file type,
 * shows the dialog, remembers the choice and calls WritePlotPicture, where the extension of the
 * chosen name, not the selected filter, decides the format. The resolution travels as an index
 * into ResolutionDpi and matters only for the pixel formats. WritePlotJpeg does the same work for
 * JPEG without a dialog, with a quality set by its caller.
 */
#include "plots/plot_save.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "commands/settings_changes.h"
#include "core/file_dialogs.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/services.h"
#include "driver/models/plot_editing.h"
#include "driver/models/plot_painting.h"
#include "platform/text_codec.h"
#include "plots/plot_pictures.h"
#include "window_kit/painter_canvas.h"
#include "window_kit/modal_dialog.h"

namespace qor::plots {

namespace {

std::string Lower(std::string s) {
  // The parameter is unsigned char because tolower is undefined for the negative values a plain
  // char can have.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

QSize PictureSize(const TPlotRecord& plot) { return PlotPictureSize(plot); }

void Draw(QPainter& painter, const TPlotRecord& plot, bool inColor) { DrawPlotPicture(painter, plot, inColor); }

// The positions match the entries of the dialog's resolution box, whose first entry, Default, is
// 96 dpi. Both lists have to be changed together.
constexpr int ResolutionDpi[] = {96, 100, 300, 600, 1200};

}  // namespace

std::string PictureExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  // Keeps the dot and at most four characters in lower case, just enough for ".jpeg"; "A.JPG"
  // gives ".jpg".
  return Lower(name.substr(dot)).substr(0, 5);
}

TPlotSaveProposal ProposePlotFileName(const std::string& plotFileName) {
  TPlotSaveProposal p;
  p.Name = plotFileName;
  // A colon cannot stand in a Windows file name.
  std::replace(p.Name.begin(), p.Name.end(), ':', ' ');
  const std::string ext = PictureExtension(plotFileName);
  // The index counts from 1 in the order of the dialog's filters; any other extension, or none,
  // proposes the third.
  p.FilterIndex = ext == ".bmp" ? 1 : ext == ".jpg" ? 2 : 3;
  if (!ext.empty()) {
    // The extension is in lower case, so it is looked for in a lower-case copy; the lengths are
    // equal and the position holds for the name itself. "Plot.BMP" is proposed as "Plot", and the
    // dialog adds the suffix of the chosen type.
    const std::size_t at = Lower(p.Name).find(ext);
    if (at != std::string::npos) p.Name.resize(at);
  }
  return p;
}

TPictureKind PictureKindOfName(const std::string& name) {
  const std::string ext = PictureExtension(name);
  if (ext == ".jpg" || ext == ".jpeg") return TPictureKind::Jpeg;
  if (ext == ".bmp") return TPictureKind::Bitmap;
  if (ext == ".png") return TPictureKind::Png;
  if (ext == ".svg") return TPictureKind::Vector;
  // Every other extension, and a name without one, makes a Windows metafile.
  return TPictureKind::Metafile;
}

bool WritePlotPicture(const TPlotRecord& plot, const std::string& path, bool inColor, int resolution,
                      std::string* problem) {
  const QString name = QString::fromLocal8Bit(path.c_str());
  const QSize size = PictureSize(plot);
  bool ok = false;
  const TPictureKind kind = PictureKindOfName(path);
  if (kind == TPictureKind::Metafile) {
    const std::string bytes = PlotMetafile(plot, inColor);
    QFile file(name);
    // Fewer bytes written than asked for counts as a failure too.
    ok = file.open(QIODevice::WriteOnly) &&
         file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
  } else if (kind == TPictureKind::Vector) {
    QByteArray bytes;
    // The SVG is built in memory, so the file is opened only when the drawing is finished. The
    // painter must end first, as the generator completes its output then.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(platform::FromWindows1252(plot.Caption));
    QPainter painter;
    if (painter.begin(&svg)) {
      Draw(painter, plot, inColor);
      painter.end();
      QFile file(name);
      ok = !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
  } else {
    // Index 2 gives 300 / 96 = 3.125, so a picture 800 pixels wide becomes 2500. An index out of
    // range is moved to the nearest entry.
    const double scale = ResolutionDpi[std::clamp(resolution, 0, 4)] / 96.0;
    QImage image(QSize(static_cast<int>(size.width() * scale), static_cast<int>(size.height() * scale)), QImage::Format_RGB32);
    // The image is null when it cannot be allocated, for instance at a high resolution; ok then
    // stays false and the problem is reported below.
    if (!image.isNull()) {
      image.fill(Qt::white);
      // The file stores dots per metre and an inch is 0.0254 metre: 300 dpi are stored as 11811.
      image.setDotsPerMeterX(static_cast<int>(ResolutionDpi[std::clamp(resolution, 0, 4)] / 0.0254));
      image.setDotsPerMeterY(image.dotsPerMeterX());
      {
        QPainter painter(&image);
        // The painter carries the scale, so the drawing code goes on working in screen pixels.
        painter.scale(scale, scale);
        Draw(painter, plot, inColor);
      }
      const char* format = kind == TPictureKind::Jpeg ? "JPEG" : kind == TPictureKind::Png ? "PNG" : "BMP";
      // JPEG is saved at quality 90; -1 leaves the other formats at Qt's default.
      ok = image.save(name, format, kind == TPictureKind::Jpeg ? 90 : -1);
    }
  }
  if (!ok && problem != nullptr) *problem = "the file " + path + " cannot be written";
  return ok;
}

bool WritePlotJpeg(const TPlotRecord& plot, const std::string& path, int quality, bool inColor, int resolution,
                   std::string* problem) {
  const int dpi = ResolutionDpi[std::clamp(resolution, 0, 4)];
  const double scale = dpi / 96.0;
  const QSize size = PictureSize(plot);
  QImage image(QSize(static_cast<int>(size.width() * scale), static_cast<int>(size.height() * scale)), QImage::Format_RGB32);
  if (image.isNull()) {
    if (problem != nullptr) *problem = "the picture of the plot cannot be made at " + std::to_string(dpi) + " dpi";
    return false;
  }
  image.fill(Qt::white);
  image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
  image.setDotsPerMeterY(image.dotsPerMeterX());
  {
    QPainter painter(&image);
    painter.scale(scale, scale);
    Draw(painter, plot, inColor);
  }
  // The drawing is already made without colour; this step changes the pixel format to a single
  // grey channel before saving.
  if (!inColor) image = image.convertToFormat(QImage::Format_Grayscale8);
  if (!image.save(QString::fromLocal8Bit(path.c_str()), "JPEG", std::clamp(quality, 0, 100))) {
    if (problem != nullptr) *problem = "the file " + path + " cannot be written";
    return false;
  }
  return true;
}

TPlotSaveDialog::TPlotSaveDialog(QWidget* parent) : QFileDialog(parent) {
  setObjectName(QStringLiteral("PlotSaveDialog"));
  // Only Qt's own dialog has a layout that the controls below can be added to.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setWindowTitle(QStringLiteral("Save Plot as"));
  setNameFilters({QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("JPEG (*.jpg)"),
                  QStringLiteral("Picture (enhanced metafile) (*.svg)"), QStringLiteral("Picture (*.wmf)")});
  // A name typed without an extension takes the one of the chosen file type (bmp to start with).
  setDefaultSuffix(QStringLiteral("bmp"));
  connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
    const int star = filter.lastIndexOf(QStringLiteral("*."));
    // For "JPEG (*.jpg)" the text after the star and dot is "jpg)", and chopping one character
    // leaves "jpg".
    if (star >= 0) setDefaultSuffix(filter.mid(star + 2).chopped(1));
  });
  color_ = new QCheckBox(QStringLiteral("Save Plot in Color"), this);
  color_->setObjectName(QStringLiteral("InColor"));
  color_->setChecked(Preferences.Byte(commands::prefs::CopyInColor) != 0);
  resolution_ = new QComboBox(this);
  resolution_->setObjectName(QStringLiteral("Resolution"));
  resolution_->addItems({QStringLiteral("Default"), QStringLiteral("100 dpi"), QStringLiteral("300 dpi"),
                         QStringLiteral("600 dpi"), QStringLiteral("1200 dpi")});
  resolution_->setCurrentIndex(std::clamp<int>(Preferences.Word(commands::prefs::CopyResolution), 0, 4));
  // The controls belong to the dialog and are deleted with it; they go into new rows below the
  // existing ones.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("Resolution:"), this), row, 0);
    grid->addWidget(resolution_, row, 1);
    grid->addWidget(color_, row + 1, 1);
  }
}

bool TPlotSaveDialog::InColor() const { return color_->isChecked(); }
int TPlotSaveDialog::Resolution() const { return resolution_->currentIndex(); }

// Returns false both on cancelling and on a failed write, but only the failure shows a message.
// Cancelling leaves plotFileName as it was; once a file is chosen, the name is taken over before
// the write is tried.
bool SavePlotAs(QWidget* parent, const TPlotRecord& plot, std::string& plotFileName) {
  TPlotSaveDialog dialog(parent);
  const TPlotSaveProposal proposal = ProposePlotFileName(plotFileName);
  dialog.setDirectory(platform::FromWindows1252(DialogStartFolder()));
  const QString filter = dialog.nameFilters().at(proposal.FilterIndex - 1);
  dialog.selectNameFilter(filter);
  // The signal is sent by hand so that the constructor's handler sets the default suffix for the
  // proposed filter as well.
  Q_EMIT dialog.filterSelected(filter);
  dialog.selectFile(platform::FromWindows1252(proposal.Name));
  if (results::ShowModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  // The name is held in the local 8-bit encoding, which WritePlotPicture expects when it turns the
  // path back into a QString.
  const std::string chosen = dialog.selectedFiles().front().toLocal8Bit().toStdString();
  plotFileName = chosen;
  RememberDialogChoice(chosen);
  AddSearchDirectory(std::filesystem::path(chosen).parent_path().string());
  // The colour and resolution chosen hold for this one file: the preferences keep their values.
  std::string problem;
  if (!WritePlotPicture(plot, chosen, dialog.InColor(), dialog.Resolution(), &problem)) {
    ShowMessageBox("The plot cannot be saved: " + problem + ".", MsgError, true);
    return false;
  }
  return true;
}

}  // namespace qor::plots
