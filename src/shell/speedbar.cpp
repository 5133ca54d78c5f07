// The main window's tool bar, the idle pass that keeps its buttons current, and the message hook that
// sees every event before its receiver (Esc during a calculation, the keypad's decimal key).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

#include <map>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/problem_model.h"
#include "debug/debug_windows.h"
#include "driver/window_services.h"
#include "platform/widgets/qt_services.h"
#include "plot3d/plot3d_window.h"
#include "plots/plot_window.h"
#include "results/solution_form.h"
#include "shell/command_actions.h"
#include "shell/constants_window.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "table_windows/table_window.h"
#include "tables/table_model.h"
#include "window_kit/svg_picture.h"

namespace qor::shell {

namespace {

// A button picture: a short label on a rounded tile of the button's group colour.
QIcon ButtonIcon(const QString& label, const QColor& tile) {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(tile.darker(160));
  painter.setBrush(tile);
  painter.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
  QFont font = painter.font();
  font.setPixelSize(label.size() > 2 ? 8 : 10);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, label);
  return QIcon(pixmap);
}

// The tile colour of a button group.
QColor GroupTile(const QString& group) {
  if (group == QStringLiteral("file")) return {200, 220, 255};
  if (group == QStringLiteral("edit")) return {255, 235, 190};
  if (group == QStringLiteral("calc")) return {200, 240, 200};
  if (group == QStringLiteral("plot")) return {240, 210, 240};
  return {225, 225, 225};
}

// The picture of each tool button (resources/icons, compiled in), by the button's name.
const std::map<QString, QString>& ButtonPictures() {
  static const std::map<QString, QString> pictures = {
      {QStringLiteral("OpenButton"), QStringLiteral("open")},
      {QStringLiteral("SaveButton1"), QStringLiteral("save")},
      {QStringLiteral("Printbutton1"), QStringLiteral("print")},
      {QStringLiteral("Cutbutton1"), QStringLiteral("cut")},
      {QStringLiteral("CopyButton1"), QStringLiteral("copy")},
      {QStringLiteral("PasteButton1"), QStringLiteral("paste")},
      {QStringLiteral("VariableInfo1"), QStringLiteral("variable_info")},
      {QStringLiteral("FunctionInfo"), QStringLiteral("function_info")},
      {QStringLiteral("UnitSystemButton1"), QStringLiteral("unit_si")},
      {QStringLiteral("CheckButton1"), QStringLiteral("check")},
      {QStringLiteral("SolveButton1"), QStringLiteral("solve")},
      {QStringLiteral("SolveTableButton1"), QStringLiteral("solve_table")},
      {QStringLiteral("MinMaxButton1"), QStringLiteral("min_max")},
      {QStringLiteral("UpdateGuessesButton1"), QStringLiteral("update_guesses")},
      {QStringLiteral("NewTableButton1"), QStringLiteral("new_table")},
      {QStringLiteral("NewPlotButton1"), QStringLiteral("new_plot")},
      {QStringLiteral("OverlayPlotButton1"), QStringLiteral("overlay_plot")},
      {QStringLiteral("AddPlotTextButton1"), QStringLiteral("plot_toolbar")},
      {QStringLiteral("PropertyPlotButton1"), QStringLiteral("property_plot")},
      {QStringLiteral("EqnWindowButton1"), QStringLiteral("equations")},
      {QStringLiteral("FmtEqnsWindowButton1"), QStringLiteral("formatted_equations")},
      {QStringLiteral("SolnWindowButton1"), QStringLiteral("solution")},
      {QStringLiteral("ResButton"), QStringLiteral("residuals")},
      {QStringLiteral("ArraysButton"), QStringLiteral("arrays")},
      {QStringLiteral("ParametricWindowButton1"), QStringLiteral("parametric_table")},
      {QStringLiteral("IntegralButton"), QStringLiteral("integral_table")},
      {QStringLiteral("PlotWindowButton"), QStringLiteral("plot_window")},
      {QStringLiteral("LookupButton"), QStringLiteral("lookup_table")},
      {QStringLiteral("DiagramWindowButton1"), QStringLiteral("diagram")},
      {QStringLiteral("HelpButton1"), QStringLiteral("help")},
  };
  return pictures;
}

// The picture is read when the tool bar first draws it.
QIcon Picture(const QString& name) { return window_kit::SvgPicture(QStringLiteral(":/icons/%1.svg").arg(name)); }

// The message hook as an application event filter.
class TMessageHook : public QObject {
 public:
  TMessageHook(TQOR_D& window, QTimer& idle) : QObject(&window), window_(window), idle_(idle) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonRelease:
      case QEvent::FocusIn:
      case QEvent::WindowActivate:
        // the queue empties after the input: then the idle pass runs once
        if (!idle_.isActive()) idle_.start();
        break;
      default:
        break;
    }
    return window_.CheckMessage(watched, event);
  }

 private:
  TQOR_D& window_;
  QTimer& idle_;
};

}  // namespace

