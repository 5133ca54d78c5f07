// The program's help viewer: the help pages compiled into the program (contents, getting started, the
// menus, the built-in functions listed from the function table, textbook menus, using help) and any help
// file of a textbook problem, shown in a browser window with Back, Forward and Contents.
#pragma once

#include <QDialog>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

class QPushButton;

namespace qor::shell {

// The page of the built-in functions is written from the function table when it is asked for.
class THelpBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit THelpBrowser(QWidget* parent);
  QVariant loadResource(int type, const QUrl& name) override;
};

class THelpWindow : public QDialog {
  Q_OBJECT
 public:
  explicit THelpWindow(QWidget* parent);
  THelpBrowser* Browser() const { return browser_; }
  // Shows a page of the program's help ("index.html", "using_help.html", ...).
  void ShowTopic(const QString& page);
  // Shows a help file from disk (HTML or plain text) with "Help for " + title as the caption; false (and
  // message 374 naming it) when the file cannot be read.
  bool ShowFile(const QString& path, const QString& title);

 private:
  THelpBrowser* browser_;
  QPushButton* back_;
  QPushButton* forward_;
};

// The one help window of a main window (made on first use, kept for later topics).
THelpWindow& HelpWindowOf(QWidget& mainWindow);
// The HTML page listing the built-in functions, written from the function table.
QString BuiltInFunctionsPage();
// The HTML page of the property functions, written from the property-function and substance tables: each
// function with its units in the current unit system and an example call for each kind of substance, then
// the substances by kind.
QString PropertyFunctionsPage();
// The page of one substance (Function Information's Fluid Info), written from the substance table and the
// substance's own property object: what it is, its constants in the units in use, and a call of every
// property function that applies to it. FluidPageName gives the page's name for a substance row.
QString FluidPage(int substanceRow);
QString FluidPageName(int substanceRow);

}  // namespace qor::shell
