// The Diagram window as a small application: a picture, inputs and outputs, a list of choices, a
// Calculate button and a hot area that opens a child window with inputs, outputs and a Calculate button
// of its own; the Home and Up a Level buttons; and the actions of the Save, Load, Help, print,
// plot-access and file-link buttons, driven through the window with synthetic mouse and key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QImageReader>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "../printing/pdf_reading.h"
#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/diagram_records.h"
#include "core/file_dialogs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/solution_records.h"
#include "core/variable_lookup.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_children.h"
#include "diagram/diagram_editor.h"
#include "diagram/diagram_pictures.h"
#include "diagram/diagram_printing.h"
#include "diagram/diagram_window.h"
#include "driver/models/diagram_painting.h"
#include "driver/models/recording_canvas.h"
#include "plots/plot_window.h"
#include "printing/print_dialog.h"
#include "printing/print_run.h"
#include "shell/equation_form.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "tables/table_model.h"

namespace qor::diagram {
namespace {

std::string PngOf(QColor color, int size) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

class DiagramApplication : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    ClearDiagram();
    window_ = std::make_unique<shell::TQOR_D>();
    window_->show();
    saved_ = ButtonServices();
    dialogs_ = &InstallHeadlessFileDialogs();
  }
  void TearDown() override {
    ButtonServices() = saved_;
    InstallFileDialogs(nullptr);
    window_.reset();
    ClearDiagram();
  }
  static std::int16_t Number(const std::string& name) { return static_cast<std::int16_t>(LookupVariable(*MainModule, name)); }
  static TDiagramItem Item(std::uint8_t kind, const std::string& var, std::int16_t top, std::int16_t level = 0) {
    TDiagramItem i;
    i.Kind = kind;
    i.VarIndex = var.empty() ? 0 : Number(var);
    i.Bounds = {20, top, UnmeasuredEdge, UnmeasuredEdge};
    i.FontSize = 10;
    i.Level = level;
    if (kind == DiagramInput) {
      i.Text = "1";
      i.Value = 1;
    }
    return i;
  }
  static double Value(const std::string& name) {
    return static_cast<double>(MainModule->Variable(LookupVariable(*MainModule, name))->Value);
  }
  // The diagram of a small application: main window with a picture, a title, three inputs, a list of
  // choices, two outputs, a rich-text box with an inserted value, a Calculate button and a hot area;
  // the child window of the hot area with an input, an output, its own Calculate button and a hot area
  // of its own (level 2).
  void MakeDiagram() {
    window_->Equations()->Memo()->SetText(
        "P_out = 2*T_in + k\r\nQ = T_in*k*m + rho\r\nn$ = F$\r\nR = 3*z\r\nS = 2*w\r\n");
    window_->Registry().Trigger("Calculate.Check");
    ASSERT_GT(Number("T_in"), 0);
    TDiagram& d = DiagramModel();
    TDiagramItem title = Item(DiagramText, "", 10);
    title.Text = "Pump";
    d.TextItems.push_back(title);
    for (const auto& [name, top] : {std::pair{"T_in", 40}, {"k", 70}, {"m", 100}})
      d.TextItems.push_back(Item(DiagramInput, name, static_cast<std::int16_t>(top)));
    TDiagramItem list = Item(DiagramInput, "F$", 130);
    list.HasDropDown = true;
    list.DropDown.Entries = {"Air//rho=1.2", "Water//rho=1000"};
    d.TextItems.push_back(list);
    d.TextItems.push_back(Item(DiagramOutput, "P_out", 170));
    d.TextItems.push_back(Item(DiagramOutput, "Q", 200));
    d.TextItems.push_back(Item(DiagramInput, "z", 40, 1));
    d.TextItems.push_back(Item(DiagramOutput, "R", 80, 1));
    d.TextItems.push_back(Item(DiagramInput, "w", 40, 2));
    d.TextItems.push_back(Item(DiagramOutput, "S", 80, 2));
    TDiagramObject picture;
    picture.Object.Kind = 3;
    picture.Object.Bounds = {300, 60, 340, 100};
    picture.Object.Picture = PngOf(Qt::red, 16);
    d.ObjectItems.push_back(picture);
    TDiagramObject box;
    box.Object.Kind = 5;
    box.Object.Bounds = {150, 230, 390, 280};
    box.RichText = "<p>Power: #3P_out </p>";
    d.ObjectItems.push_back(box);
    d.Main.Calculate = {"Calculate", {300, 10, 380, 35}, false, false};
    THotAreaInfo hot;
    hot.Name = "Motor";
    hot.Area = {250, 200, 350, 225};
    hot.Child.Calculate = {"Calculate", {200, 10, 280, 35}, false, false};
    d.HotAreas.push_back(hot);
    THotAreaInfo inner;
    inner.Name = "Bearing";
    inner.Area = {150, 100, 250, 150};
    inner.OwnerLevel = 1;
    inner.Child.Calculate = {"Calculate", {200, 10, 280, 35}, false, false};
    d.HotAreas.push_back(inner);
    window_->Registry().Trigger("Windows.Diagram");
    form_ = DiagramWindow();
    ASSERT_NE(form_, nullptr);
    form_->Frame()->resize(480, 360);
    QApplication::processEvents();
  }
  // Clicks the value part of input item k on the window and types the text.
  static void Type(TDiagramForm* form, std::size_t k, const QString& text) {
    const TDiagramItem& i = DiagramModel().TextItems[k];
    QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(i.Bounds.Left + i.NameWidth + 4, i.Bounds.Top + 4));
    ASSERT_TRUE(form->Editor()->isVisible());
    form->Editor()->selectAll();
    QTest::keyClicks(form->Editor(), text);
  }
  static std::vector<std::string> PaintedTexts(std::int32_t level) {
    TRecordingCanvas target;
    TDiagramPaintOptions o;
    o.SolutionCurrent = SolutionCurrent;
    o.Level = level;
    PaintDiagram(target, DiagramModel(), o);
    return target.Texts();
  }
  static bool Painted(std::int32_t level, const std::string& text) {
    const std::vector<std::string> texts = PaintedTexts(level);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  static QPushButton* ButtonOf(TDiagramForm* form, const char* name) {
    return form->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  std::string LastBox() const { return headless_->boxes.empty() ? std::string() : headless_->boxes.back().text; }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<shell::TQOR_D> window_;
  TDiagramForm* form_ = nullptr;
  TButtonServices saved_;
  THeadlessFileDialogs* dialogs_ = nullptr;
};

TEST_F(DiagramApplication, InputsButtonsAndAHotAreaRunTheProblemFromItsDiagram) {
  MakeDiagram();
  Type(form_, 1, QStringLiteral("3"));
  QTest::keyClick(form_->Editor(), Qt::Key_Tab);
  form_->Editor()->selectAll();
  QTest::keyClicks(form_->Editor(), QStringLiteral("4"));
  QTest::keyClick(form_->Editor(), Qt::Key_Return);
  Type(form_, 3, QStringLiteral("0.5"));
  form_->DropDowns()[0]->setCurrentIndex(1);
  headless_->boxes.clear();
  QTest::mouseClick(form_->CalculateButton(), Qt::LeftButton);
  EXPECT_EQ(LastBox(), "");
  ASSERT_TRUE(SolutionCurrent);
  EXPECT_TRUE(Painted(0, "P_out=10"));
  EXPECT_TRUE(Painted(0, "Q=1006"));
  // The child window's elements are not drawn on the main window.
  EXPECT_FALSE(Painted(0, "R=3")) << "level 1 item shown on level 0";

  // A click on the hot area opens its child window, which has its own inputs and Calculate button.
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(300, 212));
  TDiagramForm* child = DiagramFormOfLevel(1);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->Shown());
  EXPECT_EQ(child->Frame()->windowTitle(), QStringLiteral("Motor"));
  EXPECT_EQ(child->ParentLevel, 0);
  EXPECT_FALSE(ButtonOf(child, "UpaLevelBtn")->isVisible()) << "opened from the main window";
  QApplication::processEvents();
  Type(child, 7, QStringLiteral("5"));
  QTest::mouseClick(child->CalculateButton(), Qt::LeftButton);
  EXPECT_EQ(LastBox(), "");
  EXPECT_DOUBLE_EQ(Value("R"), 15);
  EXPECT_DOUBLE_EQ(Value("P_out"), 10) << "the main window's inputs still hold";
  EXPECT_TRUE(Painted(1, "R=15"));

  // A hot area of the child window opens the level below; its Up a Level button returns to the child.
  QTest::mouseClick(child, Qt::LeftButton, {}, QPoint(200, 120));
  TDiagramForm* grandchild = DiagramFormOfLevel(2);
  ASSERT_NE(grandchild, nullptr);
  ASSERT_TRUE(grandchild->Shown());
  EXPECT_EQ(grandchild->ParentLevel, 1);
  child->Hide();
  QPushButton* up = ButtonOf(grandchild, "UpaLevelBtn");
  ASSERT_NE(up, nullptr);
  ASSERT_TRUE(up->isVisible());
  QTest::mouseClick(up, Qt::LeftButton);
  EXPECT_TRUE(child->Shown());
  EXPECT_FALSE(grandchild->Shown());
  // Home goes back to the main window and closes the child window.
  form_->Hide();
  QTest::mouseClick(ButtonOf(child, "GotoDBtn"), Qt::LeftButton);
  EXPECT_TRUE(form_->Shown());
  EXPECT_FALSE(child->Shown());

  // In edit mode (the tool panel shown) a click on either leads there as well; dragging moves them.
  for (const char* name : {"GotoDBtn", "UpaLevelBtn"}) {
    SCOPED_TRACE(name);
    TDiagramForm* from = std::string(name) == "GotoDBtn" ? child : grandchild;
    TDiagramForm* to = std::string(name) == "GotoDBtn" ? form_ : child;
    from->Show();
    TDiagramEditor::Of(from)->SetEditMode(true);
    to->Hide();
    QApplication::processEvents();
    QPushButton* button = ButtonOf(from, name);
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(to->Shown());
    EXPECT_FALSE(from->Shown());
    TDiagramEditor::Of(from)->SetEditMode(false);
  }
}

