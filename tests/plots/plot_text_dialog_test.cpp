// The Format Text Item dialog: the markup and palette steps on the text, the style shown as markup, the
// inclined-text rule, variable items, named fonts and colours, several items at once and the legend
// symbol.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QImage>

#include "../shell/shell_test_support.h"
#include "driver/models/plot_painting.h"
#include "driver/models/recording_canvas.h"
#include "plots/plot_text_dialog.h"

namespace qor::plots {
namespace {

TEST(PlotTextMarkup, StyleShowsAsMarkupWithTheClosingBackslashInside) {
  EXPECT_EQ(StyleAsMarkup("T_sat", 1), "\\bT_sat\\\\b");
  EXPECT_EQ(StyleAsMarkup("Flow  ", 1 | 2 | 4), "\\-\\i\\bFlow\\b\\i\\-");
  EXPECT_EQ(StyleAsMarkup("x_1\\", 0), "x_1\\");
  EXPECT_EQ(StyleAsMarkup("plain", 0), "plain");
}

TEST(PlotTextMarkup, ButtonsWrapUnwrapAndInsert) {
  struct TCase {
    const char* Name;
    std::string Text;
    int Start, Length;
    int Button;  // 0 bold, 1 subscript, 2 superscript, 3 new line
    std::string Expected;
  } cases[] = {
      {"bold without a selection takes the whole text", "abc", 1, 0, 0, "\\babc\\b"},
      {"bold on a part", "abcdef", 2, 2, 0, "ab\\bcd\\bef"},
      {"bold again removes it", "ab\\bcd\\bef", 2, 6, 0, "abcdef"},
      {"subscript", "Tsat", 1, 3, 1, "T\\dsat\\"},
      {"superscript", "x2", 1, 1, 2, "x\\u2\\"},
      {"subscript needs a selection", "Tsat", 2, 0, 1, "Tsat"},
      {"new line after the selection", "ab", 0, 1, 3, "a\\mb"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextSelection e{c.Text, c.Start, c.Length};
    if (c.Button == 0) ToggleMarkup(e, "\\b");
    else if (c.Button == 3) InsertNewLine(e);
    else WrapScript(e, c.Button == 2);
    EXPECT_EQ(e.Text, c.Expected);
  }
}

TEST(PlotTextMarkup, PaletteCellsGoInAtTheCaret) {
  EXPECT_EQ(PaletteCharacter(1, 1), 'a');
  EXPECT_EQ(PaletteCharacter(1, 24), 'w');
  EXPECT_EQ(PaletteCharacter(2, 16), 'P');
  EXPECT_EQ(PaletteCharacter(3, 7), 176);
  EXPECT_EQ(PaletteCharacter(3, 21), 208);
  EXPECT_EQ(PaletteCharacter(3, 22), 0);
  EXPECT_EQ(PaletteCharacter(4, 1), 0);
  // a Greek letter: "\s" + character + "\n", the caret after the character
  TTextSelection e{"dT", 1, 0};
  ASSERT_TRUE(InsertPaletteCell(e, 1, 4));
  EXPECT_EQ(e.Text, "d\\sd\\nT");
  EXPECT_EQ(e.Start, 4);
  // the degree sign as itself
  e = {"25C", 2, 0};
  ASSERT_TRUE(InsertPaletteCell(e, 3, 7));
  EXPECT_EQ(e.Text, std::string("25\xB0" "C"));
  // the bar over the selected x: backslash, code 1, x, "\_"
  e = {"x", 0, 1};
  ASSERT_TRUE(InsertPaletteCell(e, 3, 23));
  EXPECT_EQ(e.Text, std::string("\\\x01x\\_"));
  // a mark without a selection changes nothing
  e = {"x", 1, 0};
  EXPECT_FALSE(InsertPaletteCell(e, 3, 24));
  EXPECT_EQ(e.Text, "x");
  EXPECT_STREQ(PaletteMarkName(22), "dot");
  EXPECT_STREQ(PaletteMarkName(24), "hat");
}

class PlotTextDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    TPlotCurve c;
    c.Color = 2;
    plot_.Curves = {c, c};
    for (int k = 0; k < 3; ++k) {
      TPlotTextItem t;
      t.Text = "Item " + std::to_string(k);
      t.Size = static_cast<std::int16_t>(10 + k);
      t.Bounds = TPackedRect{10, static_cast<std::int16_t>(10 + 30 * k), 60, static_cast<std::int16_t>(26 + 30 * k)};
      plot_.TextItems.push_back(t);
    }
  }
  platform::HeadlessState* headless_ = nullptr;
  TPlotRecord plot_;
};

TEST_F(PlotTextDialogTest, OneItemShowsItsStyleAsMarkupAndTakesTheNamedFields) {
  plot_.TextItems[0].Text = "T_sat";
  plot_.TextItems[0].Style = 1;
  plot_.TextItems[0].Selected = 1;
  TPlotTextDlg d(plot_, 0);
  auto* text = d.findChild<QLineEdit*>("TextEdit");
  EXPECT_EQ(text->text().toStdString(), "\\bT_sat\\\\b");
  // markup makes an inclined text impossible: the angle gives way
  EXPECT_FALSE(d.findChild<QRadioButton*>("AngleRB")->isEnabled());
  text->setText("Flow");
  EXPECT_TRUE(d.findChild<QRadioButton*>("AngleRB")->isEnabled());
  auto* font = d.findChild<QComboBox*>("SFontBox");
  ASSERT_EQ(font->count(), 8);
  EXPECT_EQ(font->itemText(2), "Times New Roman");
  font->setCurrentIndex(3);
  EXPECT_EQ(d.findChild<QComboBox*>("ColorBox")->count(), 16);
  d.findChild<QComboBox*>("ColorBox")->setCurrentIndex(4);
  auto* legend = d.findChild<QComboBox*>("LegendBox");
  ASSERT_EQ(legend->count(), 3);  // None and the two curves
  EXPECT_EQ(legend->itemText(0), "None");
  legend->setCurrentIndex(2);
  d.findChild<QRadioButton*>("AngleRB")->setChecked(true);
  d.findChild<QSpinBox*>("OrientationEdit")->setValue(30);
  d.findChild<QCheckBox*>("FrameBox")->setChecked(true);
  d.OKBtnClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const TPlotTextItem& item = plot_.TextItems[0];
  EXPECT_EQ(item.Text, "Flow");
  EXPECT_EQ(item.Style, 0);
  EXPECT_EQ(item.Font, 3);
  EXPECT_EQ(item.Color, 4);
  EXPECT_EQ(item.LegendCurve, 2);
  EXPECT_EQ(item.Orientation, 2);
  EXPECT_EQ(item.Angle, 30);
  EXPECT_EQ(item.Framed, 1);
}

TEST_F(PlotTextDialogTest, CancelInEditModeRestoresTheItem) {
  plot_.TextItems[1].Style = 2;
  const TPlotTextItem before = plot_.TextItems[1];
  TPlotTextDlg d(plot_, 1);
  d.findChild<QRadioButton*>("QORVarRB")->setChecked(true);  // makes the item a variable item ("~")
  d.reject();
  EXPECT_EQ(plot_.TextItems[1].Text, before.Text);
  EXPECT_EQ(plot_.TextItems[1].Style, 2);
}

TEST_F(PlotTextDialogTest, SeveralItemsShareColourAndStyleButKeepTheirSizes) {
  for (TPlotTextItem& t : plot_.TextItems) t.Selected = 1;
  TPlotTextDlg d(plot_, 0);
  EXPECT_EQ(d.windowTitle(), "Format Selected Text Items");
  EXPECT_FALSE(d.findChild<QLineEdit*>("TextEdit")->isEnabled());
  d.findChild<QComboBox*>("ColorBox")->setCurrentIndex(2);
  d.findChild<QCheckBox*>("BoldCB")->setChecked(true);
  d.OKBtnClick();
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(plot_.TextItems[k].Color, 2);
    EXPECT_EQ(plot_.TextItems[k].Style, 1);
    EXPECT_EQ(plot_.TextItems[k].Size, 10 + static_cast<int>(k));
    EXPECT_EQ(plot_.TextItems[k].Text, "Item " + std::to_string(k));
  }
}

