// What the tests of the program window share: one application object for the test program, and the
// engine started with the shipped data and the headless platform services (message boxes answered
// from a script).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "driver/engine.h"
#include "platform/headless.h"
#include "shell/modal_runner.h"

namespace qor::shell {

inline void EnsureApplication() {
  if (QApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "test_shell";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

inline platform::HeadlessState* StartEngineWithData() {
  TEngineOptions options;
  options.DataFolder = QOR_SOURCE_DATA_DIR;
  return StartEngine(options).Headless;
}

// One scripted answer to a modal dialog: it may fill the dialog in, and returns its result.
using TStep = std::function<int(QDialog&)>;

// Modal dialogs are answered by the steps, first to last; a dialog with no step left fails the test and
// is rejected. `shown` (when given) counts the dialogs.
inline void RunScriptedDialogs(std::vector<TStep>& steps, int* shown = nullptr) {
  SetModalRunner([&steps, shown](QDialog& dialog) {
    if (shown != nullptr) ++*shown;
    if (steps.empty()) {
      ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
      return static_cast<int>(QDialog::Rejected);
    }
    TStep step = std::move(steps.front());
    steps.erase(steps.begin());
    return step(dialog);
  });
}

// A dialog shown at the size it opens with shows every column of its grid whole: each column wider than
// its header's text and the text of each of its cells (with the margins they are drawn with), cells not
// wrapped, and all columns side by side without scrolling.
inline void ExpectGridShownWhole(QDialog& dialog, QTableView& grid, const char* what) {
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << what;
  QApplication::processEvents();
  const QAbstractItemModel& model = *grid.model();
  const QHeaderView* header = grid.horizontalHeader();
  EXPECT_FALSE(grid.wordWrap()) << what;
  constexpr int HeaderMargins = 8, CellMargins = 6;
  for (int c = 0; c < model.columnCount(); ++c) {
    if (grid.isColumnHidden(c)) continue;
    const QString label = model.headerData(c, Qt::Horizontal).toString();
    EXPECT_GE(grid.columnWidth(c), QFontMetrics(header->font()).horizontalAdvance(label) + HeaderMargins)
        << what << ": header '" << label.toStdString() << "'";
    for (int r = 0; r < model.rowCount(); ++r) {
      const QModelIndex at = model.index(r, c);
      const QVariant font = model.data(at, Qt::FontRole);
      const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : grid.font());
      const QString text = model.data(at, Qt::DisplayRole).toString();
      EXPECT_GE(grid.columnWidth(c), metrics.horizontalAdvance(text) + CellMargins)
          << what << ": row " << r << " of '" << label.toStdString() << "': " << text.toStdString();
    }
  }
  EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0)
      << what << ": the columns need scrolling: dialog " << dialog.width() << ", grid " << grid.width() << ", viewport "
      << grid.viewport()->width() << ", columns " << header->length();
  dialog.hide();
}

}  // namespace qor::shell
