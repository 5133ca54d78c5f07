/*
 * Shows the program's settings on tabbed pages and writes them back when they are accepted. The
 * constructor builds the pages, then Load fills them from the global Preferences block and folder
 * lists, and the block the untouched pages would give is kept as the baseline for later
 * comparison. OK and Store both go through Take, which checks the typed sizes, has Shown build a
 * new block from the widgets, and only then replaces the global settings and refreshes the open
 * windows. Text that cannot be read stops Take before anything global is changed.
 */
#include "settings_dialogs/preferences_dialog.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "commands/settings_changes.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "platform/text_codec.h"
#include "results/solution_form.h"
#include "table_windows/table_menu_commands.h"
#include "table_windows/table_window.h"
#include "window_kit/display_painting.h"

namespace qor::settings_dialogs {

namespace prefs = commands::prefs;

namespace {

// The order of the items is part of the stored format: Load and Shown exchange plain item
// positions with the preferences block, so inserting or reordering an item changes the meaning of
// settings already stored. The box has no parent until a layout takes it over.
QComboBox* ChoiceBox(std::initializer_list<const char*> items) {
  auto* box = new QComboBox;
  for (const char* item : items) box->addItem(QString::fromLatin1(item));
  return box;
}

// A field filled with the colour of an index and framed in white.
QIcon ColorField(int index) {
  QPixmap field(32, 14);
  field.fill(Qt::white);
  QPainter painter(&field);
  // The 28 by 10 rectangle at (2, 2) inside the 32 by 14 pixmap leaves a white frame two pixels
  // wide on each side, which keeps a white field and a black one equally recognisable in size.
  painter.fillRect(2, 2, 28, 10, ColorOfIndex(index));
  // Painting has to end before the pixmap is copied into the icon.
  painter.end();
  return QIcon(field);
}

// The 16 colour indexes.
QComboBox* ColorBox() {
  auto* box = new QComboBox;
  // The colour index is stored as item data because it differs from the position: index 1 sits at
  // position 0. ColorShown therefore reads the data and not the position.
  for (int index = 1; index <= 16; ++index) box->addItem(ColorField(index), QString(), index);
  return box;
}

// Shows a colour index; an index the box does not list (0, black, in a block that never set it) gets an
// item of its own, so that OK keeps it.
void ShowColor(QComboBox* box, int index) {
  // findData gives -1 for an index that is not listed. Index 0 in a fresh box is then appended as
  // the 17th item, at position 16, and later calls with 0 find it there.
  int at = box->findData(index);
  if (at < 0) {
    box->addItem(ColorField(index), QString(), index);
    at = box->count() - 1;
  }
  box->setCurrentIndex(at);
}

int ColorShown(const QComboBox* box) { return box->currentData().toInt(); }

// Shows a stored item index, clamped into the box's list.
void ShowItem(QComboBox* box, int index) { box->setCurrentIndex(std::clamp(index, 0, box->count() - 1)); }

// Reads the bytes as UTF-8, which suits the size and tab texts; the folder names go through the
// Windows-1252 conversion of the platform code instead.
QString Text(const std::string& s) { return QString::fromStdString(s); }

// The up and down buttons beside an edit box.
QWidget* SpinPair(const char* name, QToolButton*& up, QToolButton*& down) {
  // The two buttons are handed back through the reference parameters, which are the dialog's
  // member pointers, so those members are null until this has run. The returned widget owns the
  // buttons once a layout has taken them.
  auto* pair = new QWidget;
  auto* column = new QVBoxLayout(pair);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  up = new QToolButton;
  down = new QToolButton;
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  // The object names are built from the prefix: "SpinWidth" gives "SpinWidthUp" and
  // "SpinWidthDown".
  up->setObjectName(QString::fromLatin1(name) + QStringLiteral("Up"));
  down->setObjectName(QString::fromLatin1(name) + QStringLiteral("Down"));
  for (QToolButton* b : {up, down}) {
    b->setFixedSize(16, 11);
    // Holding a button down emits clicked repeatedly, so the step functions run once for each
    // repeat and must cope with being called in quick succession.
    b->setAutoRepeat(true);
    column->addWidget(b);
  }
  return pair;
}

// The stretch at the end takes up the spare width, so the widgets stay together at the left.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  for (QWidget* w : widgets) row->addWidget(w);
  row->addStretch();
  return row;
}

}  // namespace

