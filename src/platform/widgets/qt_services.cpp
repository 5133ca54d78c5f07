#include "platform/widgets/qt_services.h"

#include <cfenv>
#include <deque>
#include <utility>

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QDialog>
#include <QVBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include "platform/headless.h"
#include "platform/services.h"
#include "platform/text_codec.h"

namespace qor::platform {

namespace {

std::function<void(std::int32_t)> g_helpHandler;

// The desktop's opener (xdg-open) is given the file, byte for byte, and not waited for. Whether a viewer
// showed it is known only from how the opener ends, however long that takes: an end with a failure (no
// program for the file, or the program failed) or a crash tells the user that the file was not shown and
// where it is; an end without failure, or an opener still running, says nothing. False when there is no
// opener to start (nothing was shown; the caller says so).
bool OpenInDesktopViewer(const std::string& path) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return false;
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(opener);
  process->setArguments({QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())))});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  const auto notShown = [path] {
    MessageBoxRequest box;
    box.text = "No viewer opened " + path + ". The file is there to be opened with a program of your choice.";
    box.icon = MessageIcon::Warning;
    ShowMessageBoxRequest(box);
  };
  QObject::connect(process, &QProcess::errorOccurred, process, [process, notShown](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;  // a crash also ends with finished
    notShown();
    process->deleteLater();
  });
  QObject::connect(process, &QProcess::finished, process, [process, notShown](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0) notShown();
    process->deleteLater();
  });
  process->start();
  return true;
}

// ---- Key messages -------------------------------------------------------------------------------

// Key messages are queued while the engine lets events run (processEvents or takeKeyMessage of the
// services): that is when a polling calculation wants to see Esc. The queue is bounded, and a message
// older than a second is dropped, so that a key pressed long before cannot cancel a later calculation.
constexpr std::size_t kKeyQueueLimit = 64;
constexpr qint64 kKeyMessageLifetime = 1000;  // ms
struct QueuedKey {
  qint64 time;
  KeyMessage message;
};
std::deque<QueuedKey> g_keyQueue;

qint64 NowMs() {
  static const QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.msecsSinceReference() + clock.elapsed();
}
int g_pumpDepth = 0;
bool g_escapeDown = false;

class KeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationDeactivate) {
      g_escapeDown = false;  // the release goes to another program
      return false;
    }
    // A key event reaches the window first and then travels from the focus widget to its parents; the
    // window sees each one exactly once.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType()) return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    KeyMessage message;
    message.down = type == QEvent::KeyPress;
    switch (keyEvent->key()) {
      case Qt::Key_Escape:
        message.key = Key::Escape;
        message.isEscape = true;
        g_escapeDown = message.down;
        break;
      case Qt::Key_Control:
        message.key = Key::Control;
        break;
      case Qt::Key_Shift:
        message.key = Key::Shift;
        break;
      default:
        return false;
    }
    if (g_pumpDepth > 0) {
      if (g_keyQueue.size() >= kKeyQueueLimit) g_keyQueue.pop_front();
      g_keyQueue.push_back({NowMs(), message});
    }
    return false;
  }
};

// The windows' own work done while the engine lets events run (painting, layout, the window manager's
// messages) leaves the floating-point status flags of the calculation as they were: a flag Qt's code
// raises is no fault of the equation being evaluated, which the evaluator reads from those flags.
class TFloatingFlagsKept {
 public:
  TFloatingFlagsKept() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
  ~TFloatingFlagsKept() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
  TFloatingFlagsKept(const TFloatingFlagsKept&) = delete;
  TFloatingFlagsKept& operator=(const TFloatingFlagsKept&) = delete;

 private:
  std::fexcept_t saved_{};
};

// The event loop level the innermost pump runs at: a box or dialog opened meanwhile runs a loop of its
// own, one level deeper, whose events are the box's and not the calculation's.
int g_pumpLoopLevel = 0;

void PumpEvents() {
  const TFloatingFlagsKept flags;
  const int savedLevel = g_pumpLoopLevel;
  g_pumpLoopLevel = QThread::currentThread()->loopLevel();
  ++g_pumpDepth;
  QCoreApplication::processEvents();
  --g_pumpDepth;
  g_pumpLoopLevel = savedLevel;
}

// ---- The note of a wait -------------------------------------------------------------------------

// Shown while the program waits for a routine or a library in a process of its own outside a
// calculation: modal, so the windows take no input meanwhile (nothing else starts), and Esc (or its Stop
// button) goes to the keyboard poll of the wait, never closes the note by itself.
class TWaitNote : public QDialog {
 public:
  explicit TWaitNote(const QString& text)
      : QDialog(QApplication::activeWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Please wait"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* stop = new QPushButton(QStringLiteral("Stop (Esc)"), this);
    stop->setAutoDefault(false);
    layout->addWidget(stop, 0, Qt::AlignHCenter);
    QObject::connect(stop, &QPushButton::clicked, this, [] {
      KeyMessage message;
      message.key = Key::Escape;
      message.isEscape = true;
      message.down = true;
      if (g_keyQueue.size() >= kKeyQueueLimit) g_keyQueue.pop_front();
      g_keyQueue.push_back({NowMs(), message});
    });
    setMinimumWidth(360);
  }

