#include "shell/help_window.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/function_table.h"
#include "core/globals.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "platform/text_codec.h"

namespace qor::shell {

namespace {

const QString HelpRoot = QStringLiteral("qrc:/help/");
const QString FunctionsPage = QStringLiteral("functions.html");

}  // namespace

QString BuiltInFunctionsPage() {
  QString html = QStringLiteral(
      "<html><head><title>Built-in functions</title></head><body><h1>Built-in functions</h1>"
      "<p><a href=\"index.html\">Contents</a></p>"
      "<p>The functions the compiler knows by name, in alphabetical order, each with the way it is written. "
      "Property functions of fluids are listed in Options &gt; Function Info.</p>"
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>Function</th><th>Written as</th></tr>");
  for (std::size_t i = 1; i < FunctionTable.size(); ++i) {
    const TFunctionInfo& f = FunctionTable[i];
    if (f.Name.empty()) continue;
    // each function is an anchor of its upper-cased name (Function Information opens the page there)
    html += QStringLiteral("<tr><td><a name=\"%3\"></a><b>%1</b></td><td><code>%2</code></td></tr>")
                .arg(platform::FromWindows1252(f.Name).toHtmlEscaped(),
                     platform::FromWindows1252(f.Usage).toHtmlEscaped(),
                     platform::FromWindows1252(f.Name).toUpper().toHtmlEscaped());
  }
  html += QStringLiteral("</table></body></html>");
  return html;
}

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("HelpBrowser"));
  setOpenLinks(true);
  setOpenExternalLinks(false);
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
  if (type == QTextDocument::HtmlResource && name.scheme() == QStringLiteral("qrc") &&
      name.fileName() == FunctionsPage)
    return BuiltInFunctionsPage();
  return QTextBrowser::loadResource(type, name);
}

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Qorvant Help"));
  setModal(false);
  resize(640, 520);
  browser_ = new THelpBrowser(this);
  back_ = new QPushButton(QStringLiteral("&Back"), this);
  back_->setObjectName(QStringLiteral("HelpBack"));
  forward_ = new QPushButton(QStringLiteral("&Forward"), this);
  forward_->setObjectName(QStringLiteral("HelpForward"));
  auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
  contents->setObjectName(QStringLiteral("HelpContents"));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back_);
  buttons->addWidget(forward_);
  buttons->addWidget(contents);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(browser_);
  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(contents, &QPushButton::clicked, this, [this] { ShowTopic(QStringLiteral("index.html")); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = browser_->documentTitle();
    const QString program = QStringLiteral("Qorvant Help");
    setWindowTitle(title.isEmpty() || title == program ? program : program + QStringLiteral(" - ") + title);
  });
}

void THelpWindow::ShowTopic(const QString& page) {
  browser_->setSource(QUrl(HelpRoot + page));
  show();
  raise();
  activateWindow();
}

bool THelpWindow::ShowFile(const QString& path, const QString& title) {
  const QFileInfo info(path);
  if (!info.isFile() || !info.isReadable()) {
    MessageParams[1] = platform::ToWindows1252(path).substr(0, MessageParamLength);
    ShowMessageBox(MessageTextOf(msg::FileNotFound), MsgWarning, true);
    return false;
  }
  const QString suffix = info.suffix().toLower();
  if (suffix == QStringLiteral("htm") || suffix == QStringLiteral("html")) {
    browser_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
  } else {
    // any other help file is a plain text, shown as it stands
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
      MessageParams[1] = platform::ToWindows1252(path).substr(0, MessageParamLength);
      ShowMessageBox(MessageTextOf(msg::FileNotFound), MsgWarning, true);
      return false;
    }
    const QByteArray bytes = file.readAll();
    browser_->setPlainText(platform::FromWindows1252(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
  }
  setWindowTitle(QStringLiteral("Help for ") + title);
  show();
  raise();
  activateWindow();
  return true;
}

THelpWindow& HelpWindowOf(QWidget& mainWindow) {
  if (auto* existing = mainWindow.findChild<THelpWindow*>(QStringLiteral("HelpWindow"), Qt::FindDirectChildrenOnly))
    return *existing;
  return *new THelpWindow(&mainWindow);
}

}  // namespace qor::shell
