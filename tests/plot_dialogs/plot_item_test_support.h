// What the plot dialog tests share: a plot with a frame 100..400 by 60..260 and curves on 0..10 by
// 0..100, a Parametric table for curves that follow a table, and helpers that type into fields.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "core/problem_state.h"
#include "core/plot_records.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::plot_dialogs::testing {

// A plot of `curves` lines (line k: y = (k + 1) * 10 * x / 10 ... on x 0..10), the x and y titles, a
// legend item per line and a text item inside the frame.
inline TPlotRecord SamplePlot(int curves = 2) {
  TPlotRecord plot;
  plot.Caption = "Sample";
  plot.Settings.Frame = TPackedRect{100, 60, 400, 260};
  plot.Settings.WindowWidth = 560;
  plot.Settings.WindowHeight = 400;
  for (int k = 0; k < curves; ++k) {
    TPlotCurve c;
    c.CurveNumber = static_cast<std::int16_t>(k + 1);
    c.XMax = 10;
    c.YMax = 100;
    c.XInterval = 2;
    c.YInterval = 20;
    c.XIntervalCount = 5;
    c.YIntervalCount = 5;
    c.Color = static_cast<std::int16_t>(k + 1);
    c.LineCode = 1;
    c.TableKind = 1;
    c.TableNumber = 1;
    c.XName = "x";
    c.YName = "y" + std::to_string(k + 1);
    for (int i = 0; i <= 10; ++i) {
      c.XValues.push_back(i);
      c.YValues.push_back((k + 1) * i);
    }
    c.PointCount = 11;
    plot.Curves.push_back(c);
  }
  TPlotTextItem xTitle, yTitle;
  xTitle.Text = "x";
  xTitle.TitleOf = 1;
  xTitle.Bounds = TPackedRect{240, 285, 250, 300};
  yTitle.Text = "y";
  yTitle.TitleOf = 2;
  yTitle.Bounds = TPackedRect{40, 150, 50, 165};
  plot.TextItems = {xTitle, yTitle};
  for (int k = 0; k < curves; ++k) {
    TPlotTextItem legend;
    legend.Text = "line " + std::to_string(k + 1);
    legend.LegendCurve = static_cast<std::int16_t>(k + 1);
    legend.Bounds = TPackedRect{300, static_cast<std::int16_t>(80 + 20 * k), 350, static_cast<std::int16_t>(95 + 20 * k)};
    plot.TextItems.push_back(legend);
  }
  return plot;
}

// Replaces the field's text as typing does (the field counts as edited).
inline void Type(QLineEdit* edit, const QString& text) {
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  edit->del();
  QTest::keyClicks(edit, text);
}

template <typename T>
T* Child(QObject& parent, const char* name) {
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// A Parametric table of 6 runs with the columns x, a and b (variables of the main program).
class ParametricTableFixture {
 public:
  void MakeTable(const std::vector<std::vector<Extended>>& columns, std::int32_t rows = 6) {
    DisposeAllTableWindows();
    ReleaseProblemModel();
    CreateMainProgramRecord();
    const char* names[] = {"x", "a", "b", "c"};
    for (std::size_t i = 0; i < columns.size(); ++i) {
      vars_.push_back(AppendVariable(*MainModule, names[i]));
      ParametricColumnVars[i] = static_cast<std::int16_t>(vars_.back());
    }
    TTableForm* form = NewTable(TableParametric, rows, static_cast<std::int32_t>(columns.size()));
    form->MultipleTableRefresh();
    table_ = (*TableLists[TableParametric])[0].get();
    for (std::size_t i = 0; i < columns.size(); ++i) SetColumn(vars_[i], columns[i]);
  }
  void SetColumn(std::int32_t varNo, const std::vector<Extended>& values) {
    for (TTableColumn* c = table_->FirstColumn.get(); c != nullptr; c = c->Next.get())
      if (c->VarNo == varNo)
        for (std::size_t i = 0; i < values.size(); ++i) c->Values[i + 1] = values[i];
  }
  void ReleaseTables() {
    DisposeAllTableWindows();
    ReleaseProblemModel();
  }
  std::vector<std::int32_t> vars_;
  TTableRecord* table_ = nullptr;
};

}  // namespace qor::plot_dialogs::testing
