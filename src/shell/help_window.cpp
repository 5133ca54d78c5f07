/*
 * Shows help in a window built around a text browser, mixing pages stored as Qt resources with
 * pages written as HTML at the moment they are asked for. ShowTopic sets an address under
 * qrc:/help/; the browser then calls loadResource, which builds the function, property and fluid
 * pages itself and leaves other names to Qt. ShowFile takes a file from disk instead. HelpWindowOf
 * finds an existing window by its object name, so that name must stay the one the constructor
 * sets.
 */
#include "shell/help_window.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <cstdlib>

#include "commands/function_info.h"
#include "core/function_table.h"
#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/substance_table.h"
#include "platform/text_codec.h"

namespace qor::shell {

namespace {

// The slash at the end is needed because ShowTopic appends the page name directly. Relative links
// such as index.html resolve against this address, so they come back through loadResource.
const QString HelpRoot = QStringLiteral("qrc:/help/");
// The generated pages write this name and the next one out again in their links, so a renamed page
// needs its links changed too.
const QString FunctionsPage = QStringLiteral("functions.html");
const QString PropertyPage = QStringLiteral("property_functions.html");

// Decodes first and escapes second, so that a "<" or "&" in a name or unit is shown as a character
// and not read as markup.
QString Html(const std::string& text) { return platform::FromWindows1252(text).toHtmlEscaped(); }

}  // namespace

QString BuiltInFunctionsPage() {
  QString html = QStringLiteral(
      "<html><head><title>Built-in functions</title></head><body><h1>Built-in functions</h1>"
      "<p><a href=\"index.html\">Contents</a></p>"
      "<p>The functions the compiler knows by name, in alphabetical order, each with the way it is written. "
      "The property functions of fluids have <a href=\"property_functions.html\">a page of their own</a>.</p>"
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>Function</th><th>Written as</th></tr>");
  // Starts at 1, so entry 0 is not listed; entries without a name are passed over and leave no
  // blank row.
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

QString PropertyFunctionsPage() {
  // the first substance (by name) of each kind stands in the examples
  const char* kindNames[] = {nullptr, "Ideal gas", "Real fluid", "Moist air"};
  // Row 0 means that no example has been found yet for the kind. Slot 0 of the three arrays is
  // unused, because kinds run from 1 to 3.
  std::array<int, 4> example{};
  std::array<QStringList, 4> names;
  for (const commands::TInfoLine& line : commands::SubstanceLines()) {
    // The sign of Kind is ignored: -2 and 2 both count as kind 2. Values outside 1 to 3 are
    // dropped on the next line, which also keeps the array indices in range.
    const int kind = std::abs(SubstanceTable[static_cast<std::size_t>(line.Number)].Kind);
    if (kind < 1 || kind > 3) continue;
    // Only the first row met for a kind is kept, so the order of SubstanceLines decides which
    // substance the examples use.
    if (example[static_cast<std::size_t>(kind)] == 0) example[static_cast<std::size_t>(kind)] = line.Number;
    names[static_cast<std::size_t>(kind)] << Html(line.Text);
  }
  QString html = QStringLiteral(
      "<html><head><title>Property functions</title></head><body><h1>Property functions</h1>"
      "<p><a href=\"index.html\">Contents</a> | <a href=\"functions.html\">Built-in functions</a></p>"
      "<p>A property function takes the name of a substance first and then the values that fix its state, each "
      "named by its letter (as in the examples: T temperature, P pressure, h enthalpy, v specific volume, "
      "w humidity ratio, R relative humidity). Which values a function needs depends "
      "on the kind of substance: an ideal gas is fixed by its temperature (and pressure where the property "
      "depends on it), a real fluid by any two independent values, moist air by three. The units follow the "
      "unit system of Options &gt; Unit System; those shown are the ones in use now. Options &gt; Function Info "
      "pastes a call for the substance you choose.</p>"
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>Function</th><th>Units</th>");
  for (int kind = 1; kind <= 3; ++kind) html += QStringLiteral("<th>%1</th>").arg(QString::fromLatin1(kindNames[kind]));
  html += QStringLiteral("</tr>");
  for (const commands::TInfoLine& line : commands::PropertyFunctionLines()) {
    const TFunctionInfo& f = PropertyFunctionTable[static_cast<std::size_t>(line.Number)];
    // each function is an anchor of its upper-cased name (Function Information opens the page there)
    html += QStringLiteral("<tr><td><a name=\"%1\"></a><b>%2</b></td><td>%3</td>")
                .arg(platform::FromWindows1252(f.Name).toUpper().toHtmlEscaped(), Html(f.Name),
                     Html(commands::PropFuncUnits(line.Number)));
    // Writes one cell for each kind, in the order of the header row. A kind without a substance
    // has row 0 and gets an empty call without asking for an example; that and the not-applicable
    // text both become a dash, so the columns stay aligned.
    for (int kind = 1; kind <= 3; ++kind) {
      const int row = example[static_cast<std::size_t>(kind)];
      const std::string call = row != 0 ? commands::PropertyExample(line.Number, row) : std::string();
      html += call.empty() || call == commands::NotApplicableText
                  ? QStringLiteral("<td>-</td>")
                  : QStringLiteral("<td><code>%1</code></td>").arg(Html(call));
    }
    html += QStringLiteral("</tr>");
  }
  html += QStringLiteral("</table><p>A dash marks a property the kind of substance does not have.</p><h2>Substances</h2>");
  for (int kind = 1; kind <= 3; ++kind) {
    // A kind with no substances gets no heading.
    if (names[static_cast<std::size_t>(kind)].isEmpty()) continue;
    html += QStringLiteral("<h3>%1</h3><p>%2</p>")
                .arg(QString::fromLatin1(kindNames[kind]), names[static_cast<std::size_t>(kind)].join(QStringLiteral(", ")));
  }
  html += QStringLiteral("</body></html>");
  return html;
}

// Row 12 gives fluid_12.html. loadResource takes this form apart again, so the two must change
// together.
QString FluidPageName(int substanceRow) { return QStringLiteral("fluid_%1.html").arg(substanceRow); }

QString FluidPage(int substanceRow) {
  commands::TFluidInfo info;
  // A row without a substance still yields a complete page naming the row, so a link to it shows
  // an explanation.
  if (!commands::FluidInformation(substanceRow, info))
    return QStringLiteral("<html><head><title>Fluid information</title></head><body><h1>Fluid information</h1>"
                          "<p>There is no substance in row %1 of the substance table.</p></body></html>")
        .arg(substanceRow);
  // The three texts go in with one arg call, which replaces the markers in a single pass. With
  // chained calls, a "%2" inside a substance name would be taken for a marker.
  QString html = QStringLiteral(
                     "<html><head><title>%1</title></head><body><h1>%1</h1>"
                     "<p><a href=\"index.html\">Contents</a> | <a href=\"property_functions.html\">Property functions</a></p>"
                     "<p><b>%2.</b> %3</p>")
                     .arg(Html(info.Name), Html(info.Kind), Html(info.Model));
  if (!info.PropertyFile.empty())
    html += QStringLiteral("<p>Property file: <code>%1</code></p>").arg(Html(info.PropertyFile));
  if (info.ReferenceStateChangeable)
    html += QStringLiteral("<p>Its reference state for enthalpy and entropy can be chosen with the $REFERENCE "
                           "directive.</p>");
  html += QStringLiteral("<h2>Constants</h2>");
  if (info.Constants.empty()) {
    html += QStringLiteral("<p>This substance has no molar mass or critical constants of its own.</p>");
  } else {
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">");
    for (const commands::TFluidConstant& c : info.Constants)
      html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(Html(c.Name), Html(c.Value));
    html += QStringLiteral("</table><p>In the units of Options &gt; Unit System in use now.</p>");
  }
  html += QStringLiteral("<h2>Property functions</h2><p>The functions that apply to %1, each with the values "
                         "that fix the state (T temperature, P pressure, h enthalpy, v specific volume, "
                         "w humidity ratio, R relative humidity):</p><ul>")
              .arg(Html(info.Name));
  for (const std::string& call : info.Calls) html += QStringLiteral("<li><code>%1</code></li>").arg(Html(call));
  html += QStringLiteral("</ul></body></html>");
  return html;
}

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("HelpBrowser"));
  // Links are followed in this browser, which puts them in the history behind Back and Forward;
  // none is handed to the desktop's own viewer.
  setOpenLinks(true);
  setOpenExternalLinks(false);
}

// Answers only HTML requests with the qrc scheme; images, style sheets and files from disk go on
// to Qt. The file name is compared without its anchor, so functions.html#NAME still matches.
QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
  if (type == QTextDocument::HtmlResource && name.scheme() == QStringLiteral("qrc")) {
    if (name.fileName() == FunctionsPage) return BuiltInFunctionsPage();
    if (name.fileName() == PropertyPage) return PropertyFunctionsPage();
    // fluid_<row>.html: the page of the substance in that row
    const QString file = name.fileName();
    // The prefix has 6 characters and the ending 5, hence 11 in all. fluid_12.html has 13, so
    // mid(6, 2) gives "12". A middle part that is no integer, or is empty, leaves ok false and the
    // request falls through to Qt.
    if (file.startsWith(QStringLiteral("fluid_")) && file.endsWith(QStringLiteral(".html"))) {
      bool ok = false;
      const int row = file.mid(6, file.size() - 11).toInt(&ok);
      if (ok) return FluidPage(row);
    }
  }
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
  // A new browser has no history, so both buttons start off; the availability signals connected
  // below switch them from then on.
  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(contents, &QPushButton::clicked, this, [this] { ShowTopic(QStringLiteral("index.html")); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
  // By the time this signal comes the page is loaded, so its title can be read. "Property
  // functions" gives "Qorvant Help - Property functions"; an empty title, or one equal to the
  // program's caption, gives the caption alone.
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = browser_->documentTitle();
    const QString program = QStringLiteral("Qorvant Help");
    setWindowTitle(title.isEmpty() || title == program ? program : program + QStringLiteral(" - ") + title);
  });
}

