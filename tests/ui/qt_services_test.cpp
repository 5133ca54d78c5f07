#include <gtest/gtest.h>

#include <cfenv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QMimeData>
#include <functional>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "core/messages.h"
#include "core/services.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "platform/widgets/qt_services.h"

// Fontconfig keeps its configuration allocated until the process ends; the leak checker of sanitizer
// builds is told so (the function is only looked up when the checker is linked in).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace qor::platform {
namespace {

class QtServicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QApplication::instance() == nullptr) {
      static int argc = 1;
      static char name[] = "qt_services_test";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
    }
  }
  void SetUp() override { InstallQtServices(); }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(QtServicesTest, ClipboardTextGoesThroughTheCodec) {
  const std::string text = "Gr\xFC\xDF" "e \x80 10\xB0" "C; \x93x\x94";
  ASSERT_TRUE(CopyTextToClipboard(text));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf16(u"Gr\u00FC\u00DFe \u20AC 10\u00B0C; \u201Cx\u201D"));
  EXPECT_EQ(CurrentServices().clipboardText(), text);

  QGuiApplication::clipboard()->setText(QString::fromUtf16(u"\u03C0 = 3.14 \u00E9"));
  EXPECT_EQ(CurrentServices().clipboardText(), "? = 3.14 \xE9");
}

TEST_F(QtServicesTest, AClipboardPictureReplacesTheTextAndReadsBack) {
  Services& s = CurrentServices();
  ASSERT_TRUE(CopyTextToClipboard("before"));
  QImage image(30, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "PNG"));
  const Services::ClipboardPicture put{std::string(png.constData(), static_cast<std::size_t>(png.size())), 30, 20};
  ASSERT_TRUE(s.setClipboardPicture(put, "<svg/>"));
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->hasText());
  EXPECT_EQ(data->data("image/svg+xml"), QByteArray("<svg/>"));
  const Services::ClipboardPicture got = s.clipboardPicture();
  EXPECT_EQ(got.Width, 30);
  EXPECT_EQ(got.Height, 20);
  EXPECT_EQ(QImage::fromData(QByteArray(got.Png.data(), static_cast<qsizetype>(got.Png.size())), "PNG").pixelColor(5, 5),
            QColor(Qt::red));
  EXPECT_EQ(s.clipboardText(), "");
  // bytes that are no PNG picture leave the clipboard as it was
  EXPECT_FALSE(s.setClipboardPicture({"not a picture", 3, 3}, ""));
  EXPECT_EQ(s.clipboardPicture().Width, 30);
}

TEST_F(QtServicesTest, TickCountMoves) {
  auto& services = CurrentServices();
  std::uint32_t start = services.tickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  std::uint32_t later = services.tickCount();
  EXPECT_GE(static_cast<std::uint32_t>(later - start), 25u);
  EXPECT_LT(static_cast<std::uint32_t>(later - start), 10'000u);
}

TEST_F(QtServicesTest, EscapeReachesTheKeyQueueWhileTheEnginePumpsEvents) {
  QWidget widget;
  widget.show();
  QWindow* window = widget.windowHandle();
  ASSERT_NE(window, nullptr);
  auto& services = CurrentServices();
  while (services.takeKeyMessage()) {
  }

  QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  services.processEvents();
  EXPECT_TRUE(EscapeKeyDown());
  auto message = services.takeKeyMessage();
  ASSERT_TRUE(message.has_value());
  EXPECT_TRUE(message->isEscape);
  EXPECT_TRUE(message->down);
  EXPECT_EQ(message->key, Key::Escape);
  EXPECT_FALSE(services.takeKeyMessage().has_value());

  // takeKeyMessage lets pending events run by itself.
  QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
  message = services.takeKeyMessage();
  ASSERT_TRUE(message.has_value());
  EXPECT_TRUE(message->isEscape);
  EXPECT_FALSE(message->down);
  EXPECT_FALSE(EscapeKeyDown());

  // Keys handled while the engine is not polling are not kept for later.
  QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  QCoreApplication::processEvents();
  EXPECT_TRUE(EscapeKeyDown());
  EXPECT_FALSE(services.takeKeyMessage().has_value());
}

TEST_F(QtServicesTest, LocaleSeparators) {
  auto& services = CurrentServices();
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(services.localeDecimalSeparator(), '.');
  EXPECT_EQ(services.localeListSeparator(), ',');
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(services.localeDecimalSeparator(), ',');
  EXPECT_EQ(services.localeListSeparator(), ';');
}

TEST_F(QtServicesTest, BusyCursorOverridesUntilNormal) {
  auto& services = CurrentServices();
  services.setCursor(CursorShape::Hourglass);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  services.setCursor(CursorShape::BusyPicture);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  services.setCursor(CursorShape::Normal);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  services.setCursor(CursorShape::Normal);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Presses a button of the message box that shows next, once it is up; records the box's buttons.
void AnswerNextBox(QMessageBox::StandardButton press, QList<QMessageBox::StandardButton>* seen,
                   QString* title, int* helpCalls) {
  QTimer::singleShot(0, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      AnswerNextBox(press, seen, title, helpCalls);
      return;
    }
    seen->clear();
    for (QAbstractButton* b : box->buttons()) seen->append(box->standardButton(b));
    *title = box->windowTitle();
    // Help first (the box stays up), then the answer.
    if (helpCalls != nullptr && *helpCalls == 0 && box->button(QMessageBox::Help) != nullptr) {
      box->button(QMessageBox::Help)->click();
      AnswerNextBox(press, seen, title, helpCalls);
      return;
    }
    box->button(press)->click();
  });
}

