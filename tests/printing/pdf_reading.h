// Reading a printed PDF back in the printing tests through poppler-utils (pdfinfo, pdftotext).
#pragma once

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>

namespace qor::printing::pdf_reading {

// The standard output of program with args, or empty when it did not finish within 20 s.
inline QString ToolOutput(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(20000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The page count pdfinfo gives, or -1.
inline int PageCount(const QString& pdf) {
  for (const QString& line : ToolOutput(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n')))
    if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
  return -1;
}

// The text of one page (page > 0) or of the whole document (page 0), laid out as printed. Ligatures the
// font set (fi, fl) come back as their letters. Where the reader puts a blank between the pieces of one
// printed item depends on the font's widths, so the tests match such joins with an optional blank.
inline std::string PdfText(const QString& pdf, int page = 0) {
  QStringList args{QStringLiteral("-layout")};
  if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
  args << pdf << QStringLiteral("-");
  return ToolOutput(QStringLiteral("pdftotext"), args).normalized(QString::NormalizationForm_KC).toStdString();
}

// Page page of a PDF as a picture at dpi pixels an inch (pdftoppm); a null image when it cannot be made.
inline QImage PageImage(const QString& pdf, int page, int dpi = 50) {
  const QString prefix = pdf + QStringLiteral(".page");
  ToolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                          QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
  const QImage image(prefix + QStringLiteral(".png"));
  QFile::remove(prefix + QStringLiteral(".png"));
  return image;
}

// The pixels of a picture whose colour is not a grey: one channel stands out from another by more
// than 60.
inline int ColouredPixels(const QImage& image) {
  int coloured = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int high = std::max({c.red(), c.green(), c.blue()}), low = std::min({c.red(), c.green(), c.blue()});
      if (high - low > 60) ++coloured;
    }
  return coloured;
}

}  // namespace qor::printing::pdf_reading
