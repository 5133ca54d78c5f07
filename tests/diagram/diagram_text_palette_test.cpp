// The text item dialog's markup buttons and symbol palettes, used with the mouse: the selection wrapped
// as a subscript or superscript, a palette shown by its button, the cell under the mouse framed, and the
// cell released on inserted at the caret (Greek letters and symbols as Symbol runs, the degree sign as
// it is, the accents as their markup), within the text's 255 characters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <string>

#include "../shell/shell_test_support.h"
#include "core/diagram_records.h"
#include "core/display_helpers.h"
#include "window_kit/symbol_font.h"
#include "core/error_state.h"
#include "diagram/diagram_editing.h"
#include "diagram/diagram_item_dialogs.h"
#include "diagram/diagram_symbol_palette.h"
#include "platform/text_codec.h"

namespace qor::diagram {
namespace {

TEST(SymbolPalettes, CellsInsertTheirMarkup) {
  const std::string sym = "\\s";
  struct TCase {
    int Palette, Cell;
    std::string Inserted;
    char32_t Shown;
  };
  const TCase cases[] = {
      {1, 1, sym + "a\\", 0x3B1},          {1, 3, sym + "g\\", 0x3B3},
      {1, 24, sym + "w\\", 0x3C9},         {2, 4, sym + "D\\", 0x394},
      {2, 18, sym + "S\\", 0x3A3},         {3, 1, sym + "\xB1\\", 0xB1},
      {3, 2, sym + "\xA5\\", 0x221E},      {3, 4, sym + "\xE5\\", 0x2211},
      {3, 5, sym + "\xF2\\", 0x222B},      {3, 7, "\xB0", 0xB0},
      {3, 8, sym + "\xB6\\", 0x2202},      {3, 21, sym + "\xD0\\", 0x2220},
      {3, 22, "\\.", 0},                   {3, 23, "\\_", 0},
      {3, 24, "\\^", 0},                   {0, 1, "", 0},
      {4, 1, "", 0},                       {1, 0, "", 0},
      {1, 25, "", 0},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(PaletteInsertion(c.Palette, c.Cell), c.Inserted) << c.Palette << "/" << c.Cell;
    if (c.Shown != 0) {
      EXPECT_EQ(PaletteCellText(c.Palette, c.Cell), QString::fromUcs4(&c.Shown, 1)) << c.Palette << "/" << c.Cell;
    }
  }
  // The accent cells show their accent over an X.
  EXPECT_EQ(PaletteCellText(3, 23), QStringLiteral("X") + QChar(0x0304));
  // The Symbol font's upper half as Unicode, where the painting of Symbol runs finds it.
  EXPECT_EQ(SymbolHighCharToUnicode(160 + 5), U'\x221E');
  EXPECT_EQ(SymbolHighCharToUnicode(254), U'\x23AD');
  EXPECT_EQ(SymbolHighCharToUnicode(240), 0u);
  EXPECT_EQ(SymbolHighCharToUnicode(159), 0u);
  EXPECT_EQ(SymbolHighCharToUnicode(255), 0u);
}

class TextItemPalette : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    ClearDiagram();
    parent_ = std::make_unique<QWidget>();
    parent_->resize(400, 300);
    dialog_ = std::make_unique<TDiagTextDlg>(DiagramModel(), state_, -1, parent_.get());
    dialog_->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    dialog_.reset();
    parent_.reset();
    ClearDiagram();
  }
  QPoint CellCentre(int cell) const {
    const int column = (cell - 1) % PaletteColumns, row = (cell - 1) / PaletteColumns;
    return QPoint(column * PaletteCellSize + PaletteCellSize / 2, row * PaletteCellSize + PaletteCellSize / 2);
  }
  std::string Text() const { return platform::ToWindows1252(dialog_->TextEdit->text()); }

  platform::HeadlessState* headless_ = nullptr;
  TEditState state_;
  std::unique_ptr<QWidget> parent_;
  std::unique_ptr<TDiagTextDlg> dialog_;
};

TEST_F(TextItemPalette, SubscriptAndSuperscriptWrapTheSelection) {
  QLineEdit* text = dialog_->TextEdit;
  ASSERT_TRUE(dialog_->TextFormatBox->isVisible());
  text->setText(QStringLiteral("Tx2"));
  text->setSelection(1, 1);
  QTest::mouseClick(dialog_->SubscriptB, Qt::LeftButton);
  EXPECT_EQ(Text(), "T\\dx\\2");
  // The button takes no focus: the caret stays after the insertion in the text box.
  EXPECT_EQ(text->cursorPosition(), 5);
  text->setSelection(5, 1);
  QTest::mouseClick(dialog_->SuperscriptB, Qt::LeftButton);
  EXPECT_EQ(Text(), "T\\dx\\\\u2\\");
  // Without a selection nothing is wrapped; the button beeps.
  const long beeps = headless_->beeps;
  LastBeepTime = headless_->clock;
  headless_->clock += 2000;
  text->deselect();
  QTest::mouseClick(dialog_->SubscriptB, Qt::LeftButton);
  EXPECT_EQ(Text(), "T\\dx\\\\u2\\");
  EXPECT_EQ(headless_->beeps, beeps + 1);
  // OK keeps the markup in the item.
  dialog_->OKBtnClick();
  ASSERT_FALSE(DiagramModel().TextItems.empty());
  EXPECT_EQ(DiagramModel().TextItems.back().Text, "T\\dx\\\\u2\\");
}