void TQOR_D::CreateSpeedbar() {
  speedbar_ = addToolBar(QStringLiteral("Speedbar"));
  speedbar_->setObjectName(QStringLiteral("Speedbar"));
  speedbar_->setMovable(false);
  // the size the build draws the pictures at
  speedbar_->setIconSize(QSize(window_kit::DrawnPictureSize, window_kit::DrawnPictureSize));
  // the buttons come from the command registry, each running its command, with its drawn picture; a
  // button registered without a picture shows its label on a tile of its group's colour (drawn only
  // for those: a tile is painted text, which the start of the program need not pay for every button)
  BuildToolBar(*speedbar_, registry_, [](const QString& name, const QString& label, const QString& group) {
    if (const auto found = ButtonPictures().find(name); found != ButtonPictures().end()) return Picture(found->second);
    return ButtonIcon(label, GroupTile(group));
  });
  // the buttons start as their rules say; the idle pass keeps them current
  UpdateToolButtons();
  if (!SpeedbarWanted()) speedbar_->hide();

  idleTimer_.setSingleShot(true);
  idleTimer_.setInterval(0);
  connect(&idleTimer_, &QTimer::timeout, this, [this] { Idle(); });
  const auto schedule = [this] {
    if (!idleTimer_.isActive()) idleTimer_.start();
  };
  connect(area_, &QMdiArea::subWindowActivated, this, schedule);
  connect(equations_->Memo(), &QPlainTextEdit::selectionChanged, this, schedule);
  connect(qApp, &QApplication::focusChanged, this, schedule);
  table_windows::SelectionChanged = schedule;
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, schedule);
  messageHook_ = new TMessageHook(*this, idleTimer_);
  qApp->installEventFilter(messageHook_);
}

QAction* TQOR_D::ToolButton(const QString& name) const {
  if (speedbar_ == nullptr) return nullptr;
  for (QAction* action : speedbar_->actions())
    if (action->objectName() == name) return action;
  return nullptr;
}

namespace {

// The tag of the document window shown in a frame of the MDI area (0: none or hidden).
int TagOf(const QMdiSubWindow* frame) {
  if (frame == nullptr || !frame->isVisible()) return 0;
  if (auto* form = qobject_cast<TGForm*>(frame->widget())) return form->Tag();
  if (qobject_cast<plots::TPlotForm*>(frame->widget()) != nullptr) return TagPlot;
  // the 3-D view of a plot: the Edit commands act on its plot as in the Plot window
  if (qobject_cast<plot3d::TPlot3DForm*>(frame->widget()) != nullptr) return TagPlot;
  return 0;
}

}  // namespace

int TQOR_D::ActiveChildTag() const { return TagOf(area_->currentSubWindow()); }