 protected:
  void reject() override {}
};

QPointer<TWaitNote> g_waitNote;

void ShowWaitNote(const std::string& text) {
  if (QApplication::instance() == nullptr || InSilentRun()) return;
  delete g_waitNote.data();
  g_waitNote = new TWaitNote(FromWindows1252(text));
  g_waitNote->show();
  g_waitNote->raise();
  g_waitNote->activateWindow();
  PumpEvents();
}

void HideWaitNote() {
  if (g_waitNote.isNull()) return;
  TWaitNote* note = g_waitNote.data();
  g_waitNote.clear();
  note->hide();
  delete note;
}

// ---- Message boxes ------------------------------------------------------------------------------

// Gives the keyboard back to the window (and the field in it) that had it before a box: where no window
// manager does that when the box closes, the focus would stay on no window and the next key (F4 after a
// question, say) would be lost.
class TFocusReturn {
 public:
  TFocusReturn() : window_(QApplication::activeWindow()), widget_(QApplication::focusWidget()) {}
  ~TFocusReturn() {
    if (window_.isNull() || !window_->isVisible()) return;
    window_->activateWindow();
    if (!widget_.isNull() && widget_->isVisible()) widget_->setFocus(Qt::OtherFocusReason);
  }
  TFocusReturn(const TFocusReturn&) = delete;
  TFocusReturn& operator=(const TFocusReturn&) = delete;

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> widget_;
};

int ShowQtMessageBox(const MessageBoxRequest& request) {
  const TFloatingFlagsKept flags;
  const TFocusReturn focus;  // made before the box, so it acts after the box is gone
  QMessageBox box(QApplication::activeWindow());
  // A box asked during a calculation goes above the progress window, which stays above the others.
  for (const QWidget* top : QApplication::topLevelWidgets()) {
    if (top != &box && top->isVisible() && top->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
      box.setWindowFlag(Qt::WindowStaysOnTopHint);
      break;
    }
  }
  switch (request.icon) {
    case MessageIcon::Error:
      box.setIcon(QMessageBox::Critical);
      box.setWindowTitle(QStringLiteral("Error"));
      break;
    case MessageIcon::Information:
      box.setIcon(QMessageBox::Information);
      box.setWindowTitle(QStringLiteral("Information"));
      break;
    case MessageIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      box.setWindowTitle(QStringLiteral("Warning"));
      break;
    case MessageIcon::Question:
      box.setIcon(QMessageBox::Question);
      box.setWindowTitle(QStringLiteral("Confirm"));
      break;
  }
  if (!request.caption.empty()) box.setWindowTitle(FromWindows1252(request.caption));
  box.setText(FromWindows1252(request.text));
  QCheckBox* check = nullptr;
  if (!request.checkBox.empty()) {
    check = new QCheckBox(FromWindows1252(request.checkBox));
    box.setCheckBox(check);
  }
  const auto answer = [&](int result) {
    if (check != nullptr && request.checked != nullptr) *request.checked = check->isChecked();
    return result;
  };

  std::vector<std::pair<QAbstractButton*, int>> results;
  auto add = [&](unsigned flag, QMessageBox::StandardButton standard, int result) {
    if (!(request.buttons & flag)) return;
    QAbstractButton* button = box.addButton(standard);
    results.emplace_back(button, result);
  };
  add(ButtonOK, QMessageBox::Ok, ResultOK);
  add(ButtonYes, QMessageBox::Yes, ResultYes);
  add(ButtonNo, QMessageBox::No, ResultNo);
  if (request.buttons & ButtonAll) {
    QPushButton* all = box.addButton(QStringLiteral("All"), QMessageBox::AcceptRole);
    results.emplace_back(all, ResultAll);
  }
  add(ButtonCancel, QMessageBox::Cancel, ResultCancel);
  QAbstractButton* help = nullptr;
  // A Help button only where help can be shown: without a help handler there is no help to open, and a
  // button that only kept the box up would do nothing.
  if (((request.buttons & ButtonHelp) || request.helpContext > 0) && g_helpHandler)
    help = box.addButton(QMessageBox::Help);
  if (results.empty()) {
    results.emplace_back(box.addButton(QMessageBox::Ok), ResultOK);
  }
  QAbstractButton* defaultButton = results.front().first;
  for (const auto& [button, result] : results)
    if (request.defaultResult != ResultNone && result == request.defaultResult) defaultButton = button;
  box.setDefaultButton(qobject_cast<QPushButton*>(defaultButton));
  // Esc answers Cancel where there is one, else the only button of a one-button box.
  for (const auto& [button, result] : results) {
    if (result == ResultCancel || results.size() == 1) box.setEscapeButton(button);
  }

  for (;;) {
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked != nullptr && clicked == help && g_helpHandler) {
      g_helpHandler(request.helpContext);
      continue;
    }
    for (const auto& [button, result] : results) {
      if (button == clicked) return answer(result);
    }
    // Closed without a button (only possible where Esc has no button to press).
    for (const auto& [button, result] : results) {
      if (result == ResultCancel || result == ResultNo) return answer(result);
    }
    return answer(results.front().second);
  }
}