TEST_F(DiagramApplication, AScreenshotShowsThePictureTheValuesAndTheRichText) {
  MakeDiagram();
  QTest::mouseClick(form_->CalculateButton(), Qt::LeftButton);
  ASSERT_TRUE(SolutionCurrent);
  const QImage shot = form_->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  ASSERT_GE(shot.width(), 390);
  ASSERT_GE(shot.height(), 280);
  // The picture: its pixels are red.
  EXPECT_EQ(shot.pixelColor(320, 80), QColor(Qt::red));
  // The rich-text box: something dark inside it, nothing outside its 5-pixel margin.
  int dark = 0;
  for (int y = 235; y < 275; ++y)
    for (int x = 155; x < 385; ++x)
      if (qGray(shot.pixel(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 20);
  // The values written on the screen: dark pixels where the outputs are.
  int values = 0;
  for (int y = 170; y < 215; ++y)
    for (int x = 20; x < 120; ++x)
      if (qGray(shot.pixel(x, y)) < 128) ++values;
  EXPECT_GT(values, 20);
}

TEST_F(DiagramApplication, SaveAndLoadInputsWriteAndReadAVariableFile) {
  MakeDiagram();
  TDiagram& d = DiagramModel();
  d.Save.Hidden = false;
  d.Save.Bounds = {10, 300, 70, 325};
  d.Load.Hidden = false;
  d.Load.Bounds = {80, 300, 140, 325};
  form_->SyncControls();
  Type(form_, 1, QStringLiteral("3"));
  QTest::mouseClick(form_->CalculateButton(), Qt::LeftButton);
  ASSERT_TRUE(SolutionCurrent);
  QTemporaryDir dir;
  const std::string file = dir.filePath(QStringLiteral("inputs.var")).toStdString();
  ButtonServices().ProblemFileName = [] { return std::string("/data/pump.qor"); };
  dialogs_->Answers.push_back(file);
  QTest::mouseClick(ButtonOf(form_, "SaveButton"), Qt::LeftButton);
  ASSERT_EQ(dialogs_->Requests.size(), 1u);
  EXPECT_EQ(dialogs_->Requests[0].InitialName, "PUMP.VAR");
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string saved = text.str();
  EXPECT_EQ(saved.rfind("///DATA/PUMP.QOR\r\n", 0), 0u) << saved;
  // The guesses took the current values (P_out = 2*3 + 1), sorted as text after the "//" line.
  EXPECT_NE(saved.find("\r\nP_OUT\t7\t-infinity\tinfinity\tA3\t"), std::string::npos) << saved;
  EXPECT_LT(saved.find("\r\nK\t"), saved.find("\r\nT_IN\t3\t")) << saved;

  // A file with another guess of T_in: Load shows it in the input and the outputs are stale.
  const std::string other = dir.filePath(QStringLiteral("other.var")).toStdString();
  {
    std::ofstream out(other, std::ios::binary);
    out << "T_IN\t7\t-1.0000E+3999\t1.0000E+3999\tA3\t0\t\r\n";
  }
  dialogs_->Answers.push_back(other);
  QTest::mouseClick(ButtonOf(form_, "LoadButton"), Qt::LeftButton);
  EXPECT_EQ(d.TextItems[1].Text, "7");
  EXPECT_FALSE(SolutionCurrent);
  QTest::mouseClick(form_->CalculateButton(), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(Value("P_out"), 2 * 7 + 1);
}

// A value typed into an input box and not yet entered is the one the buttons and the menu commands act on:
// Save Inputs writes it, Check (F2) and Solve take it.
TEST_F(DiagramApplication, TheTextBeingTypedIsTheInputEveryButtonAndKeyTakes) {
  MakeDiagram();
  TDiagram& d = DiagramModel();
  d.Save.Hidden = false;
  d.Save.Bounds = {10, 300, 70, 325};
  form_->SyncControls();
  Type(form_, 1, QStringLiteral("12"));
  QTest::keyClick(form_->Editor(), Qt::Key_Return);
  QTest::mouseClick(form_->CalculateButton(), Qt::LeftButton);
  ASSERT_TRUE(SolutionCurrent);
  // 7 typed over 12, then the Save button
  Type(form_, 1, QStringLiteral("7"));
  ASSERT_TRUE(form_->Editor()->isVisible());
  QTemporaryDir dir;
  const std::string file = dir.filePath(QStringLiteral("typed.var")).toStdString();
  dialogs_->Answers.push_back(file);
  QTest::mouseClick(ButtonOf(form_, "SaveButton"), Qt::LeftButton);
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\r\nT_IN\t7\t"), std::string::npos) << text.str();
  EXPECT_EQ(d.TextItems[1].Value, 7);
  // 9 typed, then Check from the menu (F2): the input is read back first
  Type(form_, 1, QStringLiteral("9"));
  window_->Registry().Trigger("Calculate.Check");
  EXPECT_EQ(d.TextItems[1].Value, 9);
  EXPECT_EQ(d.TextItems[1].Text, "9");
  // a typed text that is no number stops the command (its message is shown at most once a second)
  Type(form_, 1, QStringLiteral("nine"));
  window_->Registry().Trigger("Calculate.Solve");
  EXPECT_FALSE(SolutionCurrent);
  EXPECT_EQ(d.TextItems[1].Value, 9);
  Type(form_, 1, QStringLiteral("4"));
  window_->Registry().Trigger("Calculate.Solve");
  EXPECT_DOUBLE_EQ(Value("P_out"), 2 * 4 + 1);
}

// A print button with a file as the printer (a PDF file that an earlier print wrote) asks for the file
// every time: cancelled, the file stays as it was; chosen, the page carries the date and the version in
// its header as the Print dialog's pages do.
TEST_F(DiagramApplication, APrintButtonNeverWritesOverAFileUnasked) {
  MakeDiagram();
  QTemporaryDir dir;
  const QString earlier = dir.filePath(QStringLiteral("print2.pdf"));
  { std::ofstream(earlier.toStdString()) << "earlier printout"; }
  QPrinter& printer = printing::ProgramPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(earlier);
  int asked = 0;
  QString chosen;
  ButtonServices().ChoosePrinter = [&asked, &chosen](QPrinter& p) {
    ++asked;
    if (chosen.isEmpty()) return false;
    p.setOutputFileName(chosen);
    return true;
  };
  TDiagramButtonRecord print;
  print.Type = PrintButton;
  print.Caption = "Print";
  print.Bounds = {10, 320, 60, 345};
  DiagramModel().Buttons = {print};
  form_->SyncControls();
  headless_->boxes.clear();
  QTest::mouseClick(form_->findChild<TPlotButton*>(), Qt::LeftButton);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(headless_->boxes.empty());
  std::ifstream in(earlier.toStdString());
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(kept == "earlier printout") << "the earlier file was written over";
  chosen = dir.filePath(QStringLiteral("diagram.pdf"));
  QTest::mouseClick(form_->findChild<TPlotButton*>(), Qt::LeftButton);
  EXPECT_EQ(asked, 2);
  const std::string page = printing::pdf_reading::PdfText(chosen, 1);
  EXPECT_NE(page.find("QOR Ver. " + ProgramVersion), std::string::npos) << page;
  EXPECT_NE(page.find(printing::PrintDateText().substr(0, 6)), std::string::npos) << page;
  printer.setOutputFileName(QString());
  printer.setOutputFormat(QPrinter::NativeFormat);
}

// A print button that asks for the PDF file proposes the file beside the problem, as File > Print does:
// for a problem printed for the first time, and again after another problem's file was chosen.
TEST_F(DiagramApplication, APrintButtonProposesTheProblemsOwnFile) {
  MakeDiagram();
  QTemporaryDir dir;
  QPrinter& printer = printing::ProgramPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString());
  QString proposed;
  bool print = false;
  ButtonServices().ChoosePrinter = [&proposed, &print](QPrinter& p) {
    proposed = p.outputFileName();
    return print;
  };
  TDiagramButtonRecord button;
  button.Type = PrintButton;
  button.Caption = "Print";
  button.Bounds = {10, 320, 60, 345};
  DiagramModel().Buttons = {button};
  form_->SyncControls();
  for (const char* problem : {"pump.qor", "fan.qor"}) {
    SCOPED_TRACE(problem);
    window_->ProblemFile().FileName = dir.filePath(QString::fromLatin1(problem)).toStdString();
    print = true;  // the file proposed is printed, so the next problem finds it chosen
    QTest::mouseClick(form_->findChild<TPlotButton*>(), Qt::LeftButton);
    EXPECT_EQ(proposed, dir.filePath(QFileInfo(QString::fromLatin1(problem)).completeBaseName() + QStringLiteral(".pdf")));
    EXPECT_TRUE(QFile::exists(proposed));
  }
  printer.setOutputFileName(QString());
  printer.setOutputFormat(QPrinter::NativeFormat);
}

TEST_F(DiagramApplication, AddedButtonsActInRunModeOnly) {
  MakeDiagram();
  QTemporaryDir dir;
  const std::string macro = dir.filePath(QStringLiteral("Run.qmf")).toStdString();
  { std::ofstream(macro) << "Solve\r\n"; }
  std::vector<std::string> opened, macroParameters;
  std::vector<std::pair<std::int32_t, std::string>> printed;
  std::vector<std::int32_t> plots;
  TButtonServices& s = ButtonServices();
  s.OpenDocument = [&opened](const std::string& path) {
    opened.push_back(path);
    return true;
  };
  s.RunMacro = [&macroParameters](const std::string&, const std::vector<std::string>& parameters, std::string&) {
    macroParameters = parameters;
    return true;
  };
  s.PrintWindow = [&printed](std::int32_t level, const std::string& title) {
    printed.emplace_back(level, title);
    return true;
  };
  s.ShowPlot = [&plots](std::int32_t n, QWidget*) {
    plots.push_back(n);
    return true;
  };
  // T_in is an input of the Diagram: its value is the one its box holds
  MainModule->Variable(Number("T_in"))->Format = TNumberFormat{StyleFixed, 1};
  ASSERT_EQ(ReadBackInput(DiagramModel().TextItems[1], "300"), 0);
  struct TCase {
    TDiagramButtonType Type;
    std::int16_t LinkKind;
    std::string Target, Box;
  };
  const TCase cases[] = {
      {LinkButton, 3, "2", "Clicking this button will start file 2 in the Distributable version."},
      {LinkButton, 5, "RUN.TXT : 1", "The macro file name must have a .QMF filename extension."},
      {LinkButton, 5, "NOPE.QMF", "File NOPE.QMF was not found."},
      {LinkButton, 2, dir.filePath(QStringLiteral("none.qor")).toStdString(),
       "File " + dir.filePath(QStringLiteral("none.qor")).toStdString() + " was not found."},
      {LinkButton, 1, "/usr/share/doc/readme.txt", ""},
      {LinkButton, 5, macro + " : T_in, [a, b] 5", ""},
      {PrintButton, 0, "", ""},
      {PlotAccessButton, 0, "", ""},  // plot 3 does not exist: nothing happens
  };
  TDiagram& d = DiagramModel();
  for (const TCase& c : cases) {
    TDiagramButtonRecord b;
    b.Type = c.Type;
    b.Caption = "Go";
    b.LinkKind = c.LinkKind;
    b.Target = c.Target;
    b.PlotNumber = 3;
    b.Bounds = {10, 320, 60, 345};
    d.Buttons = {b};
    form_->SyncControls();
    auto* button = form_->findChild<TPlotButton*>();
    ASSERT_NE(button, nullptr);
    headless_->boxes.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(LastBox(), c.Box) << c.Target;
  }
  EXPECT_EQ(opened, std::vector<std::string>{"/usr/share/doc/readme.txt"});
  EXPECT_EQ(macroParameters, (std::vector<std::string>{"300.0", "[A, B]", "5"}));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0], std::make_pair(0, std::string("(Untitled)")));
  EXPECT_TRUE(plots.empty());

  // A print that could not open a job is reported, never passed over in silence.
  s.PrintWindow = [](std::int32_t, const std::string&) { return false; };
  {
    TDiagramButtonRecord print;
    print.Type = PrintButton;
    print.Caption = "Print";
    print.Bounds = {10, 320, 60, 345};
    d.Buttons = {print};
    form_->SyncControls();
    headless_->boxes.clear();
    QTest::mouseClick(form_->findChild<TPlotButton*>(), Qt::LeftButton);
    EXPECT_EQ(LastBox(), MessageTextOf(msg::PrinterExceptionEncounteredCheck));
  }

  // A link that opens a child window; in edit mode the same button does nothing.
  TDiagramButtonRecord link;
  link.Type = LinkButton;
  link.LinkKind = 4;
  link.Target = "1";
  link.Bounds = {10, 320, 60, 345};
  d.Buttons = {link};
  d.Main.ToolBarVisible = true;
  form_->SyncControls();
  QTest::mouseClick(form_->findChild<TPlotButton*>(), Qt::LeftButton);
  EXPECT_FALSE(DiagramFormOfLevel(1)->Shown()) << "edit mode";
  d.Main.ToolBarVisible = false;
  QTest::mouseClick(form_->findChild<TPlotButton*>(), Qt::LeftButton);
  EXPECT_TRUE(DiagramFormOfLevel(1)->Shown());

  // A help file that does not exist.
  d.Main.Help = {"Help", {100, 320, 160, 345}, false, false};
  d.Main.HelpFileName = "missing-help.txt";
  form_->SyncControls();
  headless_->boxes.clear();
  QTest::mouseClick(ButtonOf(form_, "HelpButton"), Qt::LeftButton);
  EXPECT_EQ(LastBox(), "File missing-help.txt was not found.");

  // Help files of text and HTML show in the program's own help window (no other program is asked, so
  // none can fail to show them); another kind of file goes to its viewer.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qor_diagram_help_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const struct {
    const char* name;
    const char* content;
    bool inHelpWindow;
  } files[] = {{"pump help.txt", "Enter the head of the pump.", true},
               {"pump.htm", "<html><body><p>Enter the head of the pump.</p></body></html>", true},
               {"pump.pdf", "%PDF-1.4", false}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::filesystem::path file = folder / f.name;
    std::ofstream(file) << f.content;
    d.Main.HelpFileName = file.string();
    headless_->boxes.clear();
    opened.clear();
    if (auto* old = window_->findChild<shell::THelpWindow*>(QStringLiteral("HelpWindow"))) old->hide();
    QTest::mouseClick(ButtonOf(form_, "HelpButton"), Qt::LeftButton);
    auto* help = window_->findChild<shell::THelpWindow*>(QStringLiteral("HelpWindow"));
    if (f.inHelpWindow) {
      ASSERT_NE(help, nullptr);
      EXPECT_TRUE(help->isVisible());
      EXPECT_TRUE(help->Browser()->toPlainText().contains(QStringLiteral("Enter the head of the pump.")));
      EXPECT_TRUE(help->windowTitle().startsWith(QStringLiteral("Help for "))) << help->windowTitle().toStdString();
      EXPECT_TRUE(opened.empty());
    } else {
      EXPECT_TRUE(help == nullptr || !help->isVisible());
      EXPECT_EQ(opened, std::vector<std::string>{file.string()});
    }
    EXPECT_TRUE(headless_->boxes.empty()) << LastBox();
  }
  std::filesystem::remove_all(folder);
}

