#include "shell/calculation_windows.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/problem_state.h"
#include "core/number_text.h"
#include "platform/text_codec.h"
#include "platform/widgets/qt_services.h"

namespace qor::shell {

namespace {

QLabel* BoldLabel(const QString& text, const QColor& colour = Qt::black) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
  return label;
}

QString Text(const std::string& text) { return platform::FromWindows1252(text); }

}  // namespace

// ---- Compiling -------------------------------------------------------------------------------------

TCompilingForm::TCompilingForm(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("Compiling"));
  setFixedSize(219, 88);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* label = BoldLabel(QStringLiteral("Compiling line "));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LineL = BoldLabel(QStringLiteral("0"));
  row->addWidget(label);
  row->addWidget(LineL);
  layout->addLayout(row);
  OKBtn = new QPushButton(QStringLiteral("Abort"));
  layout->addWidget(OKBtn, 0, Qt::AlignHCenter);
  connect(OKBtn, &QPushButton::pressed, this, [this] { abortClicked_ = true; });
}

void TCompilingForm::Show() {
  abortClicked_ = false;
  show();
}

void TCompilingForm::Hide() { hide(); }

void TCompilingForm::ShowLine(std::int32_t line) { LineL->setText(QString::number(line)); }

bool TCompilingForm::AbortClicked() {
  const bool clicked = abortClicked_;
  abortClicked_ = false;
  return clicked;
}

// ---- Progress --------------------------------------------------------------------------------------

TProgressForm::TProgressForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setWindowTitle(Text(Caption));
  auto* layout = new QVBoxLayout(this);
  SubProgram = BoldLabel(QString(), Qt::red);
  SubProgram->setAlignment(Qt::AlignHCenter);
  layout->addWidget(SubProgram);
  auto* figures = new QGridLayout;
  const auto add = [&](int row, const QString& caption, QLabel*& value, const QColor& colour, QList<QWidget*>* group) {
    auto* label = BoldLabel(caption, colour);
    value = BoldLabel(QString(), colour);
    figures->addWidget(label, row, 0, Qt::AlignRight);
    figures->addWidget(value, row, 1);
    if (group != nullptr) *group << label << value;
  };
  add(0, QStringLiteral("Block "), BlockV, Qt::blue, &iterationWidgets_);
  add(1, QStringLiteral("Iteration"), LabelRight, Qt::blue, &iterationWidgets_);
  add(2, QStringLiteral("Function calls = "), FuncCallsV, Qt::black, &minMaxWidgets_);
  add(3, QStringLiteral("Elapsed time = "), Seconds, Qt::black, nullptr);
  add(4, QStringLiteral("Maximum residual = "), ResidualV, Qt::black, &iterationWidgets_);
  add(5, QStringLiteral("Maximum variable change = "), VarChangeV, Qt::black, &iterationWidgets_);
  MinMaxVar = BoldLabel(QString(), QColor(0, 128, 0));
  MinMaxVal = BoldLabel(QString(), QColor(0, 128, 0));
  figures->addWidget(MinMaxVar, 6, 0, Qt::AlignRight);
  figures->addWidget(MinMaxVal, 6, 1);
  minMaxWidgets_ << MinMaxVar << MinMaxVal;
  layout->addLayout(figures);
  Summary = BoldLabel(QString(), Qt::blue);
  Summary->setAlignment(Qt::AlignHCenter);
  layout->addWidget(Summary);
  auto* buttons = new QHBoxLayout;
  Abort = new QPushButton(QStringLiteral("Abort"));
  Continue = new QPushButton(QStringLiteral("Continue"));
  Continue->setDefault(true);
  buttons->addWidget(Abort);
  buttons->addWidget(Continue);
  layout->addLayout(buttons);
  Grid = new QTableWidget(0, 2);
  Grid->horizontalHeader()->setVisible(false);
  Grid->verticalHeader()->setVisible(false);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setColumnWidth(0, 168);
  Grid->setColumnWidth(1, 168);
  Grid->setFixedWidth(2 * 168 + 4);
  Grid->setEnabled(false);
  layout->addWidget(Grid);
  // The window is as large as what it shows: the parts hidden for a calculation (the grid, the search's
  // figures, the completion summary) take no room, and nothing is left empty above or below the rest.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(Abort, &QPushButton::clicked, this, [this] { AbortClick(); });
  connect(Continue, &QPushButton::clicked, this, [this] { ContinueClick(); });
  AnswerContinueAtOnce = false;
}