// The order matters here: the resolution is needed by Load, the widgets must exist before Load
// fills them, and the baseline can be taken only from filled pages. The applied callback is run by
// Take and may be empty.
TPreferencesDlg::TPreferencesDlg(QWidget* parent, std::function<void()> applied)
    : QDialog(parent), applied_(std::move(applied)) {
  setWindowTitle(QStringLiteral("Preferences"));
  setObjectName(QStringLiteral("PreferencesDlg"));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Adding 0.5 before the cast rounds to the nearest whole number, so 95.7 becomes 96. Without a
    // screen or with a result of 0, PixelsPerInch keeps the value it had.
    const int dpi = static_cast<int>(screen->logicalDotsPerInchX() + 0.5);
    if (dpi > 0) PixelsPerInch = dpi;
  }
  BuildPages();

  auto* buttons = new QVBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"));
  StoreBtn = new QPushButton(QStringLiteral("Store"));
  OKBtn->setDefault(true);
  for (QPushButton* b : {OKBtn, CancelBtn, StoreBtn}) buttons->addWidget(b);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Pages);
  layout->addLayout(buttons);

  Load();
  // The baseline is what the pages give back untouched, not the loaded block itself, because the
  // widgets clamp what they show. A stored screen font index of 20 is shown as 7, the last of
  // eight items; compared with the loaded block, that would look like a change the user made.
  shownAtStart_ = Shown(loaded_.Word(prefs::PlotWidth), loaded_.Word(prefs::PlotHeight), loaded_.Word(prefs::TabWidth));
  // Setting 0 minutes unchecks the box.
  connect(MinuteEd, &QSpinBox::editingFinished, this, [this] { AutosaveCB->setChecked(MinuteEd->value() > 0); });
  // Only the enabled state follows the wrap box. The check mark of the line break box is kept and
  // still stored while wrapping is off.
  connect(WordwrapB, &QCheckBox::toggled, ShowLineBreakB, &QWidget::setEnabled);
  // A size is checked when its box is left; the Cancel button is not held up by it.
  for (QLineEdit* edit : {PWidth, PHeight}) {
    // Text that reads as a size is rewritten in the form PlotSizeText gives; other text stays as
    // typed, and Take refuses it later.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
      if (focusWidget() == CancelBtn) return;
      int pixels = 0;
      if (commands::PlotSizeOf(edit->text().toStdString(), PixelsPerInch, SizeSI(), pixels))
        edit->setText(Text(commands::PlotSizeText(pixels, PixelsPerInch, SizeSI())));
    });
  }
  connect(SpinWidthUp, &QToolButton::clicked, this, [this] { StepPlotSize(PWidth, 1); });
  connect(SpinWidthDown, &QToolButton::clicked, this, [this] { StepPlotSize(PWidth, -1); });
  connect(SpinHeightUp, &QToolButton::clicked, this, [this] { StepPlotSize(PHeight, 1); });
  connect(SpinHeightDown, &QToolButton::clicked, this, [this] { StepPlotSize(PHeight, -1); });
  connect(TabWidthSpinUp, &QToolButton::clicked, this, [this] { StepTabWidth(1); });
  connect(TabWidthSpinDown, &QToolButton::clicked, this, [this] { StepTabWidth(-1); });
  connect(OKBtn, &QPushButton::clicked, this, &TPreferencesDlg::accept);
  connect(StoreBtn, &QPushButton::clicked, this, &TPreferencesDlg::StoreClick);
  // Cancel has nothing to undo: apart from the repairs made by Load, the pages reach the global
  // settings only through Take.
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Chooses between centimetres and inches for the size and tab texts as well as for the labels
// beside them.
bool TPreferencesDlg::SizeSI() const { return UnitSettings.UnitSystem == 0; }

// Serves both plot sizes. The pixel count of the last step is kept together with the text it was
// shown as, so repeated steps go on from the exact pixels and not from a size read back out of the
// text.
void TPreferencesDlg::StepPlotSize(QLineEdit* edit, int direction) {
  const bool height = edit == PHeight;
  int& spun = height ? spunHeight_ : spunWidth_;
  QString& spunText = height ? spunHeightText_ : spunWidthText_;
  const QString& shown = height ? shownHeight_ : shownWidth_;
  // The size the box stands for: the one a spin button set, the loaded one, or the one typed.
  int pixels = 0;
  const QString text = edit->text().trimmed();
  // The spun text is empty until the first step. Without the test for that, an emptied box would
  // match it and the step would start from a pixel count that was never set.
  if (!spunText.isEmpty() && text == spunText) {
    pixels = spun;
  } else if (text == shown) {
    const int stored = loaded_.Word(height ? prefs::PlotHeight : prefs::PlotWidth);
    // A stored value below 50 counts as no size, as in Load. With a stored width of 0 the box
    // shows 300 pixels, so the first step has to start from 300 as well.
    pixels = stored >= 50 ? stored : (height ? 200 : 300);
  } else if (!commands::PlotSizeOf(text.toStdString(), PixelsPerInch, SizeSI(), pixels)) {
    Refuse(edit);
    return;
  }
  spun = commands::SpunPlotSize(pixels, direction, height);
  // Take compares the box with this text and, when they still agree, stores the pixels in spun
  // directly.
  spunText = Text(commands::PlotSizeText(spun, PixelsPerInch, SizeSI()));
  edit->setText(spunText);
}

// Works from the text alone; unlike the plot sizes, no separate value is kept between steps. Text
// that gives no width is refused and stays in the box.
void TPreferencesDlg::StepTabWidth(int direction) {
  std::string text;
  if (!commands::SpunTabWidth(TabWidthEdit->text().trimmed().toStdString(), direction, text)) {
    Refuse(TabWidthEdit);
    return;
  }
  TabWidthEdit->setText(Text(text));
}

