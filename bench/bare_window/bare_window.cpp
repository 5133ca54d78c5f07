// The floor of the window start: a Qt Widgets program that shows one label in a maximized window (as the
// program shows its main window) and waits, built with the same compiler and flags as the program but
// linked only to Qt Widgets. bench/window_start.py times it as it times the program; the difference is the
// program's own share of the start.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("Qorvant"));
  label.showMaximized();
  return app.exec();
}