TEST_F(TextItemPalette, APaletteCellReleasedOnIsInsertedAtTheCaret) {
  QLineEdit* text = dialog_->TextEdit;
  TSymbolPalette* palette = dialog_->Panel1;
  text->setText(QStringLiteral("T = 5"));
  text->setCursorPosition(1);
  EXPECT_TRUE(palette->isHidden());
  // A click on the button shows its palette; the mouse over a cell frames it.
  QTest::mouseClick(dialog_->Symbol1B, Qt::LeftButton);
  ASSERT_TRUE(palette->isVisible());
  EXPECT_EQ(palette->Palette(), 1);
  QTest::mouseMove(palette, CellCentre(3));
  EXPECT_EQ(palette->FramedCell(), 3);
  QTest::mouseMove(palette, QPoint(PaletteColumns * PaletteCellSize + 5, 2));
  EXPECT_EQ(palette->FramedCell(), 0);
  // Releasing the button over gamma inserts its Symbol run at the caret and hides the palette.
  QTest::mouseClick(palette, Qt::LeftButton, {}, CellCentre(3));
  EXPECT_EQ(Text(), "T\\sg\\ = 5");
  EXPECT_EQ(text->cursorPosition(), 5);
  EXPECT_TRUE(palette->isHidden());
  // Press on the useful-symbols button, move onto the palette and let go over the degree cell.
  QTest::mousePress(dialog_->Symbol3B, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(palette->isVisible());
  EXPECT_EQ(palette->Palette(), 3);
  const QPoint degree = palette->mapTo(dialog_.get(), CellCentre(7));
  QTest::mouseMove(dialog_->Symbol3B, dialog_->Symbol3B->mapFrom(dialog_.get(), degree));
  EXPECT_EQ(palette->FramedCell(), 7);
  QTest::mouseRelease(dialog_->Symbol3B, Qt::LeftButton, {}, dialog_->Symbol3B->mapFrom(dialog_.get(), degree));
  EXPECT_EQ(Text(), "T\\sg\\\xB0 = 5");
  EXPECT_TRUE(palette->isHidden());
  // The accents: a dot over the letter before the caret.
  text->setCursorPosition(1);
  QTest::mouseClick(dialog_->Symbol3B, Qt::LeftButton);
  QTest::mouseClick(palette, Qt::LeftButton, {}, CellCentre(22));
  EXPECT_EQ(Text().substr(0, 3), "T\\.");
  // Upper-case Greek.
  text->setCursorPosition(0);
  QTest::mouseClick(dialog_->Symbol2B, Qt::LeftButton);
  QTest::mouseClick(palette, Qt::LeftButton, {}, CellCentre(4));
  EXPECT_EQ(Text().substr(0, 4), "\\sD\\");
}

TEST_F(TextItemPalette, AnInsertionBeyond255CharactersIsRefused) {
  QLineEdit* text = dialog_->TextEdit;
  const QString full(253, QLatin1Char('a'));
  text->setText(full);
  text->setCursorPosition(253);
  const long beeps = headless_->beeps;
  LastBeepTime = headless_->clock;
  headless_->clock += 2000;
  QTest::mouseClick(dialog_->Symbol1B, Qt::LeftButton);
  QTest::mouseClick(dialog_->Panel1, Qt::LeftButton, {}, CellCentre(1));
  EXPECT_EQ(text->text(), full);
  EXPECT_EQ(headless_->beeps, beeps + 1);
  // Two characters still fit: the degree sign goes in.
  QTest::mouseClick(dialog_->Symbol3B, Qt::LeftButton);
  QTest::mouseClick(dialog_->Panel1, Qt::LeftButton, {}, CellCentre(7));
  EXPECT_EQ(text->text().size(), 254);
}

TEST_F(TextItemPalette, TheMarkupButtonsBelongToPlainTextOnly) {
  struct TCase {
    QRadioButton* Type;
    bool Shown;
  };
  const TCase cases[] = {{dialog_->TextRB, true}, {dialog_->findChild<QRadioButton*>(QStringLiteral("FormattedTextRB")), false}};
  for (const TCase& c : cases) {
    ASSERT_NE(c.Type, nullptr);
    QTest::mouseClick(dialog_->Symbol1B, Qt::LeftButton);
    c.Type->click();
    EXPECT_EQ(dialog_->TextFormatBox->isVisible(), c.Shown) << c.Type->text().toStdString();
    if (!c.Shown) {
      EXPECT_TRUE(dialog_->Panel1->isHidden());
    }
  }
}

// The colour patches of the dialog show the item's colours themselves (#0000ff is blue, not the tint
// the style gives a focused button), whether or not the button has the focus.
TEST_F(TextItemPalette, TheColourPatchesShowTheColoursChosen) {
  TDiagram& d = DiagramModel();
  TDiagramItem item;
  item.Text = "Blue";
  item.TextColor = 0xFF0000;  // blue, as a colour reference (red in the low byte)
  item.FillColor = 0x00FFFF;  // yellow
  d.TextItems.push_back(item);
  TEditState state;
  TDiagTextDlg dialog(d, state, static_cast<std::int32_t>(d.TextItems.size() - 1), parent_.get());
  dialog.show();
  QApplication::processEvents();
  const struct {
    QPushButton* Box;
    QColor Colour;
  } cases[] = {{dialog.TextColorBox, QColor(0, 0, 255)}, {dialog.FillColorBox, QColor(255, 255, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Box->objectName().toStdString());
    c.Box->setFocus();
    ASSERT_FALSE(c.Box->icon().isNull());
    const QImage patch = c.Box->icon().pixmap(c.Box->iconSize()).toImage();
    EXPECT_EQ(patch.pixelColor(patch.width() / 2, patch.height() / 2), c.Colour);
  }
}

}  // namespace
}  // namespace qor::diagram