// Creates the widgets without values, which Load supplies. Most are made without a parent and get
// one when their layout is set on a page or the page is added to the tabs, so a widget left out of
// every layout would have no owner.
void TPreferencesDlg::BuildPages() {
  Pages = new QTabWidget;
  Pages->setTabPosition(QTabWidget::South);
  const QString sizeUnit = SizeSI() ? QStringLiteral("cm") : QStringLiteral("in");

  // ---- Options
  auto* options = new QWidget;
  auto* list = new QVBoxLayout(options);
  AutosaveCB = new QCheckBox(QStringLiteral("Autosave every"));
  MinuteEd = new QSpinBox;
  // The same range as the repair in Load, so a repaired value is shown unchanged.
  MinuteEd->setRange(0, 999);
  list->addLayout(Row({AutosaveCB, MinuteEd, new QLabel(QStringLiteral("minutes"))}));
  AllowEqualB = new QCheckBox(QStringLiteral("Allow = in function/procedure equations"));
  LocalVarsB = new QCheckBox(QStringLiteral("Show function/procedure/module values"));
  HideSolutionB = new QCheckBox(QStringLiteral("Hide Solution window after change"));
  TableSumRowB = new QCheckBox(QStringLiteral("Show sum and average rows in the Parametric table"));
  UseArrayWindowB = new QCheckBox(QStringLiteral("Place array variables in the Arrays Window"));
  WarningsB = new QCheckBox(QStringLiteral("Show warnings"));
  FileListBox = new QCheckBox(QStringLiteral("Maintain list of most recent files in File menu"));
  SpeedbarCB = new QCheckBox(QStringLiteral("Display menu speedbar"));
  ResUnitsCB = new QCheckBox(QStringLiteral("Check Units automatically"));
  for (QCheckBox* box : {AllowEqualB, LocalVarsB, HideSolutionB, TableSumRowB, UseArrayWindowB, WarningsB,
                         FileListBox, SpeedbarCB, ResUnitsCB})
    list->addWidget(box);
  list->addStretch();
  Pages->addTab(options, QStringLiteral("Options"));

  // ---- General
  auto* general = new QGroupBox(QStringLiteral("General Display"));
  auto* generalForm = new QFormLayout(general);
  SFontBox = ChoiceBox({"MS Sans Serif", "Arial", "Times New Roman", "Courier New", "MS LineDraw",
                        "Century SchoolBk", "Bookman Old Style", "System"});
  SizeSBox = ChoiceBox({"Default", "8", "10", "12", "14", "18", "24"});
  SubscriptsB = new QCheckBox(QStringLiteral("Display subscripts and Greek symbols"));
  EnteredTableColorBox = ColorBox();
  CalculatedTableColorBox = ColorBox();
  EnteredTableStyleBox = ChoiceBox({"Plain", "Italic", "Bold"});
  CalculatedTableStyleBox = ChoiceBox({"Plain", "Italic", "Bold"});
  generalForm->addRow(QStringLiteral("Font"), SFontBox);
  generalForm->addRow(QStringLiteral("Size"), SizeSBox);
  generalForm->addRow(SubscriptsB);
  auto* entered = new QWidget;
  entered->setLayout(Row({EnteredTableColorBox, EnteredTableStyleBox}));
  auto* calculated = new QWidget;
  calculated->setLayout(Row({CalculatedTableColorBox, CalculatedTableStyleBox}));
  generalForm->addRow(QStringLiteral("Entered table values"), entered);
  generalForm->addRow(QStringLiteral("Calculated table values"), calculated);
  Pages->addTab(general, QStringLiteral("General"));

  // ---- Equations
  auto* equations = new QWidget;
  auto* eqForm = new QFormLayout(equations);
  CommentColorBox1 = ColorBox();
  CommentColorBox2 = ColorBox();
  CommentStyleBox1 = ChoiceBox({"Plain", "Italic", "Bold", "Underline"});
  CommentStyleBox2 = ChoiceBox({"Plain", "Italic", "Bold", "Underline"});
  auto* comment1 = new QWidget;
  comment1->setLayout(Row({CommentColorBox1, CommentStyleBox1}));
  auto* comment2 = new QWidget;
  comment2->setLayout(Row({CommentColorBox2, CommentStyleBox2}));
  // the first kind of comments in braces or quotes, the second those whose first character is "!"
  eqForm->addRow(QStringLiteral("{Comments} \"Comments\""), comment1);
  eqForm->addRow(QStringLiteral("{!Comments} \"!Comments\""), comment2);
  FuncNamesBox = ChoiceBox({"as typed", "in lower case", "in upper case"});
  KeywordBox = ChoiceBox({"as typed", "in lower case", "in upper case"});
  eqForm->addRow(QStringLiteral("Function names"), FuncNamesBox);
  eqForm->addRow(QStringLiteral("Keywords"), KeywordBox);
  WordwrapB = new QCheckBox(QStringLiteral("Wrap lines"));
  ShowLineBreakB = new QCheckBox(QStringLiteral("Show line breaks"));
  UniformcaseB = new QCheckBox(QStringLiteral("Display uniform case for variable names"));
  for (QCheckBox* box : {WordwrapB, ShowLineBreakB, UniformcaseB}) eqForm->addRow(box);
  TabWidthEdit = new QLineEdit;
  auto* tab = new QWidget;
  tab->setLayout(Row({TabWidthEdit, SpinPair("TabWidthSpin", TabWidthSpinUp, TabWidthSpinDown), new QLabel(sizeUnit)}));
  eqForm->addRow(QStringLiteral("Tab width"), tab);
  Pages->addTab(equations, QStringLiteral("Equations"));

  // ---- Printer
  auto* printer = new QGroupBox(QStringLiteral("Printer Display"));
  auto* printForm = new QFormLayout(printer);
  PFontBox = ChoiceBox({"Default", "Arial", "Times New Roman", "Courier New", "Symbol", "Century Schoolbook",
                        "Bookman Old Style", "MS Sans Serif"});
  SizePBox = ChoiceBox({"Default", "9", "10", "11", "12", "14", "16"});
  PSpacingBox = ChoiceBox({"Single", "1.5", "Double"});
  // The printer lists put Bold before Italic, the screen lists the other way round: a stored 1
  // means Bold here but Italic on the Equations page. The two sets of lists cannot share one
  // definition.
  PCommentsBox1 = ChoiceBox({"Plain", "Bold", "Italic", "Underline"});
  PCommentsBox2 = ChoiceBox({"Plain", "Bold", "Italic", "Underline"});
  PEnteredHiliteTableBox = ChoiceBox({"Plain", "Bold", "Italic"});
  PCalcHiliteTableBox = ChoiceBox({"Plain", "Bold", "Italic"});
  PrintIndentEqnsCB = new QCheckBox(QStringLiteral("Indent equations"));
  printForm->addRow(QStringLiteral("Font"), PFontBox);
  printForm->addRow(QStringLiteral("Size"), SizePBox);
  printForm->addRow(QStringLiteral("Spacing"), PSpacingBox);
  printForm->addRow(QStringLiteral("{Comments} \"Comments\""), PCommentsBox1);
  printForm->addRow(QStringLiteral("{!Comments} \"!Comments\""), PCommentsBox2);
  printForm->addRow(QStringLiteral("Entered table values"), PEnteredHiliteTableBox);
  printForm->addRow(QStringLiteral("Calculated table values"), PCalcHiliteTableBox);
  printForm->addRow(PrintIndentEqnsCB);
  Pages->addTab(printer, QStringLiteral("Printer"));

  // ---- Plots
  auto* plots = new QGroupBox(QStringLiteral("Plot Options"));
  auto* plotForm = new QFormLayout(plots);
  PWidth = new QLineEdit;
  PHeight = new QLineEdit;
  auto* width = new QWidget;
  width->setLayout(Row({PWidth, SpinPair("SpinWidth", SpinWidthUp, SpinWidthDown), new QLabel(sizeUnit)}));
  auto* height = new QWidget;
  height->setLayout(Row({PHeight, SpinPair("SpinHeight", SpinHeightUp, SpinHeightDown), new QLabel(sizeUnit)}));
  plotForm->addRow(QStringLiteral("Width"), width);
  plotForm->addRow(QStringLiteral("Height"), height);
  PlotFontBox = ChoiceBox({"Default", "Arial", "Times New Roman", "Courier New", "Symbol", "Century SchoolBk",
                           "Bookman Old Style", "MS Sans Serif"});
  SpinSize = new QSpinBox;
  SpinSize->setRange(4, 128);
  BoldBox = new QCheckBox(QStringLiteral("Bold"));
  ItalicBox = new QCheckBox(QStringLiteral("Italic"));
  auto* font = new QWidget;
  font->setLayout(Row({PlotFontBox, SpinSize, BoldBox, ItalicBox}));
  plotForm->addRow(QStringLiteral("Font"), font);
  SpinMajor = new QSpinBox;
  SpinMinor = new QSpinBox;
  // A spin box clamps what it is given, so a stored 12 appears as 10, and Shown then writes 10.
  // The same holds for the font size with its range of 4 to 128.
  for (QSpinBox* spin : {SpinMajor, SpinMinor}) spin->setRange(-10, 10);
  auto* ticks = new QWidget;
  ticks->setLayout(Row({new QLabel(QStringLiteral("Major")), SpinMajor, new QLabel(QStringLiteral("Minor")), SpinMinor}));
  plotForm->addRow(QStringLiteral("Tick size (pts)"), ticks);
  GridCheckBox = new QCheckBox(QStringLiteral("Show grids"));
  GridColorBox = ColorBox();
  auto* grid = new QWidget;
  grid->setLayout(Row({GridCheckBox, GridColorBox}));
  plotForm->addRow(QStringLiteral("Grid lines"), grid);
  BorderThin = new QRadioButton(QStringLiteral("thin"));
  BorderThick = new QRadioButton(QStringLiteral("thick"));
  // Radio buttons exclude each other among the children of one parent. The border pair and the
  // three copy formats share a page, so each group needs a container of its own; otherwise
  // choosing a border would clear the copy format.
  auto* border = new QWidget;
  border->setLayout(Row({BorderThin, BorderThick}));
  plotForm->addRow(QStringLiteral("Border"), border);
  ResolutionBox = ChoiceBox({"Default", "100 dpi", "300 dpi", "600 dpi", "1200 dpi"});
  ColorCB = new QCheckBox(QStringLiteral("Copy in color"));
  PictureRB = new QRadioButton(QStringLiteral("Picture"));
  BitmapRB = new QRadioButton(QStringLiteral("Bitmap"));
  BothRB = new QRadioButton(QStringLiteral("Both"));
  auto* copy = new QWidget;
  copy->setLayout(Row({ResolutionBox, ColorCB, new QLabel(QStringLiteral("Copy as")), PictureRB, BitmapRB, BothRB}));
  plotForm->addRow(QStringLiteral("Clipboard Copy"), copy);
  Pages->addTab(plots, QStringLiteral("Plots"));

  // ---- Complex
  auto* complex = new QGroupBox(QStringLiteral("Complex Numbers"));
  auto* complexList = new QVBoxLayout(complex);
  DoComplexBox = new QCheckBox(QStringLiteral("Do complex algebra"));
  IButton = new QRadioButton(QStringLiteral("i"));
  JButton = new QRadioButton(QStringLiteral("j"));
  complexList->addWidget(DoComplexBox);
  complexList->addLayout(Row({new QLabel(QStringLiteral("Imaginary operator symbol")), IButton, JButton}));
  complexList->addStretch();
  Pages->addTab(complex, QStringLiteral("Complex"));

  // ---- Directories
  auto* folders = new QGroupBox(QStringLiteral("Default Directories"));
  auto* folderForm = new QFormLayout(folders);
  // Edit refers to the dialog's member pointer itself, so the loop below can create a box and
  // store it in the right member in one step.
  struct TFolderRow {
    QLineEdit*& Edit;
    const char* Label;
    const char* Title;
  };
  for (const TFolderRow& row : {TFolderRow{FolderEdit1, "Default file folder", "Select Default File Folder"},
                                TFolderRow{FolderEdit2, "Additional user library folder", "Select User Library Folder"},
                                TFolderRow{FolderEdit3, "Default macro folder", "Select Macro File Folder"},
                                TFolderRow{FluidLibraryEdit, "Fluid-property library folder",
                                           "Select Fluid-Property Library Folder"}}) {
    row.Edit = new QLineEdit;
    // The lambda outlives the loop, so it captures this copy of the pointer and the converted
    // title by value; row refers to an element of a temporary list that is gone by the time Browse
    // is clicked.
    QLineEdit* edit = row.Edit;
    auto* browse = new QPushButton(QStringLiteral("Browse"));
    const QString title = QString::fromLatin1(row.Title);
    connect(browse, &QPushButton::clicked, this, [this, edit, title] {
      // An empty result means the choice was cancelled and leaves the text alone. A chosen folder
      // replaces the whole text, also in the fluid-property box, where several folders can be
      // typed.
      const QString chosen = QFileDialog::getExistingDirectory(this, title, edit->text());
      if (!chosen.isEmpty()) edit->setText(chosen);
    });
    auto* line = new QWidget;
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->addWidget(edit, 1);
    lineLayout->addWidget(browse);
    folderForm->addRow(QString::fromLatin1(row.Label), line);
  }
  Pages->addTab(folders, QStringLiteral("Directories"));
}

