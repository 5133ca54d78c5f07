// After a print the keyboard goes back to the window that printed, by every way of printing (the Print
// dialog, the Print Selection of the Equations window, the Diagram's Print button): the printer
// dialog and the windows shown on its way (a question, the progress box) may leave the activation with a
// window that is gone, as a window manager does, and the window that printed takes it back with the
// control that had the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/diagram_records.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_window.h"
#include "platform/headless.h"
#include "printing/print_dialog.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"

namespace qor::printing {
namespace {

class PrintFocus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    ASSERT_TRUE(dir_.isValid());
    window_ = std::make_unique<shell::TQOR_D>();
    window_->show();
    window_->Equations()->Memo()->SetText("x = 2\r\ny = 3*x\r\n");
    ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
    ProgramPrinter().setOutputFileName(QString());
  }
  void TearDown() override {
    ProgramPrinter().setOutputFileName(QString());
    ProgramPrinter().setOutputFormat(QPrinter::NativeFormat);
    window_.reset();
  }
  // The window active with the focus in the Equations text, as when the user types there.
  QWidget* FocusTheEquations() {
    window_->Registry().Trigger("Windows.Equations");
    QWidget* memo = window_->Equations()->Memo();
    window_->activateWindow();
    memo->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window_.get() && memo->hasFocus(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
        << memo->isVisible() << " " << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    return memo;
  }
  // What a window manager may leave after the printer dialog: the activation with a window that is gone.
  static void ActivationLeftWithAGoneWindow() {
    auto* stray = new QDialog;
    stray->setWindowTitle(QStringLiteral("Printing in progress..."));
    stray->show();
    stray->activateWindow();
    QTest::qWaitFor([stray] { return QApplication::activeWindow() == stray; }, 2000);
    delete stray;
    QApplication::processEvents();
  }
  // The printer chooser of the ways of printing: a PDF file, the window manager's leftover on its way.
  bool ChooseFile(QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir_.filePath(QStringLiteral("out%1.pdf").arg(++prints_)));
    ActivationLeftWithAGoneWindow();
    return true;
  }
  void ExpectTheKeyboardBackIn(QWidget* control) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window_.get(); }, 3000))
        << "active: " << (QApplication::activeWindow() != nullptr ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
    EXPECT_TRUE(control->hasFocus());
  }

  platform::HeadlessState* headless_ = nullptr;
  QTemporaryDir dir_;
  std::unique_ptr<shell::TQOR_D> window_;
  int prints_ = 0;
};

TEST_F(PrintFocus, TheWindowThatPrintedTakesTheKeyboardBack) {
  struct TWay {
    const char* name;
    std::function<void()> print;
  };
  const TWay ways[] = {
      {"File > Print",
       [this] {
         // the dialog as the user works it: Print pressed once it shows
         QTimer poll;
         QObject::connect(&poll, &QTimer::timeout, [this, &poll] {
           auto* dialog = qobject_cast<TPrintDlg*>(QApplication::activeModalWidget());
           if (dialog == nullptr) return;
           poll.stop();
           dialog->PrinterChooser = [this](QPrinter& p) { return ChooseFile(p); };
           dialog->PrintButton->click();
         });
         poll.start(20);
         window_->Registry().Trigger("File.PrintDialog");
       }},
      {"Print Selection of the Equations",
       [this] { PrintEquationsSelectionCommand(window_.get(), "x = 2", [this](QPrinter& p) { return ChooseFile(p); }); }},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.name);
    QWidget* memo = FocusTheEquations();
    const int before = prints_;
    way.print();
    EXPECT_EQ(prints_, before + 1);
    ExpectTheKeyboardBackIn(memo);
  }
}

// The Diagram's Print button, asking for the PDF file: the keyboard goes back to the control of the
// diagram window that had it (the button, which the click focused).
TEST_F(PrintFocus, TheDiagramWindowTakesTheKeyboardBackAfterItsPrintButton) {
  ClearDiagram();
  TDiagramItem title;
  title.Kind = DiagramText;
  title.Text = "Pump";
  title.Bounds = {20, 10, UnmeasuredEdge, UnmeasuredEdge};
  DiagramModel().TextItems.push_back(title);
  TDiagramButtonRecord print;
  print.Type = PrintButton;
  print.Caption = "Print";
  print.Bounds = {10, 100, 80, 125};
  DiagramModel().Buttons = {print};
  window_->Registry().Trigger("Windows.Diagram");
  diagram::TDiagramForm* form = diagram::DiagramWindow();
  ASSERT_NE(form, nullptr);
  form->SyncControls();
  const diagram::TButtonServices saved = diagram::ButtonServices();
  diagram::ButtonServices().ChoosePrinter = [this](QPrinter& p) { return ChooseFile(p); };
  auto* button = form->findChild<diagram::TPlotButton*>();
  ASSERT_NE(button, nullptr);
  window_->activateWindow();
  button->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window_.get() && button->hasFocus(); }));
  button->click();
  EXPECT_EQ(prints_, 1);
  ExpectTheKeyboardBackIn(button);
  diagram::ButtonServices() = saved;
  ClearDiagram();
}

}  // namespace
}  // namespace qor::printing