TEST_F(QtServicesTest, MessageBoxButtonsAndHelp) {
  int helpCalls = 0;
  std::int32_t helpContext = 0;
  SetMessageHelpHandler([&](std::int32_t context) {
    ++helpCalls;
    helpContext = context;
  });
  QList<QMessageBox::StandardButton> seen;
  QString title;

  MessageBoxRequest request;
  request.text = "Continue? \x80";
  request.icon = MessageIcon::Information;
  request.buttons = ButtonYes | ButtonNo | ButtonCancel;
  request.helpContext = 362;
  AnswerNextBox(QMessageBox::No, &seen, &title, &helpCalls);
  EXPECT_EQ(CurrentServices().showMessageBox(request), ResultNo);
  EXPECT_EQ(helpCalls, 1);
  EXPECT_EQ(helpContext, 362);
  EXPECT_EQ(title, "Information");
  EXPECT_TRUE(seen.contains(QMessageBox::Yes));
  EXPECT_TRUE(seen.contains(QMessageBox::No));
  EXPECT_TRUE(seen.contains(QMessageBox::Cancel));
  EXPECT_TRUE(seen.contains(QMessageBox::Help));

  request.icon = MessageIcon::Error;
  request.buttons = ButtonOK;
  request.helpContext = 0;
  AnswerNextBox(QMessageBox::Ok, &seen, &title, nullptr);
  EXPECT_EQ(CurrentServices().showMessageBox(request), ResultOK);
  EXPECT_EQ(title, "Error");
  EXPECT_EQ(seen, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
  SetMessageHelpHandler(nullptr);
}

// Without a help handler there is no help to open: a box with a help context shows no Help button (a
// button that did nothing but show the same box again). A caption given with the request titles the box.
TEST_F(QtServicesTest, NoHelpButtonWithoutHelpAndTheRequestsCaption) {
  SetMessageHelpHandler(nullptr);
  QList<QMessageBox::StandardButton> seen;
  QString title;
  MessageBoxRequest request;
  request.text = "Division by zero";
  request.icon = MessageIcon::Error;
  request.buttons = ButtonOK;
  request.helpContext = 17;
  AnswerNextBox(QMessageBox::Ok, &seen, &title, nullptr);
  EXPECT_EQ(CurrentServices().showMessageBox(request), ResultOK);
  EXPECT_EQ(seen, QList<QMessageBox::StandardButton>{QMessageBox::Ok});

  request.text = "File x has changed.  Save?";
  request.icon = MessageIcon::Question;
  request.caption = "File Changed";
  request.buttons = ButtonYes | ButtonNo | ButtonCancel;
  request.helpContext = 0;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  std::function<void()> readIcon = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return QTimer::singleShot(0, readIcon);
    icon = box->icon();
    AnswerNextBox(QMessageBox::Cancel, &seen, &title, nullptr);
  };
  QTimer::singleShot(0, readIcon);
  EXPECT_EQ(CurrentServices().showMessageBox(request), ResultCancel);
  EXPECT_EQ(title, "File Changed");
  EXPECT_EQ(icon, QMessageBox::Question);
}