void TPreferencesDlg::Load() {
  // A reference and not a copy: the repairs below write to the global block at once, even if the
  // dialog is cancelled afterwards.
  TPreferences& p = Preferences;
  // Stored values outside their ranges are first repaired in the current block.
  if (p.Word(prefs::CopyResolution) < 0 || p.Word(prefs::CopyResolution) > 4) p.SetWord(prefs::CopyResolution, 0);
  const int minutes = p.Word(TPreferences::OffAutosaveMinutes);
  if (minutes < 0 || minutes > 999) p.SetWord(TPreferences::OffAutosaveMinutes, 0);
  // Copied after the repairs. Take falls back on the sizes and the tab width in this copy when
  // their boxes were left alone.
  loaded_ = p;

  // Plots
  const bool si = SizeSI();
  // A block without a plot size shows the size new plots are given then (300 by 200 pixels).
  const int width = p.Word(prefs::PlotWidth), height = p.Word(prefs::PlotHeight);
  // The shown text is remembered because it may stand for a size that is not stored: 49 is shown
  // as 300 and 50 as itself. Comparing texts later is what tells an untouched box from a typed
  // size.
  shownWidth_ = Text(commands::PlotSizeText(width >= 50 ? width : 300, PixelsPerInch, si));
  shownHeight_ = Text(commands::PlotSizeText(height >= 50 ? height : 200, PixelsPerInch, si));
  PWidth->setText(shownWidth_);
  PHeight->setText(shownHeight_);
  const commands::TPlotFontChoice font = commands::PlotFontOf(p);
  ShowItem(PlotFontBox, font.FontIndex);
  SpinSize->setValue(font.Size);
  BoldBox->setChecked(font.Bold);
  ItalicBox->setChecked(font.Italic);
  GridCheckBox->setChecked(p.Word(prefs::GridLines) == 0);
  ShowColor(GridColorBox, p.Word(prefs::GridColor));
  (p.Byte(prefs::ThickBorder) != 0 ? BorderThick : BorderThin)->setChecked(true);
  SpinMajor->setValue(p.Word(prefs::MajorTickSize));
  SpinMinor->setValue(p.Word(prefs::MinorTickSize));
  ColorCB->setChecked(p.Byte(prefs::CopyInColor) != 0);
  ShowItem(ResolutionBox, p.Word(prefs::CopyResolution));
  // 0 is picture, 1 is bitmap, and any other value selects both; Shown writes 2 for both.
  const int copyAs = p.Byte(TPreferences::OffClipboardCopyFormat);
  (copyAs == 0 ? PictureRB : copyAs == 1 ? BitmapRB : BothRB)->setChecked(true);

  // Equations, table styles and colours, screen font
  ShowColor(CommentColorBox1, p.Word(prefs::CommentColors));
  ShowColor(CommentColorBox2, p.Word(prefs::CommentColors + 2));
  // TextStyles starts a run of eight words, and the offsets count bytes, two to a word: +0 and +2
  // are the screen comment styles, +4 and +6 the printed ones, +8 and +10 the table colours, +12
  // and +14 the table styles. The two colours hold colour indexes and so go through ShowColor, the
  // others are item positions. Shown must use the same offsets.
  ShowItem(CommentStyleBox1, p.Word(prefs::TextStyles));
  ShowItem(CommentStyleBox2, p.Word(prefs::TextStyles + 2));
  ShowItem(PCommentsBox1, p.Word(prefs::TextStyles + 4));
  ShowItem(PCommentsBox2, p.Word(prefs::TextStyles + 6));
  ShowColor(EnteredTableColorBox, p.Word(prefs::TextStyles + 8));
  ShowColor(CalculatedTableColorBox, p.Word(prefs::TextStyles + 10));
  ShowItem(EnteredTableStyleBox, p.Word(prefs::TextStyles + 12));
  ShowItem(CalculatedTableStyleBox, p.Word(prefs::TextStyles + 14));
  WordwrapB->setChecked(p.Byte(prefs::WordWrapEquations) != 0);
  ShowLineBreakB->setChecked(p.Byte(prefs::ShowLineBreaks) != 0);
  // Set by hand because the toggled signal is connected only after Load has run.
  ShowLineBreakB->setEnabled(WordwrapB->isChecked());
  ShowItem(SFontBox, p.Word(prefs::ScreenFontIndex));
  ShowItem(SizeSBox, p.Word(prefs::ScreenFontSize));
  // When no width is stored the text shows the default, and shownTab_ lets Take recognise that
  // text as untouched.
  shownTab_ = Text(commands::TabWidthText(commands::TabWidthOrDefault(p.Word(prefs::TabWidth), si), PixelsPerInch, si));
  TabWidthEdit->setText(shownTab_);

  // Printer
  ShowItem(PFontBox, p.Word(prefs::PrinterFontIndex));
  ShowItem(SizePBox, p.Word(prefs::PrinterFontSize));
  ShowItem(PSpacingBox, p.Word(prefs::PrintLineSpacing));
  ShowItem(PEnteredHiliteTableBox, p.Word(prefs::PrintEnteredStyle));
  ShowItem(PCalcHiliteTableBox, p.Word(prefs::PrintCalculatedStyle));
  PrintIndentEqnsCB->setChecked(p.Byte(prefs::PrintIndentLines) != 0);

  // Options
  const commands::TPreferenceOptions o = commands::PreferenceOptionsOf(p);
  MinuteEd->setValue(o.AutosaveMinutes);
  AutosaveCB->setChecked(o.AutosaveMinutes > 0);
  FileListBox->setChecked(o.RecentFiles);
  WarningsB->setChecked(o.Warnings);
  SubscriptsB->setChecked(o.Subscripts);
  ResUnitsCB->setChecked(o.AutoCheckUnits);
  AllowEqualB->setChecked(p.Byte(prefs::AllowEqualInRoutines) != 0);
  LocalVarsB->setChecked(p.Byte(TPreferences::OffShowRoutineValues) != 0);
  HideSolutionB->setChecked(p.Byte(prefs::HideSolutionAfterChange) != 0);
  TableSumRowB->setChecked(p.Byte(TPreferences::OffTableSumRow) != 0);
  UseArrayWindowB->setChecked(p.UseArraysWindow());
  // The stored byte says hide, the box says display, so the value is inverted here and again in
  // Shown.
  SpeedbarCB->setChecked(p.Byte(TPreferences::OffHideSpeedbar) == 0);
  ShowItem(FuncNamesBox, p.Byte(prefs::FunctionNameCase));
  ShowItem(KeywordBox, p.Byte(prefs::KeywordCase));
  UniformcaseB->setChecked(p.Byte(prefs::UniformVariableCase) != 0);

  // Complex
  DoComplexBox->setChecked(p.ComplexMode());
  (p.Byte(TPreferences::OffImaginaryJ) != 0 ? JButton : IButton)->setChecked(true);

  // Directories
  while (FolderList.size() < 3) FolderList.emplace_back();
  // The padding just above guarantees that indexes 0 to 2 exist, with empty names for missing
  // folders. Take writes back a list of exactly three.
  FolderEdit1->setText(platform::FromWindows1252(FolderList[0]));
  FolderEdit2->setText(platform::FromWindows1252(FolderList[1]));
  FolderEdit3->setText(platform::FromWindows1252(FolderList[2]));
  FluidLibraryEdit->setText(platform::FromWindows1252(JoinFolders(FluidLibraryFolders)));
  FluidLibraryEdit->setToolTip(QStringLiteral("The folder holding REFP32.DLL for VEZUREZ6; several separated by \";\""));
}

