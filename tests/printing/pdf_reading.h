// Reading a printed PDF back in the printing tests through poppler-utils (pdfinfo, pdftotext).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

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

}  // namespace qor::printing::pdf_reading
