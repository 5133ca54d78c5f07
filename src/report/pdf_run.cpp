/*
 * Finds a pdflatex program, runs it once on a .tex file and turns the outcome into a
 * TPdfRunResult. The log is read after the process ends, and the PDF is copied beside the source
 * only when the exit status, the exit code and the PDF file itself all show success. A step that
 * fails fills Message and returns at once, so Ok is set only at the very end.
 */
#include "report/pdf_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace qor::report {

std::string FindPdfLatex(const std::string& configured) {
  if (!configured.empty()) {
    const QFileInfo info(QString::fromStdString(configured));
    if (info.isFile() && info.isExecutable()) return configured;
    // Only a bare name is looked up on the search path; a configured path with a "/" that is not
    // an executable file falls through to the default name below.
    if (!configured.empty() && configured.find('/') == std::string::npos) {
      const QString found = QStandardPaths::findExecutable(QString::fromStdString(configured));
      if (!found.isEmpty()) return found.toStdString();
    }
  }
  return QStandardPaths::findExecutable(QStringLiteral("pdflatex")).toStdString();
}

std::string FirstLatexErrorLine(const std::string& log) {
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    if (log[start] == '!') {
      std::string line = log.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    start = end + 1;
  }
  return {};
}

TPdfRunResult RunPdfLatex(const std::string& program, const std::string& texFileName, int timeoutMs) {
  TPdfRunResult result;
  const QFileInfo tex(QString::fromLocal8Bit(texFileName.c_str()));
  if (!tex.isFile()) {
    result.Message = "File " + texFileName + " was not found.";
    return result;
  }
  // The folder is deleted with this object on every return, so the log and the PDF must be taken
  // out before then. It is declared before the process and is therefore destroyed after it.
  QTemporaryDir work;
  if (!work.isValid()) {
    result.Message = "No temporary folder for the PDF run.";
    return result;
  }
  QProcess process;
  // Figures named in the document are found beside it; everything pdflatex writes goes to the
  // temporary folder.
  process.setWorkingDirectory(tex.absolutePath());
  process.setProgram(QString::fromStdString(program));
  process.setArguments({QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-halt-on-error"),
                        QStringLiteral("-no-shell-escape"), QStringLiteral("-output-directory=") + work.path(),
                        tex.absoluteFilePath()});
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start();
  if (!process.waitForStarted(10000)) {
    // what went wrong in words of the program's own (the process library's texts name system calls)
    const std::string what = process.error() == QProcess::FailedToStart
                                 ? "the program could not be started (it is not installed, not on the search path, "
                                   "or not executable)"
                                 : "the program did not start in time";
    result.Message = "Error " + what + " encountered while trying to call " + program +
                     ".  Please check to ensure that the program exists.";
    return result;
  }
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(2000);
    result.Message = program + " did not finish within " + std::to_string(timeoutMs / 1000) + " seconds.";
    return result;
  }
  // completeBaseName cuts only the last extension, so "pump.v2.tex" is matched with "pump.v2.log".
  QFile logFile(work.filePath(tex.completeBaseName() + QStringLiteral(".log")));
  std::string log;
  if (logFile.open(QIODevice::ReadOnly)) log = logFile.readAll().toStdString();
  // With no log file, or an empty one, the process output stands in; it holds both channels
  // because they are merged above.
  if (log.empty()) log = process.readAll().toStdString();
  const QString pdf = work.filePath(tex.completeBaseName() + QStringLiteral(".pdf"));
  result.Log = log;
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFile::exists(pdf)) {
    result.FirstErrorLine = FirstLatexErrorLine(log);
    result.Message = "PDFLaTeX failed on " + texFileName + ": " +
                     (result.FirstErrorLine.empty() ? "exit code " + std::to_string(process.exitCode())
                                                    : result.FirstErrorLine);
    return result;
  }
  const QString target = tex.absolutePath() + QLatin1Char('/') + tex.completeBaseName() + QStringLiteral(".pdf");
  // QFile::copy refuses an existing target, so the PDF of an earlier run has to go first. After a
  // failed run that earlier PDF stays, because the function has already returned.
  QFile::remove(target);
  if (!QFile::copy(pdf, target)) {
    result.Message = "The PDF could not be written beside " + texFileName + ".";
    return result;
  }
  result.Ok = true;
  result.PdfFileName = target.toLocal8Bit().toStdString();
  return result;
}

}  // namespace qor::report