// Finds the page that contains the box and brings it to the front before focusing, since the box
// may be on a tab that is not showing. The text is selected so that typing replaces it.
void TPreferencesDlg::Refuse(QLineEdit* edit) {
  for (int i = 0; i < Pages->count(); ++i)
    if (Pages->widget(i)->isAncestorOf(edit)) Pages->setCurrentIndex(i);
  edit->selectAll();
  edit->setFocus();
  RateLimitedBeep();
}

// The preferences block as the pages show it, over the current one (with the plot sizes and the tab width
// as given).
TPreferences TPreferencesDlg::Shown(int width, int height, int tabWidth) const {
  // Starts from the current block, so that settings without a widget keep their values. Nothing
  // global is written; the constructor uses the result as the baseline and Take assigns it.
  TPreferences p = Preferences;
  // Plots
  p.SetWord(prefs::MajorTickSize, static_cast<std::int16_t>(SpinMajor->value()));
  p.SetWord(prefs::MinorTickSize, static_cast<std::int16_t>(SpinMinor->value()));
  p.SetWord(prefs::PlotWidth, static_cast<std::int16_t>(width));
  p.SetWord(prefs::PlotHeight, static_cast<std::int16_t>(height));
  p.SetByte(prefs::CopyInColor, ColorCB->isChecked() ? 1 : 0);
  p.SetWord(prefs::CopyResolution, static_cast<std::int16_t>(ResolutionBox->currentIndex()));
  p.SetByte(TPreferences::OffClipboardCopyFormat, PictureRB->isChecked() ? 0 : BitmapRB->isChecked() ? 1 : 2);
  p.SetByte(prefs::ThickBorder, BorderThick->isChecked() ? 1 : 0);
  commands::SetPlotFont(p, {PlotFontBox->currentIndex(), SpinSize->value(), BoldBox->isChecked(), ItalicBox->isChecked()});
  // The stored word is inverted: 0 means the grid is shown and -1 that it is not. Load tests for 0
  // accordingly.
  p.SetWord(prefs::GridLines, GridCheckBox->isChecked() ? 0 : -1);
  p.SetWord(prefs::GridColor, static_cast<std::int16_t>(ColorShown(GridColorBox)));
  // Equations, tables, screen font
  p.SetWord(prefs::CommentColors, static_cast<std::int16_t>(ColorShown(CommentColorBox1)));
  p.SetWord(prefs::CommentColors + 2, static_cast<std::int16_t>(ColorShown(CommentColorBox2)));
  p.SetWord(prefs::TextStyles, static_cast<std::int16_t>(CommentStyleBox1->currentIndex()));
  p.SetWord(prefs::TextStyles + 2, static_cast<std::int16_t>(CommentStyleBox2->currentIndex()));
  p.SetByte(prefs::WordWrapEquations, WordwrapB->isChecked() ? 1 : 0);
  p.SetByte(prefs::ShowLineBreaks, ShowLineBreakB->isChecked() ? 1 : 0);
  p.SetWord(prefs::TextStyles + 8, static_cast<std::int16_t>(ColorShown(EnteredTableColorBox)));
  p.SetWord(prefs::TextStyles + 10, static_cast<std::int16_t>(ColorShown(CalculatedTableColorBox)));
  p.SetWord(prefs::TextStyles + 12, static_cast<std::int16_t>(EnteredTableStyleBox->currentIndex()));
  p.SetWord(prefs::TextStyles + 14, static_cast<std::int16_t>(CalculatedTableStyleBox->currentIndex()));
  p.SetWord(prefs::ScreenFontIndex, static_cast<std::int16_t>(SFontBox->currentIndex()));
  p.SetWord(prefs::ScreenFontSize, static_cast<std::int16_t>(SizeSBox->currentIndex()));
  // No widget stands for this byte; it is cleared whenever a block is built. The baseline comes
  // from this function too, so the clearing does not count as a change.
  p.SetByte(TPreferences::OffDefaultUseRichardson, 0);
  p.SetWord(prefs::TabWidth, static_cast<std::int16_t>(tabWidth));
  // Printer
  p.SetWord(prefs::PrinterFontIndex, static_cast<std::int16_t>(PFontBox->currentIndex()));
  p.SetWord(prefs::PrinterFontSize, static_cast<std::int16_t>(SizePBox->currentIndex()));
  p.SetWord(prefs::PrintLineSpacing, static_cast<std::int16_t>(PSpacingBox->currentIndex()));
  p.SetWord(prefs::TextStyles + 4, static_cast<std::int16_t>(PCommentsBox1->currentIndex()));
  p.SetWord(prefs::TextStyles + 6, static_cast<std::int16_t>(PCommentsBox2->currentIndex()));
  p.SetWord(prefs::PrintEnteredStyle, static_cast<std::int16_t>(PEnteredHiliteTableBox->currentIndex()));
  p.SetWord(prefs::PrintCalculatedStyle, static_cast<std::int16_t>(PCalcHiliteTableBox->currentIndex()));
  p.SetByte(prefs::PrintIndentLines, PrintIndentEqnsCB->isChecked() ? 1 : 0);
  // Options
  commands::TPreferenceOptions o;
  // Zero minutes stands for autosave being off. With the box unchecked and 15 in the spin box, 0
  // is stored and the 15 is dropped.
  o.AutosaveMinutes = AutosaveCB->isChecked() ? MinuteEd->value() : 0;
  o.RecentFiles = FileListBox->isChecked();
  o.Warnings = WarningsB->isChecked();
  o.Subscripts = SubscriptsB->isChecked();
  o.AutoCheckUnits = ResUnitsCB->isChecked();
  commands::SetPreferenceOptions(p, o);
  p.SetByte(TPreferences::OffHideSpeedbar, SpeedbarCB->isChecked() ? 0 : 1);
  p.SetByte(prefs::AllowEqualInRoutines, AllowEqualB->isChecked() ? 1 : 0);
  p.SetByte(TPreferences::OffShowRoutineValues, LocalVarsB->isChecked() ? 1 : 0);
  p.SetByte(prefs::HideSolutionAfterChange, HideSolutionB->isChecked() ? 1 : 0);
  p.SetByte(TPreferences::OffTableSumRow, TableSumRowB->isChecked() ? 1 : 0);
  p.SetByte(TPreferences::OffUseArraysWindow, UseArrayWindowB->isChecked() ? 1 : 0);
  p.SetByte(prefs::FunctionNameCase, static_cast<std::uint8_t>(FuncNamesBox->currentIndex()));
  p.SetByte(prefs::KeywordCase, static_cast<std::uint8_t>(KeywordBox->currentIndex()));
  
  p.SetByte(prefs::UniformVariableCase, UniformcaseB->isChecked() ? 1 : 0);
  p.SetComplexMode(DoComplexBox->isChecked());
  p.SetByte(TPreferences::OffImaginaryJ, JButton->isChecked() ? 1 : 0);
  return p;
}

