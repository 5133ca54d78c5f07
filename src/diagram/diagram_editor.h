// Edit mode of a diagram window. The editor sits on the window as an event filter: while the tool
// panel is shown it takes the window's mouse, key and paint events (select, move, size, rubber band,
// hot areas, the background picture, double-click properties, arrow keys and Delete, popup menus), and
// it carries the object commands (draw lines, rectangles and ellipses, align, group, stacking order,
// Select All) and the clipboard (copy, cut, delete, paste of items and objects with the private
// formats, a picture of the selection or of the whole window). In run mode it passes every event on.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRect>

#include <functional>
#include <optional>
#include <string>

#include "diagram/diagram_editing.h"

class QImage;
class QString;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QMimeData;
class QWidget;

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::diagram {

class TDiagramForm;
class TDiagramEditPanel;
class TmyRichEdit;

// Clipboard MIME types of the private formats 768 (objects) and 769 (items).
extern const char* const DiagramObjectsMime;
extern const char* const DiagramItemsMime;

class TDiagramEditor : public QObject {
  Q_OBJECT
 public:
  // The editor of a window, made on first use.
  static TDiagramEditor* Of(TDiagramForm* form);

  bool EditMode() const;
  // Shows or hides the tool panel (edit mode and run mode).
  void HideorShowToolBar();
  void SetEditMode(bool on);

  // Clipboard and selection commands of the Edit menu and the popup menus.
  void CopytoClip();
  void CuttoClip();
  void DeletefromMenu();
  void Paste();
  void doSelectAll();
  bool CanPaste() const;
  bool HasSelection() const;

  // Object commands.
  void AddLine();
  void AddBox(std::uint8_t kind);
  void AlignButtonClick();
  void GroupBtnClick();
  void UnGroupBtnClick();
  void Stack(TStackMove move);
  void TextButtonClick();
  // Text from the clipboard (with its HTML form when it has one) into the selected box of the level:
  // at the caret of the box open in its control, else at the box's end; without a selected box as a
  // new formatted-text box.
  void PasteTextAsRichText(const QString& text, const QString& html = QString());
  // The double-click command at the last press (properties of the element there, or fit to screen).
  void Properties();
  // The Calculate button's properties (a click on it in edit mode).
  void CalcButtonProperties();

  TEditState& State() { return state_; }
  TDiagramEditPanel* Panel() const { return panel_; }
  // The control in which the selected formatted-text box is edited in place.
  TmyRichEdit* RichEdit() const { return richEdit_; }
  TDiagramForm* Form() const { return form_; }
  // The popup menu shown last (nullptr before any).
  QMenu* LastPopup() const { return lastPopup_; }

  // Asks the name of a new hot area (nullopt: cancelled). Tests replace it.
  static std::function<std::optional<std::string>(QWidget* parent)> AskHotAreaName;
  // Shows a popup menu at a global point. Tests replace it (the menu is then only built).
  static std::function<void(QMenu& menu, QPoint global)> ShowPopup;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit TDiagramEditor(TDiagramForm* form);
  void MousePress(QMouseEvent* e);
  void RightPress(QMouseEvent* e);
  void MouseMove(QMouseEvent* e);
  void MouseRelease(QMouseEvent* e);
  void DoubleClick(QMouseEvent* e);
  void KeyPress(QKeyEvent* e);
  void KeyRelease(QKeyEvent* e);
  void Paint();
  void Changed();
  // The tool panel's button commands ("MakeCalcButton", "PlotButton", "QORLink" ...).
  void ButtonCommand(const std::string& name);
  // An event of a button of the window in edit mode; true when it is taken.
  bool ButtonEvent(QPushButton* button, QEvent* event);
  void EnableDropDowns();
  void UpdateToolbarButtons();
  void FinishHotArea();
  void FinishDrawing(QPoint end, bool shift);
  void OpenItemDialog(std::int32_t k);
  bool OpenObjectDialog();
  QMimeData* SelectionData(const struct TDiagramClip& clip) const;
  QImage WindowPicture(bool withItems) const;
  // Cut or copy of a selected formatted-text box: the text selected in its control, or the whole box
  // (which a cut then removes).
  void RichTextToClip(std::int32_t index, bool cut);
  // Opens the box for typing in place, the caret at the point (window coordinates).
  void EditRichTextBox(std::int32_t index, QPoint at);

  TDiagramForm* form_;
  TDiagramEditPanel* panel_ = nullptr;
  TmyRichEdit* richEdit_ = nullptr;
  TEditState state_;
  QMenu* lastPopup_ = nullptr;
  // Mouse state.
  bool ignoreNextPress_ = false, rightPress_ = false, itemDrag_ = false, pictureDrag_ = false, objectDrag_ = false;
  bool hotAreaDraw_ = false, hotAreasShown_ = false, band_ = false;
  QPoint lastPoint_, pressPoint_;
  // The button being dragged, the last global mouse point and whether it has moved.
  QPointer<QPushButton> dragButton_;
  QPoint dragLast_;
  bool dragMoved_ = false;
  qint64 pressTime_ = 0;
  QRect rubber_;
  // Drawing a new object: the kind armed by the panel (-1 none), and whether the press has started it.
  int drawKind_ = -1;
  bool drawing_ = false;
  QPoint drawStart_, drawEnd_;
  std::int32_t nudgeHotArea_ = -1;
  qint64 nudgeTime_ = 0;
};

// The Edit menu's Cut, Copy, Paste, Delete and Select All act on the Diagram window when it is in
// front, and Options > Show Diagram Tool Bar switches its edit mode. Registered after the main menu's
// own rules, which it keeps for every other window.
void RegisterDiagramEditCommands(commands::TCommandRegistry& registry);

}  // namespace qor::diagram