// "Show bitmap" shows the button's picture: beside its caption, or alone when the caption is cleared;
// a link button shows the picture of its number.
TEST_F(DiagramApplication, ButtonsShowTheirPicturesWithOrWithoutACaption) {
  MakeDiagram();
  TDiagram& d = DiagramModel();
  QPushButton* calc = form_->CalculateButton();
  ASSERT_FALSE(d.Main.Calculate.NoPicture);
  EXPECT_FALSE(calc->icon().isNull());
  d.Main.Calculate.Caption.clear();
  form_->SyncControls();
  EXPECT_TRUE(calc->text().isEmpty());
  EXPECT_FALSE(calc->icon().isNull()) << "a button without caption shows its picture";
  d.Main.Calculate.NoPicture = true;
  form_->SyncControls();
  EXPECT_TRUE(calc->icon().isNull());

  TDiagramButtonRecord link;
  link.Type = LinkButton;
  link.Caption = "Next";
  link.Picture = 2;
  link.Visible = true;
  link.Bounds = {10, 320, 90, 345};
  d.Buttons = {link};
  form_->SyncControls();
  auto* button = form_->findChild<TPlotButton*>();
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->icon().isNull());
  EXPECT_NE(LinkButtonGlyph(1).pixmap(24).toImage(), LinkButtonGlyph(2).pixmap(24).toImage());
  EXPECT_TRUE(LinkButtonGlyph(0).isNull());
}