// All three typed values are checked before anything global is written, so a false result leaves
// the settings as they were and the dialog open at the refused box. The steps after the checks
// have no way to refuse.
bool TPreferencesDlg::Take() {
  const bool si = SizeSI();
  // A size is taken only when its text was changed: a block without a plot size (0) keeps it.
  int width = loaded_.Word(prefs::PlotWidth), height = loaded_.Word(prefs::PlotHeight);
  // A box still showing the spun text takes the pixels kept with it. Untouched text fails both
  // conditions and leaves the loaded value, so a stored 0 shown as 300 pixels is written back as
  // 0. Anything else must read as a size, which PlotSizeOf puts into width.
  if (!spunWidthText_.isEmpty() && PWidth->text().trimmed() == spunWidthText_) {
    width = spunWidth_;
  } else if (PWidth->text().trimmed() != shownWidth_ &&
             !commands::PlotSizeOf(PWidth->text().toStdString(), PixelsPerInch, si, width)) {
    Refuse(PWidth);
    return false;
  }
  // The height follows the same three cases as the width, with its own spun and shown texts.
  if (!spunHeightText_.isEmpty() && PHeight->text().trimmed() == spunHeightText_) {
    height = spunHeight_;
  } else if (PHeight->text().trimmed() != shownHeight_ &&
             !commands::PlotSizeOf(PHeight->text().toStdString(), PixelsPerInch, si, height)) {
    Refuse(PHeight);
    return false;
  }
  // The tab width is taken only when its text was changed, so that a stored 0 (not set) stays 0.
  int tabWidth = loaded_.Word(prefs::TabWidth);
  if (TabWidthEdit->text().trimmed() != shownTab_ &&
      !commands::TabWidthOf(TabWidthEdit->text().toStdString(), PixelsPerInch, si, tabWidth)) {
    Refuse(TabWidthEdit);
    return false;
  }

  // Both copies are taken before the angle question and the assignment below: the table step needs
  // the old block to compare with, and the change test needs the old units.
  const TPreferences before = Preferences;
  const TUnitSettings unitsBefore = UnitSettings;
  TPreferences p = Shown(width, height, tabWidth);
  // Complex: radians are offered when complex algebra is chosen while angles are in degrees.
  if (p.ComplexMode() && UnitSettings.AngleUnit == 0 &&
      ShowMessageBox(MessageTextOf(msg::UnitSettingAnglesUnit), 6, false) == 6)
    commands::SetAngleUnit(UnitSettings, 1);
  // The new block is in place before the calls below, which are handed the global block or read
  // the settings from it.
  Preferences = p;
  commands::ApplyComplexPreferences(Preferences);
  // Directories
  FolderList = {platform::ToWindows1252(FolderEdit1->text()), platform::ToWindows1252(FolderEdit2->text()),
                platform::ToWindows1252(FolderEdit3->text())};
  // Reverses the join made in Load. The folders are not part of the comparison below, so changing
  // only a folder does not mark the problem as changed.
  FluidLibraryFolders = SplitFolders(platform::ToWindows1252(FluidLibraryEdit->text()));

  // The preferences (and the angle unit complex algebra may set) are kept with the problem: an OK that
  // changed none of them on the pages leaves the problem as it was (the windows' redrawing below included).
  const bool changed = !(Preferences == shownAtStart_) || !(UnitSettings == unitsBefore);
  // Read before the windows are refreshed, because that refreshing may clear the flag.
  const bool unchangedBefore = ProblemUnchanged;
  // The open tables take the Sum-row and Arrays-window options at once.
  commands::ApplyTablePreferences(before);
  table_windows::SyncTableWindows();
  // Calling an empty std::function throws, hence the test.
  if (applied_) applied_();
  // The windows take the new display settings.
  if (TEquationEditor* editor = CurrentNeighbours().Editor) editor->SetFontInfo();
  // The Solution window lays itself out again from its start; every other window repaints.
  for (QWidget* w : QApplication::allWidgets()) {
    // allWidgets lists the child widgets as well as the windows, hidden ones included, so forms
    // embedded in another window are reached too.
    if (auto* solution = dynamic_cast<results::TSolutionForm*>(w)) solution->ResetDisplay();
    // the table windows take the screen font and the styles of entered and calculated values
    if (auto* table = dynamic_cast<table_windows::TTableWindow*>(w)) table->Repaint();
    w->update();
  }
  // The flag stays true only if it was true before and the pages changed nothing. A problem that
  // was already changed stays changed even when this OK altered no setting.
  ProblemUnchanged = unchangedBefore && !changed;
  return true;
}

// Text refused by Take keeps the dialog open with the box selected.
void TPreferencesDlg::accept() {
  if (Take()) QDialog::accept();
}

// Takes the settings first, since StorePreferencesAsDefaults is passed nothing and has to find
// them in the global state. The base accept is called because the dialog's own would run Take a
// second time and could ask the angle question again.
void TPreferencesDlg::StoreClick() {
  if (!Take()) return;
  commands::StorePreferencesAsDefaults();
  QDialog::accept();
}

}  // namespace qor::settings_dialogs
