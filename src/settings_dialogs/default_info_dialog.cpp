/*
 * Builds a grid of 26 rows over the global DefaultVarInfo table and edits that table in place,
 * keeping a copy from construction to restore on Cancel and to compare on OK. Typed text goes from
 * CellChanged to EnterCell, which parses, checks and stores one field before FillRow redraws the
 * row; style and digits change through popup menus instead. Text that is no number leaves its cell
 * pending, and OK and Store refuse until that is settled. Apply must run before Finish, because it
 * compares the table with the snapshot that Finish overwrites.
 */
#include "settings_dialogs/default_info_dialog.h"

#include <filesystem>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "commands/default_var_info.h"
#include "commands/settings_changes.h"
#include "core/file_dialogs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/services.h"
#include "driver/window_services.h"
#include "files/defaults_file.h"
#include "platform/text_codec.h"
#include "results/solution_form.h"
#include "window_kit/modal_dialog.h"

namespace qor::settings_dialogs {

namespace {

QString Text(const std::string& text) { return platform::FromWindows1252(text); }

// The table is indexed by letter number from 1, the grid by row from 0: row 0 (A) is entry 1 and
// row 25 (Z) entry 26. The callers check the row.
TDefaultVarInfo& Row(int row) { return DefaultVarInfo[static_cast<std::size_t>(row + 1)]; }

const char* StyleLetter(std::uint8_t style) {
  switch (style) {
    case StyleExponential: return "E";
    case StyleFixed: return "F";
    case StyleHidden: return "H";
    default: return "A";
  }
}

constexpr const char* DviFilter = "Default Var Info (*.dvi)|*.dvi";

}  // namespace

// The snapshot is copied here, before any cell can be edited, since every later edit goes straight
// into DefaultVarInfo.
TDVarInfoDlg::TDVarInfoDlg(QWidget* parent) : QDialog(parent), snapshot_(DefaultVarInfo) {
  setWindowTitle(QStringLiteral("Default Variable Information"));
  setObjectName(QStringLiteral("DVarInfoDlg"));
  auto* layout = new QHBoxLayout(this);
  Grid = new QTableWidget(26, 7, this);
  Grid->setHorizontalHeaderLabels({QStringLiteral("First Letter"), QStringLiteral("Guess"), QStringLiteral("Lower"),
                                   QStringLiteral("Upper"), QStringLiteral("Display"), QString(),
                                   QStringLiteral("Units")});
  Grid->verticalHeader()->hide();
  Grid->setColumnWidth(ColLetter, 64);
  for (int c = ColGuess; c <= ColUpper; ++c) Grid->setColumnWidth(c, 85);
  Grid->setColumnWidth(ColStyle, 40);
  Grid->setColumnWidth(ColDigits, 24);
  Grid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(Grid);
  auto* buttons = new QVBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"));
  StoreBtn = new QPushButton(QStringLiteral("Store"));
  LoadBtn = new QPushButton(QStringLiteral("Load"));
  for (QPushButton* b : {OKBtn, CancelBtn, StoreBtn, LoadBtn}) {
    // Push buttons in a QDialog are auto-default unless told otherwise; switching that off keeps
    // OK the one button that Enter presses, whichever button was focused last.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  OKBtn->setDefault(true);
  buttons->addStretch();
  layout->addLayout(buttons);
  resize(560, 560);
  filling_ = true;
  for (int row = 0; row < 26; ++row) FillRow(row);
  filling_ = false;
  // headers and values shown whole, the dialog as wide as the columns need
  results::FitGridColumns(*Grid);
  results::FitDialogToGrid(*this, *Grid);
  Grid->setCurrentCell(0, ColGuess);
  // Connected after the first fill, so building the rows is not taken for typing; later redraws
  // are screened by filling_.
  connect(Grid, &QTableWidget::cellChanged, this, [this](int row, int column) { CellChanged(row, column); });
  connect(Grid, &QTableWidget::cellPressed, this, [this](int row, int column) { CellPressed(row, column); });
  connect(OKBtn, &QPushButton::clicked, this, &TDVarInfoDlg::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TDVarInfoDlg::reject);
  connect(StoreBtn, &QPushButton::clicked, this, &TDVarInfoDlg::StoreClick);
  connect(LoadBtn, &QPushButton::clicked, this, &TDVarInfoDlg::LoadClick);
}

// Replaces all seven items of the row from the stored entry, which also discards any text typed
// but not stored. The earlier value of filling_ is put back at the end, so a call made during a
// larger fill does not end that fill's guard.
void TDVarInfoDlg::FillRow(int row) {
  const bool was = filling_;
  filling_ = true;
  const TDefaultVarInfo& d = Row(row);
  const auto set = [&](int column, const std::string& text, bool editable, Qt::Alignment align) {
    auto* item = new QTableWidgetItem(Text(text));
    // Read-only cells stay enabled because the view reports presses only on enabled cells, and
    // CellPressed opens the style and digits menus from them.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (editable) flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
    item->setFlags(flags);
    item->setTextAlignment(align | Qt::AlignVCenter);
    Grid->setItem(row, column, item);
  };
  set(ColLetter, std::string(1, static_cast<char>('A' + row)), false, Qt::AlignHCenter);
  set(ColGuess, FormatNumber(TNumberFormat{d.Style, d.Digits}, d.Guess), true, Qt::AlignRight);
  set(ColLower, commands::LimitText(d.Lower), true, Qt::AlignRight);
  set(ColUpper, commands::LimitText(d.Upper), true, Qt::AlignRight);
  set(ColStyle, StyleLetter(d.Style), false, Qt::AlignLeft);
  set(ColDigits, std::to_string(d.Digits), false, Qt::AlignLeft);
  // Grey matches CellPressed, which offers no digits menu under the automatic style; the stored
  // count is kept.
  if (d.Style == StyleAutomatic) Grid->item(row, ColDigits)->setForeground(Qt::gray);
  set(ColUnits, d.Units, true, Qt::AlignLeft);
  filling_ = was;
}

void TDVarInfoDlg::CellChanged(int row, int column) {
  if (filling_) return;
  EnterCell(row, column, platform::ToWindows1252(Grid->item(row, column)->text()));
}

// Units are stored as text, the three number columns are parsed and range checked, and any other
// column is simply redrawn from the table. The result is true only when the entry was stored.
bool TDVarInfoDlg::EnterCell(int row, int column, const std::string& text) {
  if (row < 0 || row >= 26) return false;
  TDefaultVarInfo& d = Row(row);
  if (column == ColUnits) {
    d.Units = text.substr(0, 30);
    FillRow(row);
    return true;
  }
  if (column < ColGuess || column > ColUpper) {
    FillRow(row);
    return false;
  }
  bool ok = false;
  const Extended value = ParseReal(text, ok);
  // No FillRow runs here, so the grid keeps showing the typed text while CellPressed leads the
  // user back to it.
  if (!ok) {
    // The cell waits for a number; the field keeps its value.
    pendingRow_ = row;
    pendingColumn_ = column;
    RateLimitedBeep();
    return false;
  }
  pendingRow_ = pendingColumn_ = -1;
  // The value is stored first and the row checked as a whole afterwards; this copy undoes
  // whichever field was changed.
  const TDefaultVarInfo before = d;
  switch (column) {
    case ColGuess: d.Guess = value; break;
    case ColLower: d.Lower = value; break;
    default: d.Upper = value; break;
  }
  // Equality is allowed. With guess 1, lower 0 and upper 10, typing 5 as the lower limit gives 1 <
  // 5 and is refused, while typing 1 passes.
  if (d.Lower > d.Upper || d.Guess < d.Lower || d.Guess > d.Upper) {
    // A lower limit above the upper one or a guess outside the limits: the entry is refused.
    MessageParams[1] = std::string(1, static_cast<char>('A' + row));
    MessageParams[2] = FormatNumber(TNumberFormat{StyleAutomatic, 4}, d.Guess);
    MessageParams[3] = commands::LimitText(d.Lower);
    MessageParams[4] = commands::LimitText(d.Upper);
    ShowMessageBox(MessageTextOf(msg::GuessValueNotWithinSpecified), MsgError, true);
    // Restored only after the message was filled, so that the message shows the refused value.
    d = before;
    FillRow(row);
    return false;
  }
  FillRow(row);
  return true;
}

void TDVarInfoDlg::SetRowStyle(int row, std::uint8_t style) {
  if (row < 0 || row >= 26 || style > StyleAutomatic) return;
  Row(row).Style = style;
  FillRow(row);
}

// Accepts 0 to 9 under any style; the block on the automatic style is in CellPressed alone.
void TDVarInfoDlg::SetRowDigits(int row, int digits) {
  if (row < 0 || row >= 26 || digits < 0 || digits > 9) return;
  Row(row).Digits = static_cast<std::int16_t>(digits);
  FillRow(row);
}

// While a cell is pending, a press elsewhere moves the current cell back to it and opens no menu.
void TDVarInfoDlg::CellPressed(int row, int column) {
  if (pendingRow_ >= 0 && (row != pendingRow_ || column != pendingColumn_)) {
    Grid->setCurrentCell(pendingRow_, pendingColumn_);
    return;
  }
  if (column != ColStyle && column != ColDigits) return;
  QMenu menu(this);
  const TDefaultVarInfo& d = Row(row);
  if (column == ColStyle) {
    const std::pair<const char*, std::uint8_t> styles[] = {
        {"&Auto", StyleAutomatic}, {"&Fixed decimal", StyleFixed}, {"&Exponential", StyleExponential}, {"&Hidden", StyleHidden}};
    for (const auto& [text, style] : styles) {
      QAction* a = menu.addAction(QString::fromLatin1(text));
      a->setCheckable(true);
      a->setChecked(d.Style == style);
      // The init-capture copies the structured binding, which C++17 does not let a lambda capture
      // by name.
      connect(a, &QAction::triggered, this, [this, row, style = style] { SetRowStyle(row, style); });
    }
  } else {
    if (d.Style == StyleAutomatic) return;
    for (int digits = 0; digits <= 9; ++digits) {
      QAction* a = menu.addAction(QString::number(digits));
      a->setCheckable(true);
      a->setChecked(d.Digits == digits);
      connect(a, &QAction::triggered, this, [this, row, digits] { SetRowDigits(row, digits); });
    }
  }
  // The item's rectangle is in viewport coordinates, so the viewport, not the grid, maps it to the
  // screen. exec returns after the chosen action has run, so the menu can live on the stack.
  menu.exec(Grid->viewport()->mapToGlobal(Grid->visualItemRect(Grid->item(row, column)).topLeft()));
}

// Both steps compare the snapshot with the edited table. Without a unit no variables are touched,
// but a macro being recorded still gets its lines.
bool TDVarInfoDlg::Apply() {
  if (pendingRow_ >= 0) {
    RateLimitedBeep();
    Grid->setCurrentCell(pendingRow_, pendingColumn_);
    return false;
  }
  if (TModuleRecord* unit = UnitOfLastCalculation(); unit != nullptr)
    commands::ApplyDefaultVarInfoChanges(snapshot_, DefaultVarInfo, *unit);
  if (RecordingMacro)
    for (const std::string& line : commands::DefVarInfoMacroLines(snapshot_, DefaultVarInfo)) RecordMacroLine(line);
  return true;
}

// Calls the base accept, because the dialog's own would run Apply again.
void TDVarInfoDlg::Finish() {
  snapshot_ = DefaultVarInfo;
  ProblemUnchanged = false;
  // The Solution window shows the new display formats.
  if (parentWidget() != nullptr)
    for (results::TSolutionForm* solution : parentWidget()->window()->findChildren<results::TSolutionForm*>())
      if (solution->isVisible()) solution->ResetDisplay();
  QDialog::accept();
}

void TDVarInfoDlg::accept() {
  if (!Apply()) return;
  Finish();
}

// Puts the whole table back, which also undoes rows read by LoadFile. Escape ends up here too.
void TDVarInfoDlg::reject() {
  DefaultVarInfo = snapshot_;
  pendingRow_ = pendingColumn_ = -1;
  QDialog::reject();
}

// A failed write leaves the dialog open with nothing applied. The pending test comes first, so
// Apply further down has no reason to fail and its result is not looked at.
bool TDVarInfoDlg::StoreFile(const std::string& name) {
  if (pendingRow_ >= 0) {
    // Nothing is stored while a cell waits for a number.
    RateLimitedBeep();
    Grid->setCurrentCell(pendingRow_, pendingColumn_);
    return false;
  }
  if (!commands::WriteDviFile(name, DefaultVarInfo)) return false;
  DefaultVarInfoFileName = name.substr(0, 128);
  AddSearchDirectory(std::filesystem::path(name).parent_path().string());
  Apply();
  Finish();
  return true;
}

// Reads straight into the live table but leaves the snapshot alone, so Cancel still returns to the
// values from before the load and OK sees the loaded rows as changes.
bool TDVarInfoDlg::LoadFile(const std::string& name) {
  if (!commands::ReadDviFile(name, DefaultVarInfo)) return false;
  DefaultVarInfoFileName = name.substr(0, 128);
  AddSearchDirectory(std::filesystem::path(name).parent_path().string());
  // The redraw replaces the text that was waiting, so no cell is pending any more.
  pendingRow_ = pendingColumn_ = -1;
  for (int row = 0; row < 26; ++row) FillRow(row);
  return true;
}

void TDVarInfoDlg::StoreClick() {
  TFileDialogRequest request;
  request.Title = "Store Default Variable Information";
  request.Filter = DviFilter;
  request.DefaultExtension = "DVI";
  // The defaults the program came with (in its own folder, read only when installed) are never written
  // over: Store proposes the user's own copy, which the next start reads in their place.
  request.InitialName = DefaultVarInfoFileName;
  // With an error code, equivalent answers false instead of throwing when a folder cannot be
  // examined; the remembered name is then proposed.
  std::error_code ec;
  const std::filesystem::path current(DefaultVarInfoFileName);
  if (DefaultVarInfoFileName.empty() ||
      (!ProgramFolder.empty() && std::filesystem::equivalent(current.parent_path(), ProgramFolder, ec)))
    request.InitialName = DefaultVarInfoStoreName();
  request.Save = true;
  const std::string name = FileDialogs().Choose(request);
  if (!name.empty()) StoreFile(name);
}

void TDVarInfoDlg::LoadClick() {
  TFileDialogRequest request;
  request.Title = "Load Default Variable Information";
  request.Filter = DviFilter;
  request.DefaultExtension = "DVI";
  request.InitialName = DefaultVarInfoFileName;
  const std::string name = FileDialogs().Choose(request);
  if (!name.empty()) LoadFile(name);
}

}  // namespace qor::settings_dialogs
