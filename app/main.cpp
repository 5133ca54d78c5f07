#include <QApplication>
#include <QMainWindow>

#include "platform/widgets/qt_services.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qor::platform::InstallQtServices();
  QMainWindow window;
  window.setWindowTitle("Qorvant");
  window.show();
  return app.exec();
}