std::unique_ptr<TProgressDlg> TProgressForm::Make() {
  // The engine owns the dialog (it releases it after each calculation): no Qt parent may delete it too.
  auto form = std::make_unique<TProgressForm>(nullptr);
  form->FormCreate();
  return form;
}

void TProgressForm::Show() {
  // The calculation's mode: a silent, hidden or command-server calculation shows no window.
  if (!Mode.Silent && !Mode.Server && !Mode.Hidden) {
    RepaintLabels();
    PlaceCentred();
    show();
  }
  TProgressDlg::Show();
  RepaintLabels();
}

void TProgressForm::PlaceCentred() {
  // centred on the screen of the window the user works in, whatever window managers do with a window
  // that has no parent (the engine owns this one)
  layout()->activate();
  adjustSize();
  QScreen* screen = nullptr;
  if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != this) screen = active->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QSize size = frameGeometry().size().expandedTo(this->size());
  move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
  placedPos_ = pos();
  placedSize_ = this->size();
}

void TProgressForm::BringToFront() {
  if (!isVisible()) show();
  raise();
  activateWindow();
}

void TProgressForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    AbortClick();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TProgressForm::reject() { AbortClick(); }

void TProgressForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) FormDeactivate();
  QDialog::changeEvent(event);
}

void TProgressForm::ProcessMessages() {
  ++MessagePumps;
  RepaintLabels();
  // the calculation's pump: the keys it lets through are the calculation's (Esc cancels it)
  platform::PumpCalculationEvents();
}

void TProgressForm::RepaintLabels() {
  setWindowTitle(Text(Caption));
  SubProgram->setText(Text(SubProgramText));
  BlockV->setText(Text(BlockText));
  LabelRight->setText(Text(IterationText));
  ResidualV->setText(Text(ResidualText));
  VarChangeV->setText(Text(ChangeText));
  Seconds->setText(Text(SecondsText));
  FuncCallsV->setText(Text(FuncCallsText));
  MinMaxVar->setText(Text(MinMaxVarText));
  MinMaxVal->setText(Text(MinMaxValText));
  Summary->setText(Text(SummaryLabel));
  Summary->setVisible(SummaryVisible);
  SubProgram->setVisible(SubProgramVisible);
  Abort->setVisible(AbortVisible);
  Continue->setVisible(ContinueVisible);
  for (QWidget* w : iterationWidgets_) w->setVisible(IterationVisible);
  for (QWidget* w : minMaxWidgets_) w->setVisible(MinMaxVisible || (FuncCallsVisible && (w == FuncCallsV)));
  Grid->setVisible(GridKind != 0);
  if (GridKind != 0) {
    if (Grid->rowCount() != GridRows) {
      Grid->setRowCount(GridRows);
      // as high as its rows
      Grid->setFixedHeight(GridRows * Grid->verticalHeader()->defaultSectionSize() + 4);
    }
    for (int r = 0; r < GridRows; ++r)
      for (int c = 0; c < 2; ++c) Grid->setItem(r, c, new QTableWidgetItem(Text(GridCellText(c, r))));
  }
  // what the window shows changed its size: it stays centred, unless the user moved it
  layout()->activate();
  if (isVisible() && placedSize_.isValid() && size() != placedSize_ && pos() == placedPos_) PlaceCentred();
  repaint();
}

