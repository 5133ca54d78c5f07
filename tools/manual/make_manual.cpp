// Makes the PDF manual from the program's help pages: the index page first, then the pages in the order
// the index links them, then any other page by name, each page starting on a new sheet. With a data
// folder, the pages the program writes from its own tables when they are asked for (the built-in
// functions and the property functions) are made by the engine started on that folder, with the shipped
// defaults, and take their places among the pages the index links.
//   qor-make-manual HELP_FOLDER OUTPUT.PDF [DATA_FOLDER]
// Exits with 1 and a message on standard error when the folder holds no page, a page cannot be read or
// the PDF cannot be written; a failed run leaves no PDF behind.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

#include "driver/engine.h"
#include "shell/help_window.h"

namespace {

int Fail(const QString& text) {
  std::fprintf(stderr, "qor-make-manual: %s\n", text.toLocal8Bit().constData());
  return 1;
}

// The pages in manual order (the written pages among them).
QStringList PageOrder(const QDir& folder, const QString& indexText, const QStringList& written) {
  QStringList pages = folder.entryList(QStringList{QStringLiteral("*.html"), QStringLiteral("*.htm")},
                                       QDir::Files | QDir::Readable, QDir::Name);
  for (const QString& page : written)
    if (!pages.contains(page)) pages << page;
  QStringList order;
  if (pages.contains(QStringLiteral("index.html"))) order << QStringLiteral("index.html");
  static const QRegularExpression link(QStringLiteral("href\\s*=\\s*\"([^\"#]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
  for (auto it = link.globalMatch(indexText); it.hasNext();) {
    const QString page = it.next().captured(1);
    if (pages.contains(page) && !order.contains(page)) order << page;
  }
  for (const QString& page : pages)
    if (!order.contains(page)) order << page;
  return order;
}

// The body of a page (the whole text when it has no body element).
QString BodyOf(const QString& html) {
  static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = body.match(html);
  return m.hasMatch() ? m.captured(1) : html;
}

}  // namespace

int main(int argc, char** argv) {
  // The document is laid out without a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 3 && argc != 4) return Fail(QStringLiteral("usage: qor-make-manual HELP_FOLDER OUTPUT.PDF [DATA_FOLDER]"));
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  const QString output = QString::fromLocal8Bit(argv[2]);
  if (!folder.exists()) return Fail(QStringLiteral("the folder %1 does not exist").arg(folder.path()));

  // The written pages, from the engine on the data folder; the user's own configuration (a unit system
  // of their own) is kept out by a configuration folder of the run's own.
  QMap<QString, QString> madePages;
  QTemporaryDir configuration;
  if (argc == 4) {
    const QDir data(QString::fromLocal8Bit(argv[3]));
    if (!data.exists()) return Fail(QStringLiteral("the folder %1 does not exist").arg(data.path()));
    if (!configuration.isValid()) return Fail(QStringLiteral("no temporary folder for the run"));
    qputenv("XDG_CONFIG_HOME", configuration.path().toLocal8Bit());
    qor::TEngineOptions options;
    options.DataFolder = data.absolutePath().toLocal8Bit().toStdString();
    options.Libraries = false;
    if (qor::StartEngine(options).MustEnd) return Fail(QStringLiteral("the engine did not start on %1").arg(data.path()));
    madePages[QStringLiteral("functions.html")] = qor::shell::BuiltInFunctionsPage();
    madePages[QStringLiteral("property_functions.html")] = qor::shell::PropertyFunctionsPage();
  }

  QString indexText;
  if (QFile index(folder.filePath(QStringLiteral("index.html"))); index.open(QIODevice::ReadOnly))
    indexText = QString::fromUtf8(index.readAll());
  const QStringList pages = PageOrder(folder, indexText, madePages.keys());
  if (pages.isEmpty()) return Fail(QStringLiteral("the folder %1 holds no help page").arg(folder.path()));

  QString html = QStringLiteral(
      "<html><body><h1 style=\"text-align:center\">Qorvant</h1>"
      "<h2 style=\"text-align:center\">Manual</h2>"
      "<p style=\"text-align:center\">The program's help pages, for reading and printing.</p>");
  for (const QString& page : pages) {
    QString text;
    if (madePages.contains(page) && !QFileInfo::exists(folder.filePath(page))) {
      text = madePages.value(page);
    } else {
      QFile file(folder.filePath(page));
      if (!file.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read %1").arg(file.fileName()));
      text = QString::fromUtf8(file.readAll());
    }
    html += QStringLiteral("<div style=\"page-break-before: always\">") + BodyOf(text) + QStringLiteral("</div>");
  }
  html += QStringLiteral("</body></html>");

  const QString partial = output + QStringLiteral(".part");
  QFile::remove(partial);
  {
    QPdfWriter writer(partial);
    writer.setTitle(QStringLiteral("Qorvant Manual"));
    writer.setCreator(QStringLiteral("Qorvant"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                     QPageLayout::Millimeter));
    QTextDocument document;
    document.setHtml(html);
    document.print(&writer);
  }
  const QFileInfo written(partial);
  if (!written.exists() || written.size() == 0) {
    QFile::remove(partial);
    return Fail(QStringLiteral("cannot write %1").arg(output));
  }
  QFile::remove(output);
  if (!QFile::rename(partial, output)) {
    QFile::remove(partial);
    return Fail(QStringLiteral("cannot write %1").arg(output));
  }
  return 0;
}
