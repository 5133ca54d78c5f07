// The buttons of a diagram window in edit mode: where a dragged button ends up, the properties a right
// click opens (the Calculate, Help, plot-access and file-link dialogs; a caption prompt for the Save,
// Load, Home, Up a Level and print buttons), and the tool panel's commands that show, hide and add
// buttons. Nothing here is offered in a distributable program.
#pragma once

#include <QPoint>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/diagram_records.h"
#include "core/display_helpers.h"

class QPushButton;
class QWidget;

namespace qor::diagram {

class TDiagramForm;

// Which button of a window a control is.
enum class TButtonRole { None, Calculate, Help, Save, Load, Home, UpLevel, Added };
TButtonRole RoleOfButton(const TDiagramForm& form, const QPushButton* button);

// Keeps the place a button was dragged to (its record takes the control's geometry).
void StoreButtonPlace(TDiagramForm& form, QPushButton* button);

// The properties of a button (the right button in edit mode).
void ButtonProperties(TDiagramForm& form, QPushButton* button);
// The Help Button Information dialog for the window; true when the dialog was answered with OK.
bool HelpButtonSetup(TDiagramForm& form, bool keepWidth);

// The first place from the top left corner of the window of the level where a new button of that size
// covers no item and no other button (5 pixels apart), going down the left edge, then column by column;
// the corner when there is none within 2000 pixels.
TIntPoint FreeButtonPlace(std::int32_t level, std::int32_t width, std::int32_t height);
// True when the place lies in the window (no negative edge) and keeps 5 pixels from every item and
// shown button of the level.
bool ButtonPlaceFree(std::int32_t level, const TIntRect& place);
// A fixed button being shown, or grown by a longer caption, keeps its place when that is free, and goes to
// the first free place (FreeButtonPlace) when it would cover an item or another button.
void KeepButtonFree(std::int32_t level, TFixedButton& b, std::int32_t width, std::int32_t height);

// Tool panel commands. The last two answer whether a button was added.
void MakeCalcButtonClick(TDiagramForm& form);
void MakeSaveButtonClick(TDiagramForm& form);
void MakeLoadButtonClick(TDiagramForm& form);
void AddHelpBtnClick(TDiagramForm& form);
void MakePrintButtonClick(TDiagramForm& form);
bool PlotButtonClick(TDiagramForm& form);
bool QORLinkClick(TDiagramForm& form);

// Asks for a button caption: the title, the prompt and the current caption; nullopt when cancelled.
// Tests replace it.
extern std::function<std::optional<std::string>(QWidget* parent, const std::string& title, const std::string& prompt,
                                                const std::string& caption)>
    AskButtonCaption;

}  // namespace qor::diagram