// ---- Cursor -------------------------------------------------------------------------------------

bool g_cursorOverridden = false;

void SetQtCursor(CursorShape shape) {
  if (shape == CursorShape::Normal) {
    if (g_cursorOverridden) QApplication::restoreOverrideCursor();
    g_cursorOverridden = false;
    return;
  }
  QCursor cursor(shape == CursorShape::Hourglass ? Qt::WaitCursor : Qt::BusyCursor);
  if (g_cursorOverridden) {
    QApplication::changeOverrideCursor(cursor);
  } else {
    QApplication::setOverrideCursor(cursor);
    g_cursorOverridden = true;
  }
}

char SeparatorChar(const QString& text, char fallback) {
  if (text.size() != 1) return fallback;
  std::string bytes = ToWindows1252(text);
  return bytes.size() == 1 ? bytes[0] : fallback;
}

}  // namespace

void SetMessageHelpHandler(std::function<void(std::int32_t)> handler) { g_helpHandler = std::move(handler); }

bool EventFromCalculationPump() {
  return g_pumpDepth > 0 && QThread::currentThread()->loopLevel() == g_pumpLoopLevel;
}

void PumpCalculationEvents() { PumpEvents(); }

void ShowAndFocusForm(QWidget* form) {
  if (form == nullptr) return;
  form->show();
  form->raise();
  form->activateWindow();
  form->setFocus();
  form->repaint();
}

void InstallQtServices() {
  auto* app = QCoreApplication::instance();
  static KeyFilter* filter = nullptr;
  if (app != nullptr && filter == nullptr) {
    filter = new KeyFilter(app);
    app->installEventFilter(filter);
  }
  g_keyQueue.clear();
  g_escapeDown = false;

  Services& s = CurrentServices();
  s.showMessageBox = ShowQtMessageBox;
  s.messageBeep = [] { QApplication::beep(); };
  // Milliseconds of the monotonic clock (it counts from system start on Linux) as a 32-bit count.
  s.tickCount = [] { return static_cast<std::uint32_t>(NowMs()); };
  s.processEvents = PumpEvents;
  s.showWaitNote = ShowWaitNote;
  s.hideWaitNote = HideWaitNote;
  // A polling calculation asks for keys every 250 ms: the pump here also keeps the windows painted.
  s.takeKeyMessage = []() -> std::optional<KeyMessage> {
    PumpEvents();
    const qint64 now = NowMs();
    while (!g_keyQueue.empty() && now - g_keyQueue.front().time > kKeyMessageLifetime) g_keyQueue.pop_front();
    if (g_keyQueue.empty()) return std::nullopt;
    KeyMessage message = g_keyQueue.front().message;
    g_keyQueue.pop_front();
    return message;
  };
  s.keyDown = [](Key key) {
    switch (key) {
      case Key::Escape:
        return g_escapeDown;
      case Key::Control:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
      case Key::Shift:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    }
    return false;
  };
  s.setCursor = SetQtCursor;
  s.setClipboardText = [](const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return false;
    clipboard->setText(FromWindows1252(text));
    return true;
  };
  s.clipboardText = []() -> std::string {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard == nullptr ? std::string() : ToWindows1252(clipboard->text());
  };
  s.clipboardPicture = []() -> Services::ClipboardPicture {
    Services::ClipboardPicture p;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return p;
    const QImage image = clipboard->image();
    if (image.isNull()) return p;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return p;
    p.Png.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    p.Width = image.width();
    p.Height = image.height();
    return p;
  };
  s.setClipboardPicture = [](const Services::ClipboardPicture& p, const std::string& svg) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    QImage image;
    if (clipboard == nullptr || !image.loadFromData(reinterpret_cast<const uchar*>(p.Png.data()),
                                                    static_cast<int>(p.Png.size()), "PNG"))
      return false;
    auto* data = new QMimeData;
    if (!svg.empty()) data->setData(QStringLiteral("image/svg+xml"), QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    data->setImageData(image);
    clipboard->setMimeData(data);
    return true;
  };
  s.openDocument = OpenInDesktopViewer;
  s.runProgram = [](const std::vector<std::string>& argv, bool wait) {
    return StartProgram(argv, wait, [] { QCoreApplication::processEvents(); });
  };
  s.localeDecimalSeparator = [] { return SeparatorChar(QLocale().decimalPoint(), '.'); };
  // Qt has no list separator of the locale: it is ";" where the decimal separator is the comma.
  s.localeListSeparator = [] { return SeparatorChar(QLocale().decimalPoint(), '.') == ',' ? ';' : ','; };
  s.shortDateText = SystemShortDateText;
  s.shortTimeText = SystemShortTimeText;
  s.localeIsFrench = SystemLocaleIsFrench;
}

}  // namespace qor::platform