void TProgressForm::SetBusyCursor(bool busy) {
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

// ---- Warnings --------------------------------------------------------------------------------------

TWarningsForm::TWarningsForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Warnings"));
  auto* layout = new QVBoxLayout(this);
  HelpMemo = new QPlainTextEdit;
  HelpMemo->setReadOnly(true);
  // a word longer than the window (a long path or file name) is broken too
  HelpMemo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->addWidget(HelpMemo);
  auto* buttons = new QHBoxLayout;
  CopyBtn = new QPushButton(QStringLiteral("Copy"));
  CopyBtn->setEnabled(false);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  buttons->addStretch();
  buttons->addWidget(CopyBtn);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  // Copy copies the selected text, or the whole list when nothing is selected: it is there whenever the
  // window shows something.
  connect(HelpMemo, &QPlainTextEdit::textChanged, this, [this] { CopyBtn->setEnabled(!HelpMemo->document()->isEmpty()); });
  connect(CopyBtn, &QPushButton::clicked, this, [this] {
    if (HelpMemo->textCursor().hasSelection()) {
      HelpMemo->copy();
    } else {
      QApplication::clipboard()->setText(HelpMemo->toPlainText());
    }
  });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  resize(480, 320);
}

std::int32_t TWarningsForm::LineCount() const {
  return appendedAny_ ? HelpMemo->document()->blockCount() : 0;
}

std::string TWarningsForm::Line(std::int32_t n) const {
  if (n < 0 || n >= LineCount()) return {};
  return platform::ToWindows1252(HelpMemo->document()->findBlockByNumber(n).text());
}

void TWarningsForm::AppendLine(const std::string& text) {
  if (!appendedAny_) {
    HelpMemo->setPlainText(Text(text));
  } else {
    HelpMemo->appendPlainText(Text(text));
  }
  appendedAny_ = true;
}

void TWarningsForm::DeleteLinesFrom(std::int32_t n) {
  if (n <= 0) {
    Clear();
    return;
  }
  const QTextBlock block = HelpMemo->document()->findBlockByNumber(n);
  if (!block.isValid()) return;
  QTextCursor c(block);
  c.movePosition(QTextCursor::PreviousCharacter);  // the line end before line n
  c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  c.removeSelectedText();
}

void TWarningsForm::Clear() {
  HelpMemo->clear();
  appendedAny_ = false;
}

void TWarningsForm::SetWordWrap(bool /*on*/) {
  // Each warning is one line of the list (a block of the document, which wrapping never splits); on the
  // screen a line longer than the window is wrapped at its edge, so that all of it can be read.
  HelpMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

bool TWarningsForm::SetupWindow(const THelpRequest& request, bool listing) {
  Clear();
  SetWordWrap(true);
  const THelpResult result = listing ? RoutineListing(request) : RoutineHelp(request);
  setWindowTitle(Text(result.Caption));
  if (result.ShownExternally) return false;
  QString text = Text(result.Text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  HelpMemo->setPlainText(text);
  appendedAny_ = !text.isEmpty();
  if (result.SelectStart >= 0) {
    // the selection in the text shown (CR LF counted as one character there)
    const int start = static_cast<int>(Text(result.Text.substr(0, static_cast<std::size_t>(result.SelectStart))).count(QStringLiteral("\r\n")));
    QTextCursor c(HelpMemo->document());
    c.setPosition(result.SelectStart - start);
    c.setPosition(result.SelectStart - start + result.SelectLength, QTextCursor::KeepAnchor);
    HelpMemo->setTextCursor(c);
    HelpMemo->centerCursor();
  }
  return true;
}

void TWarningsForm::SetCaption(const std::string& caption) { setWindowTitle(Text(caption)); }

// ---- Made on first use --------------------------------------------------------------------------

TCompilingForm& TCompilingOnDemand::Form() {
  if (form_ == nullptr) form_ = new TCompilingForm(parent_);
  return *form_;
}

TWarningsForm& TWarningsOnDemand::Form() {
  if (form_ != nullptr) return *form_;
  form_ = new TWarningsForm(parent_);
  if (caption_) form_->SetCaption(*caption_);
  if (wordWrap_) form_->SetWordWrap(*wordWrap_);
  return *form_;
}

void TWarningsOnDemand::SetWordWrap(bool on) {
  if (form_ != nullptr) {
    form_->SetWordWrap(on);
  } else {
    wordWrap_ = on;
  }
}

void TWarningsOnDemand::SetCaption(const std::string& caption) {
  if (form_ != nullptr) {
    form_->SetCaption(caption);
  } else {
    caption_ = caption;
  }
}

}  // namespace qor::shell
