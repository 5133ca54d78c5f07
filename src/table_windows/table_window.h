// The window of one table kind: the tabs of its tables (Parametric and Lookup) over a grid that shows
// the current table through TTableItemModel. The window is the view the engine's table form repaints
// through; the commands of its pop-up menus and keys run the engine's table commands on the form's
// selection. Closing the window only hides it: the tables stay.
#pragma once

#include <utility>

#include <QFont>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/widgets/gform.h"
#include "tables/table_model.h"

class QPrinter;
class QTabBar;

namespace qor::table_windows {

class TTableItemModel;

// Called when the grid selection of a table window changes (the main window then brings the state of
// its Edit items and tool buttons up to date).
extern std::function<void()> SelectionChanged;

class TTableWindow : public shell::TGForm, public TTableView {
  Q_OBJECT
 public:
  TTableWindow(QMdiArea* area, std::int32_t kind);
  ~TTableWindow() override;
  std::int32_t Kind() const { return kind_; }
  TTableItemModel* Model() const { return model_; }
  QTableView* Grid() const { return grid_; }
  QTabBar* TabBar() const { return tabs_; }

  // TTableView: the form changed (cells, shape or tables).
  void Repaint() override;
  // The grid takes the table font of the preferences when it is not the one shown; true when it changed.
  bool TakeScreenFont();
  bool CommitEdit() override;
  // The runs the corner cell shows and its marker solves: the selected rows while Shift is held, else the
  // table's run range (FirstRun..LastRun).
  std::pair<std::int32_t, std::int32_t> ShownRuns() const;
  QWidget* RunMarker() const { return runMarker_; }
  // The marker's triangle, in the marker's coordinates (a click there solves the runs shown).
  static QRect RunMarkerRect(int width);
  // Attaches the window to the kind's form when it exists and shows the form's state. A form it was not
  // attached to (the tables of another problem) gives the window its plain caption again, so that it
  // names no file of the tables before.
  void Sync();
  // The plain caption of the kind ("Lookup Table").
  void ResetCaption();

  // The grid selection as the form's Selection (left, top, right, bottom; columns and rows from 1);
  // false when nothing is selected.
  bool StoreSelection();
  // The commands of the window (each acts on the grid's selection).
  void CopyCells(bool withHeaders);
  void CutCells();
  void PasteCells();
  void DeleteCells();
  void InsertRows(bool above);
  void DeleteRows();
  void DeleteColumns();
  void InsertLookupColumn(bool left);
  void UndoLast();
  // Edit > Delete: the selected whole rows or whole columns are deleted (the table's Clear).
  void ClearSelectedCells();
  void SelectAllCells();
  // Whether the table holds an undo copy (Parametric and Lookup tables only).
  bool CanUndo() const;
  // The Edit menu's items over this window, from the grid's selection, the undo copy and the clipboard:
  // whether each is on and its caption ("&Copy Table", "&Delete Rows", ...; Copy names the headers while
  // Shift is held).
  struct TEditState {
    bool Undo = false, Cut = false, Copy = false, Paste = false, Delete = false;
    std::string CutText, CopyText, PasteText, DeleteText;
  };
  TEditState EditState(bool clipboardText, bool shiftHeld = false) const;
  // The Sort and Format Table Column dialogs for column col (from 1) and what they ask.
  void SortColumn(std::int32_t col);
  // Alter Values for numeric column col (from 1) of a Parametric or Lookup table, over the selected rows
  // of that column; a string column opens nothing.
  void AlterValues(std::int32_t col);
  // Whether the grid's selection lies within one numeric column of a Parametric or Lookup table (the
  // cell menu's Alter Values); col := that column.
  bool AlterableSelection(std::int32_t& col);
  void FormatColumn(std::int32_t col);
  // The Tab Information dialog of tab index (from 0) and what its result asks.
  void TabInformation(int index);
  // Print Selection of the pop-up menu: the selected cells (the whole table when none is selected) as a
  // print job of its own; chooser replaces the printer dialog when set.
  void PrintSelection(const std::function<bool(QPrinter&)>& chooser = {});

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Lays the grid out again when its headers no longer have the room their texts ask for (a units line
  // added to a column title, row titles of a table read while the window was hidden or maximised).
  void FitHeaders();
  void TabChanged(int index);
  void ShowCellMenu(const QPoint& pos);
  void ShowRowMenu(const QPoint& pos);
  void ShowColumnMenu(const QPoint& pos);
  void RebuildTabs();
  // The Parametric window's corner cell: the Solve Table marker over the grid's corner, kept there.
  void PlaceRunMarker();

  std::int32_t kind_;
  QWidget* runMarker_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QFont baseFont_;
  QTableView* grid_ = nullptr;
  TTableItemModel* model_ = nullptr;
  bool settingTabs_ = false;
  bool repaintPending_ = false;
};

}  // namespace qor::table_windows