TEST_F(PlotTextDialogTest, PaletteMarksAskForASelectionAndSymbolsGoIn) {
  plot_.TextItems[0].Selected = 1;
  TPlotTextDlg d(plot_, 0);
  auto* text = d.findChild<QLineEdit*>("TextEdit");
  text->setText("x");
  text->setCursorPosition(1);
  d.ChoosePaletteCell(3, 22);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "Please first select the text that is to receive the dot.");
  EXPECT_EQ(text->text(), "x");
  text->setSelection(0, 1);
  d.ChoosePaletteCell(3, 24);
  EXPECT_EQ(text->text().toLatin1().toStdString(), std::string("\\\x01x\\^"));
  text->setText("a");
  text->setCursorPosition(1);
  d.ChoosePaletteCell(2, 1);
  EXPECT_EQ(text->text().toStdString(), "a\\sA\\n");
  EXPECT_EQ(text->cursorPosition(), 4);
}

// Bold over a subscript: the B button on the text as shown (with its closing backslash) draws the whole
// text bold and nothing of the markup; opening and OK again change neither the text nor what it draws.
TEST_F(PlotTextDialogTest, BoldOverASubscriptDrawsAsMeantAndAnUnchangedOKChangesNothing) {
  TPlotTextItem& item = plot_.TextItems[0];
  item.Text = "Carnot: eta_th = 1 - T_c/T_h";
  item.Bounds = TPackedRect{20, 20, 999, 999};
  item.Selected = 1;
  const auto draw = [this] {
    TRecordingCanvas t;
    DisplayPlot(t, plot_, TPlotDrawOptions{});
    std::vector<TRecordingCanvas::TCall> runs;
    for (const auto& c : t.Of("text"))
      if (c.Points[0].Y < 30) runs.push_back(c);  // the first item's line
    return runs;
  };
  {
    TPlotTextDlg d(plot_, 0);
    auto* text = d.findChild<QLineEdit*>("TextEdit");
    EXPECT_EQ(text->text().toStdString(), "Carnot: eta_th = 1 - T_c/T_h\\");
    d.findChild<QToolButton*>("BoldButton")->click();
    d.OKBtnClick();
  }
  const std::string written = plot_.TextItems[0].Text;
  EXPECT_EQ(written, "\\bCarnot: eta_th = 1 - T_c/T_h\\\\b");
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    const auto runs = draw();
    ASSERT_FALSE(runs.empty());
    std::string shown;
    for (const auto& r : runs) {
      shown += r.Text;
      EXPECT_EQ(r.Font.Style & 1, 1) << r.Text;
    }
    EXPECT_EQ(shown.find('\\'), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(0, 11), "Carnot: eta");
    TPlotTextDlg d(plot_, 0);
    EXPECT_EQ(d.findChild<QLineEdit*>("TextEdit")->text().toStdString(), written);
    d.OKBtnClick();
    EXPECT_EQ(plot_.TextItems[0].Text, written);
  }
  // a text whose style came from an unpaired code keeps text and style through an unchanged OK
  plot_.TextItems[0].Text = "\\bHello";
  plot_.TextItems[0].Style = 1;
  {
    TPlotTextDlg d(plot_, 0);
    d.OKBtnClick();
  }
  EXPECT_EQ(plot_.TextItems[0].Text, "\\bHello");
  EXPECT_EQ(plot_.TextItems[0].Style, 1);
}