// A box asked while a window that stays above the others is up (the progress window of a calculation)
// goes above it too; with no such window it is an ordinary box.
TEST_F(QtServicesTest, ABoxGoesAboveAWindowThatStaysOnTop) {
  QWidget progress(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
  for (const bool shown : {true, false}) {
    progress.setVisible(shown);
    bool onTop = !shown;
    std::function<void()> read = [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return QTimer::singleShot(0, read);
      onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      box->button(QMessageBox::Ok)->click();
    };
    QTimer::singleShot(0, read);
    MessageBoxRequest request;
    request.text = "Run 3 failed";
    request.icon = MessageIcon::Warning;
    request.buttons = ButtonOK;
    EXPECT_EQ(CurrentServices().showMessageBox(request), ResultOK);
    EXPECT_EQ(onTop, shown);
  }
}

TEST_F(QtServicesTest, MessageBoxKindsGiveTheirIconsButtonsAndResults) {
  // each kind of the engine's boxes: its title (the icon), its buttons, and the result of the button pressed
  struct Case {
    int kind;
    QString title;
    QString press;  // the text of the button pressed
    int result;
  } cases[] = {
      {MsgError, QStringLiteral("Error"), QStringLiteral("OK"), MrOK},
      {MsgWarnOKCancel, QStringLiteral("Warning"), QStringLiteral("Cancel"), MrCancel},
      {MsgErrorYesNo, QStringLiteral("Error"), QStringLiteral("Yes"), MrYes},
      {MsgInfoYesNo, QStringLiteral("Information"), QStringLiteral("No"), MrNo},
      {MsgInfoYesNoAll, QStringLiteral("Information"), QStringLiteral("All"), MrAll},
      {MsgInfoYesNoCancel, QStringLiteral("Information"), QStringLiteral("Cancel"), MrCancel},
  };
  for (const Case& c : cases) {
    QString title;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
      std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
          QTimer::singleShot(0, answer);
          return;
        }
        title = box->windowTitle();
        for (QAbstractButton* b : box->buttons()) buttons << b->text().remove(u'&');
        for (QAbstractButton* b : box->buttons())
          if (b->text().remove(u'&') == c.press) b->click();
      };
      answer();
    });
    EXPECT_EQ(ShowMessageBox("Question", c.kind, false), c.result) << c.kind;
    EXPECT_EQ(title, c.title) << c.kind;
    EXPECT_TRUE(buttons.contains(c.press)) << c.kind;
    EXPECT_FALSE(buttons.contains(QStringLiteral("Help"))) << c.kind;  // no help context
  }
}

// A document goes to the desktop's opener. An opener that fails (no viewer for the file, or one that
// ends with an error) is not the end of it: the user is told that no viewer opened the file and where it
// is. An opener that ends well says nothing.
TEST_F(QtServicesTest, ADocumentThatNoViewerOpensIsNamedWithItsPlace) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("qor_opener_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path document = folder / "help notes.pdf";
  std::ofstream(document) << "%PDF-1.4\n";
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(folder.string()) + ":" + path);
  std::vector<std::string> said;
  CurrentServices().showMessageBox = [&said](const MessageBoxRequest& box) {
    said.push_back(box.text);
    return ResultOK;
  };
  for (const int status : {3, 0}) {
    SCOPED_TRACE(status);
    said.clear();
    const fs::path ended = folder / "ended";
    fs::remove(ended);
    std::ofstream(folder / "xdg-open") << "#!/bin/sh\ntouch '" << ended.string() << "'\nexit " << status << "\n";
    fs::permissions(folder / "xdg-open", fs::perms::owner_all);
    EXPECT_TRUE(CurrentServices().openDocument(document.string()));
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(ended), 20000);
    if (status != 0) {
      QTRY_VERIFY_WITH_TIMEOUT(!said.empty(), 20000);
      EXPECT_NE(said[0].find("No viewer opened"), std::string::npos) << said[0];
      EXPECT_NE(said[0].find(document.string()), std::string::npos) << said[0];
    } else {
      QTest::qWait(300);
      EXPECT_TRUE(said.empty()) << said.front();
    }
  }
  qputenv("PATH", path);
  fs::remove_all(folder);
}

// The evaluator reads floating-point faults from the status flags after an equation. Events the engine
// lets run meanwhile (its Esc polling, a message box) run the windows' own code, whose flags are not the
// equation's: they are gone when the engine goes on, and the flags the calculation had stay.
TEST_F(QtServicesTest, TheWindowsWorkLeavesTheCalculationsFloatingFlagsAsTheyWere) {
  const auto raiseInvalid = [] {
    volatile double zero = 0.0;
    volatile double nan = zero / zero;
    (void)nan;
  };
  for (const bool calculationRaised : {false, true}) {
    SCOPED_TRACE(calculationRaised);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (calculationRaised) {
      volatile double big = 1e308;
      volatile double overflow = big * 10.0;
      (void)overflow;
    }
    bool ran = false;
    QTimer::singleShot(0, [&] {
      raiseInvalid();
      ran = true;
    });
    CurrentServices().processEvents();
    ASSERT_TRUE(ran);
    EXPECT_EQ(std::fetestexcept(FE_INVALID), 0);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW) != 0, calculationRaised);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
}  // namespace qor::platform