int TQOR_D::FocusChildTag() const {
  // the window's focus child, kept while another program's window is active
  for (QWidget* widget = focusWidget(); widget != nullptr && widget != area_; widget = widget->parentWidget())
    if (auto* frame = qobject_cast<QMdiSubWindow*>(widget); frame != nullptr && frame->mdiArea() == area_)
      if (const int tag = TagOf(frame); tag != 0) return tag;
  return ActiveChildTag();
}

void TQOR_D::MarkChanged() { ProblemUnchanged = false; }

void TQOR_D::Idle() {
  if (const int tag = ActiveChildTag(); tag != 0) ActiveChildWindow = tag;
  // The title and the menu follow the settings whether or not the tool bar is shown.
  if (ActiveChildTag() != 0) {
    if (constantsAction_ != nullptr) {
      if (Preferences.ComplexMode()) {
        constantsAction_->setEnabled(false);
      } else if (ConstantsList.size() > 1) {
        constantsAction_->setEnabled(true);
      }
    }
  }
  SetCaption(problemFile_->FileName);
  // A hidden tool bar is brought up to date when it is shown again (ApplySpeedbarPreference).
  if (!SpeedbarWanted() || speedbar_ == nullptr) return;
  UpdateToolButtons();
  UpdateUnitSystemButton();
  // A command that is running lets events run while it polls for Esc: its flag stays as it set it.
  if (commandDepth_ == 0) Calculating = false;
}

bool TQOR_D::SpeedbarWanted() { return Preferences.Bytes[TPreferences::OffHideSpeedbar] == 0 && !DistributableMode; }

void TQOR_D::ApplySpeedbarPreference() {
  if (speedbar_ == nullptr) return;
  const bool wanted = SpeedbarWanted();
  if (wanted) {
    UpdateToolButtons();
    UpdateUnitSystemButton();
  }
  speedbar_->setVisible(wanted);
  Idle();
}

void TQOR_D::UpdateToolButtons() {
  if (speedbar_ == nullptr) return;
  for (QAction* action : speedbar_->actions()) {
    const commands::TCommandRecord* record = registry_.Find(action->property("commandId").toString().toStdString());
    if (record == nullptr) continue;
    const std::function<bool()>& rule = record->ButtonEnabled ? record->ButtonEnabled : record->Enabled;
    if (rule) action->setEnabled(rule());
  }
}

void TQOR_D::UpdateUnitSystemButton() {
  QAction* button = ToolButton(QStringLiteral("UnitSystemButton1"));
  const QString label = UnitSettings.UnitSystem == 0 ? QStringLiteral("SI") : QStringLiteral("Eng");
  if (button->iconText() == label) return;
  button->setIconText(label);
  button->setIcon(Picture(UnitSettings.UnitSystem == 0 ? QStringLiteral("unit_si") : QStringLiteral("unit_eng")));
}

bool TQOR_D::CheckMessage(QObject* receiver, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape) {
    if (!Calculating) return false;  // the key goes on to the focused control
    // A box or dialog that waits for an answer (a command's dialog, a message box shown on the way)
    // takes its own Esc; Esc cancels the calculation while it works and lets events run.
    if (QApplication::activeModalWidget() != nullptr && !platform::EventFromCalculationPump()) return false;
    ErrorNumber = msg::CalculationsCancelledUser;
    AbortRequested = true;
    return true;
  }
  // The keypad's decimal key types the separator of the locale's numbers.
  if (key->modifiers().testFlag(Qt::KeypadModifier) &&
      (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma || key->key() == Qt::Key_Delete) &&
      (key->text() == QStringLiteral(".") || key->text() == QStringLiteral(","))) {
    const QString separator(QChar::fromLatin1(DecimalSeparator));
    if (key->text() == separator) return false;
    QKeyEvent typed(QEvent::KeyPress, DecimalSeparator == '.' ? Qt::Key_Period : Qt::Key_Comma,
                    key->modifiers() & ~Qt::KeypadModifier, separator, key->isAutoRepeat(), 1);
    QApplication::sendEvent(receiver, &typed);
    return true;
  }
  return false;
}

}  // namespace qor::shell