void THelpWindow::ShowTopic(const QString& page) {
  // The address is joined as text before it is parsed, so a page given with "#" and an anchor
  // keeps the anchor. Anchors of functions are upper case.
  browser_->setSource(QUrl(HelpRoot + page));
  show();
  raise();
  activateWindow();
}

bool THelpWindow::ShowFile(const QString& path, const QString& title) {
  const QFileInfo info(path);
  // Turns away missing paths, folders and unreadable files before the browser's contents are
  // touched.
  if (!info.isFile() || !info.isReadable()) {
    // The parameter is filled before the message text is fetched, so that the message can name the
    // path, cut to the parameter's length.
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
    // Opening can still fail after the checks above, for instance when the file has gone in
    // between; the user gets the same message.
    if (!file.open(QIODevice::ReadOnly)) {
      MessageParams[1] = platform::ToWindows1252(path).substr(0, MessageParamLength);
      ShowMessageBox(MessageTextOf(msg::FileNotFound), MsgWarning, true);
      return false;
    }
    // The size is passed along, so a zero byte in the file does not end the text early.
    const QByteArray bytes = file.readAll();
    browser_->setPlainText(platform::FromWindows1252(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
  }
  // Must come after setSource: the sourceChanged handler writes the page's own title into the
  // caption and would overwrite this one.
  setWindowTitle(QStringLiteral("Help for ") + title);
  show();
  raise();
  activateWindow();
  return true;
}

// Searches only direct children, so a help window belonging to some deeper widget is not picked
// up.
THelpWindow& HelpWindowOf(QWidget& mainWindow) {
  if (auto* existing = mainWindow.findChild<THelpWindow*>(QStringLiteral("HelpWindow"), Qt::FindDirectChildrenOnly))
    return *existing;
  // The main window becomes the parent and deletes the help window with itself. Closing only hides
  // it, so the next call finds it again.
  return *new THelpWindow(&mainWindow);
}

}  // namespace qor::shell