// A macro link whose macro fails says so once the macro has ended (the run itself shows no box), and the
// macro's log goes beside the macro, not into the program's data folder.
TEST_F(DiagramApplication, AMacroLinkThatFailsSaysSoAndLogsBesideTheMacro) {
  MakeDiagram();
  QTemporaryDir dir;
  const std::string macro = dir.filePath(QStringLiteral("Fails.qmf")).toStdString();
  { std::ofstream(macro) << "UNITS K\r\nFROBNICATE\r\n"; }
  const std::string good = dir.filePath(QStringLiteral("Works.qmf")).toStdString();
  { std::ofstream(good) << "UNITS C\r\n"; }
  TDiagram& d = DiagramModel();
  for (const std::string& file : {macro, good}) {
    TDiagramButtonRecord b;
    b.Type = LinkButton;
    b.Caption = "Go";
    b.LinkKind = 5;
    b.Target = file;
    b.Bounds = {10, 320, 60, 345};
    d.Buttons = {b};
    form_->SyncControls();
    headless_->boxes.clear();
    QTest::mouseClick(form_->findChild<TPlotButton*>(), Qt::LeftButton);
    const std::string log = dir.filePath(QStringLiteral("QORMacro.log")).toStdString();
    if (file == macro) {
      EXPECT_EQ(LastBox(), "The macro " + macro + " did not run to its end: line 2: Unrecognized command: FROBNICATE.  Its log is " +
                               log + ".");
    } else {
      EXPECT_TRUE(headless_->boxes.empty());
    }
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Starting execution of " + file), std::string::npos) << text;
  }
}