// The preview draws the item as the plot does: the opaque background, the legend sample of the chosen
// curve and the frame.
TEST_F(PlotTextDialogTest, ThePreviewShowsTheFrameTheOpaqueFillAndTheLegendSample) {
  TPlotTextItem& item = plot_.TextItems[0];
  item.Selected = 1;
  item.Color = 0;
  item.LegendCurve = 1;
  item.Opaque = 1;
  item.Framed = 1;
  plot_.Curves[0].CurveNumber = 1;
  plot_.Curves[0].LineCode = 1;
  plot_.Curves[1].CurveNumber = 2;
  TPlotTextDlg d(plot_, 0);
  d.show();
  QWidget* preview = d.findChild<QWidget*>("PaintText");
  ASSERT_NE(preview, nullptr);
  const QImage image = preview->grab().toImage();
  const TRgb c = RGBColorOfIndex(2);
  const QRgb curve = qRgb(c.Red, c.Green, c.Blue);
  int curvePixels = 0, whitePixels = 0, longestBlackRun = 0;
  for (int y = 0; y < image.height(); ++y) {
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y) & 0xFFFFFF;
      if (p == (curve & 0xFFFFFF)) ++curvePixels;
      if (p == 0xFFFFFF) ++whitePixels;
      run = p == 0 ? run + 1 : 0;
      longestBlackRun = std::max(longestBlackRun, run);
    }
  }
  EXPECT_GE(curvePixels, 15);      // the sample's line
  EXPECT_GE(whitePixels, 200);     // the opaque background
  EXPECT_GE(longestBlackRun, 60);  // the frame's edge, round the text and the sample
}

}  // namespace
}  // namespace qor::plots