TEST_F(DiagramApplication, APlotButtonShowsItsPlotAndThePlotWindowLeadsBackToItsDiagram) {
  MakeDiagram();
  PlotList.resize(2);
  for (std::size_t k = 0; k < PlotList.size(); ++k) {
    PlotList[k].Caption = "Plot " + std::to_string(k + 1);
    PlotList[k].Settings.Frame = TPackedRect{100, 60, 400, 260};
    PlotList[k].Settings.WindowWidth = 560;
    PlotList[k].Settings.WindowHeight = 400;
  }
  TDiagramButtonRecord b;
  b.Type = PlotAccessButton;
  b.Caption = "Show";
  b.PlotNumber = 2;
  b.Level = 1;
  b.Bounds = {10, 150, 80, 175};
  DiagramModel().Buttons.push_back(b);
  ASSERT_TRUE(OpenHotArea(1, 0));
  TDiagramForm* child = DiagramFormOfLevel(1);
  ASSERT_NE(child, nullptr);
  child->SyncControls();
  auto* show = child->findChild<TPlotButton*>();
  ASSERT_NE(show, nullptr);
  plots::TPlotForm* plot = plots::PlotWindow();
  ASSERT_NE(plot, nullptr);
  EXPECT_TRUE(plot->ReturnButton()->isHidden()) << "no way back before a diagram button showed a plot";
  QTest::mouseClick(show, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(plot->Frame()->isVisible());
  EXPECT_EQ(plot->PlotNumber(), 2);
  EXPECT_EQ(plot->ReturnDiagram(), child);
  ASSERT_FALSE(plot->ReturnButton()->isHidden());
  // The button stays in the bottom-right corner of the window.
  plot->Frame()->resize(500, 380);
  QApplication::processEvents();
  EXPECT_EQ(plot->ReturnButton()->geometry().bottomRight(), QPoint(plot->width() - 1, plot->height() - 1));
  // It closes the Plot window and brings the diagram window that showed the plot to the front.
  QTest::mouseClick(plot->ReturnButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(plot->Frame()->isVisible());
  EXPECT_TRUE(plot->ReturnButton()->isHidden());
  EXPECT_TRUE(child->Shown());
  EXPECT_EQ(child->Frame()->mdiArea()->activeSubWindow(), child->Frame());
  // A problem reset forgets the diagram window.
  QTest::mouseClick(show, Qt::LeftButton);
  ASSERT_EQ(plot->ReturnDiagram(), child);
  plot->DisposeAll();
  EXPECT_EQ(plot->ReturnDiagram(), nullptr);
  EXPECT_TRUE(plot->ReturnButton()->isHidden());
}

TEST_F(DiagramApplication, ThePrintDialogPrintsTheChosenWindowsAndTheFileMenuSavesAJpeg) {
  MakeDiagram();
  QTest::mouseClick(form_->CalculateButton(), Qt::LeftButton);
  printing::TDiagramPrinting& diagrams = printing::DiagramPrinting();
  ASSERT_TRUE(diagrams.Marks);
  EXPECT_EQ(diagrams.Captions(), (std::vector<std::string>{"Diagram Window", "Motor", "Bearing"}));
  EXPECT_EQ(diagrams.Marks(), (std::vector<bool>{false, false, false}));
  // The main window and the first child window are chosen (as the chooser's OK writes them).
  diagrams.SetMarks({true, true, false});
  EXPECT_TRUE(DiagramModel().HotAreas[0].PrintSelected);
  EXPECT_FALSE(DiagramModel().HotAreas[1].PrintSelected);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("diagram.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printing::TPrintDlg dialog(window_.get(), printing::ProgramPrintSources(), printer);
  ASSERT_TRUE(dialog.Diagram->isEnabled());
  EXPECT_EQ(dialog.Diagram->checkState(), Qt::PartiallyChecked);
  dialog.Equations->setChecked(false);
  dialog.Solution->setChecked(false);
  ASSERT_TRUE(dialog.Choices().Diagram);
  EXPECT_EQ(dialog.PrintTo(printer), printing::TPrintOutcome::Printed);
  // One page per window, the main window first.
  ASSERT_EQ(printing::pdf_reading::PageCount(pdf), 2);
  EXPECT_NE(printing::pdf_reading::PdfText(pdf, 1).find("Pump"), std::string::npos);
  EXPECT_NE(printing::pdf_reading::PdfText(pdf, 2).find("R="), std::string::npos);
  EXPECT_EQ(printing::pdf_reading::PdfText(pdf, 2).find("Pump"), std::string::npos);

  // File > Save Diagram as JPEG writes the window at three times screen resolution.
  const std::string jpeg = dir.filePath(QStringLiteral("pump.jpg")).toStdString();
  dialogs_->Answers.push_back(jpeg);
  ASSERT_NE(window_->Registry().Find("File.SaveDiagramPicture"), nullptr);
  EXPECT_TRUE(window_->Registry().Find("File.SaveDiagramPicture")->Enabled());
  window_->Registry().Trigger("File.SaveDiagramPicture");
  QImageReader reader(QString::fromStdString(jpeg));
  EXPECT_EQ(reader.format(), QByteArray("jpeg"));
  EXPECT_EQ(reader.size(), DiagramImage(DiagramModel(), 0, SolutionCurrent).size());
  EXPECT_EQ(reader.size().width() % 3, 0);
}

TEST_F(DiagramApplication, PictureFilesThatAreNoPicturesAreRefused) {
  QTemporaryDir dir;
  const auto write = [&dir](const char* name, const std::string& bytes) {
    const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  // A bitmap header that claims 20000 x 20000 pixels (54 bytes, no pixels).
  std::string huge(54, '\0');
  huge[0] = 'B';
  huge[1] = 'M';
  const auto put32 = [&huge](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) huge[at + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, 20000);
  put32(22, 20000);
  huge[26] = 1;
  huge[28] = 24;
  struct TCase {
    std::string Path;
    std::int32_t Id;
  };
  const TCase cases[] = {
      {write("red.png", PngOf(Qt::red, 4)), 0},
      {write("text.png", "just some text, no picture"), msg::UnexpectedErrorOccurredWhile},
      {write("huge.bmp", huge), msg::UnexpectedErrorOccurredWhile},
      {dir.filePath(QStringLiteral("missing.png")).toStdString(), msg::FileNotFound},
  };
  for (const TCase& c : cases) {
    std::string stream = "kept";
    std::int32_t width = -1, height = -1;
    EXPECT_EQ(ReadPictureFile(c.Path, stream, width, height), c.Id) << c.Path;
    if (c.Id == 0) {
      EXPECT_EQ(width, 4);
      EXPECT_FALSE(PictureImage(stream).isNull());
    } else {
      EXPECT_EQ(stream, "kept") << "nothing taken from " << c.Path;
      EXPECT_EQ(c.Id == msg::FileNotFound ? MessageParams[1] : MessageParams[2], c.Path);
    }
  }
}

TEST_F(DiagramApplication, NamesAreDrawnInTheirNotationWhenSubscriptsAreShown) {
  MakeDiagram();
  QTest::mouseClick(form_->CalculateButton(), Qt::LeftButton);
  ASSERT_TRUE(SolutionCurrent);
  const auto texts = [](bool formatted) {
    TRecordingCanvas target;
    TDiagramPaintOptions o;
    o.SolutionCurrent = true;
    o.FormattedNames = formatted;
    PaintDiagram(target, DiagramModel(), o);
    return target.Texts();
  };
  const std::vector<std::string> plain = texts(false), formatted = texts(true);
  const auto has = [](const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
  };
  EXPECT_TRUE(has(plain, "P_out=3"));
  // Formatted: the subscript is a text of its own, the underscore is not drawn.
  EXPECT_FALSE(has(formatted, "P_out=3"));
  EXPECT_TRUE(has(formatted, "out")) << ::testing::PrintToString(formatted);
  for (const std::string& t : formatted) EXPECT_EQ(t.find('_'), std::string::npos) << t;
  EXPECT_TRUE(has(formatted, "Q=2.2")) << "a name without markup stays one text";
}

TEST_F(DiagramApplication, GreekLettersAndAccentsOfFormattedNamesAreDrawn) {
  struct TCase {
    const char* Text;
    const char* Call;        // the drawing call the accent makes ("" none)
    const char* Symbol;      // the text drawn in the Symbol font ("" none)
    const char* NeverShown;  // what must not appear in any drawn text
  };
  const TCase cases[] = {
      {"alpha_1=2", "", "a", "alpha"},
      {"v_dot=3", "ellipse", "", "dot"},
      {"x_BAR=4", "line", "", "BAR"},
      {"y_hat=5", "line", "", "hat"},
      {"omega_dot=6", "ellipse", "w", "omega"},
  };
  // Names are shown in their notation (the preference the Formatted names option follows).
  const std::uint8_t saved = Preferences.Byte(TPreferences::OffDisplaySubscripts);
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, 1);
  for (const TCase& c : cases) {
    ClearDiagram();
    TDiagram& d = DiagramModel();
    d.TextItems.push_back(Item(DiagramText, "", 10));
    d.TextItems.back().Text = c.Text;
    TRecordingCanvas target;
    TDiagramPaintOptions o;
    o.FormattedNames = true;
    PaintDiagram(target, d, o);
    std::string all;
    for (const auto& call : target.Calls)
      if (call.Kind == "text") all += call.Text + "|";
    EXPECT_EQ(all.find(c.NeverShown), std::string::npos) << c.Text << ": " << all;
    if (*c.Call != 0) {
      EXPECT_FALSE(target.Of(c.Call).empty()) << c.Text;
    }
    if (*c.Symbol != 0) {
      bool found = false;
      for (const auto& call : target.Calls)
        if (call.Kind == "text" && call.Text == c.Symbol && call.Font.Face == SymbolFace) found = true;
      EXPECT_TRUE(found) << c.Text << ": " << all;
    }
  }
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, saved);
  // Unformatted, the names stand as typed.
  ClearDiagram();
  DiagramModel().TextItems.push_back(Item(DiagramText, "", 10));
  DiagramModel().TextItems.back().Text = "alpha_1=2";
  TRecordingCanvas plain;
  TDiagramPaintOptions o;
  PaintDiagram(plain, DiagramModel(), o);
  EXPECT_EQ(plain.Texts(), std::vector<std::string>{"alpha_1=2"});
}

TEST_F(DiagramApplication, ACalculateButtonThatSkipsConfirmationsRunsTheTablesItself) {
  window_->Equations()->Memo()->SetText("y = 2*a\r\n");
  window_->Registry().Trigger("Calculate.Check");
  ASSERT_GT(Number("a"), 0);
  ParametricColumnVars[0] = Number("a");
  ParametricColumnVars[1] = Number("y");
  TTableForm* form = NewTable(TableParametric, 3, 2);
  ASSERT_NE(form, nullptr);
  for (int run = 1; run <= 3; ++run) form->SetmyCell(0, 0, run, run, 1, 1);
  TDiagram& d = DiagramModel();
  d.TextItems.push_back(Item(DiagramText, "", 10));
  d.TextItems.back().Text = "Table";
  d.Main.Calculate = {"Run table", {300, 10, 380, 35}, false, false};
  d.Main.CalcCommand = CalcSolveTable;
  d.Main.CalcSkipConfirm = true;
  d.Main.CalcTableNumber = 0;
  window_->Registry().Trigger("Windows.Diagram");
  form_ = DiagramWindow();
  ASSERT_NE(form_, nullptr);
  headless_->boxes.clear();
  // No dialog opens: the table's runs are solved at once.
  QTest::mouseClick(form_->CalculateButton(), Qt::LeftButton);
  EXPECT_EQ(LastBox(), "");
  for (int run = 1; run <= 3; ++run)
    EXPECT_NEAR(static_cast<double>(FindColumn(form->FirstColumn, 2)->Cell(run)), 2.0 * run, 1e-12) << run;
  EXPECT_FALSE(DiagramCalcButton || OpenProblemSolution.MinMaxResult);
}

TEST_F(DiagramApplication, MacroTargetsSplitIntoFileAndParameters) {
  MakeDiagram();
  QTemporaryDir dir;
  const std::string macro = dir.filePath(QStringLiteral("Run.qmf")).toStdString();
  { std::ofstream(macro) << "Solve\r\n"; }
  MainModule->Variable(Number("k"))->Value = 2.5L;
  MainModule->Variable(Number("k"))->Format = TNumberFormat{StyleFixed, 2};
  struct TCase {
    std::string Target;
    std::int32_t Id;
    std::vector<std::string> Parameters;
  };
  const TCase cases[] = {
      {macro, 0, {}},
      {macro + " : k", 0, {"2.50"}},
      {macro + ": k,x 7", 0, {"2.50", "X", "7"}},
      {macro + " : [1, 2],3", 0, {"[1, 2]", "3"}},
      {macro + " : f(2)", 16, {}},
      {"run.txt : 1", 625, {}},
  };
  for (const TCase& c : cases) {
    TMacroCall call;
    EXPECT_EQ(ParseMacroCall(c.Target, call), c.Id) << c.Target;
    EXPECT_EQ(call.Parameters, c.Parameters) << c.Target;
    ErrorNumber = 0;
  }
  // A variable that has no value is refused by name, never passed as the placeholder's digits.
  MainModule->Variable(Number("k"))->Value = NoValue;
  TMacroCall call;
  EXPECT_EQ(ParseMacroCall(macro + " : 3, k", call), msg::ValueNotSetValue);
  EXPECT_EQ(MessageParams[1], MainModule->Variable(Number("k"))->Name);
  EXPECT_TRUE(call.Parameters.empty());
}

}  // namespace
}  // namespace qor::diagram
