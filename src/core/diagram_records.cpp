/*
 * Keeps the problem's one diagram and the pins of its outputs, and ties the input items to the
 * main program's variables. Typed text goes through ReadBackInput into item and variable, and
 * InputTextOfVariable makes the text to show from them. Accepting a number marks the pins as not
 * current, and ClearDiagram empties diagram and pins together. Levels are 1-based positions in
 * HotAreas with 0 for the main window, so deleting an area shifts the numbers of those after it.
 */
#include "core/diagram_records.h"
#include "core/diagram_outputs.h"

#include <algorithm>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"

namespace qor {

namespace {
TDiagram g_diagram;
}  // namespace

TDiagram& DiagramModel() { return g_diagram; }

std::vector<TDiagramOutputPin>& DiagramOutputPins() {
  static std::vector<TDiagramOutputPin> pins;
  return pins;
}

// The pointer leads into the pin vector, so it must not be kept across a change to that list.
const TDiagramOutputPin* DiagramOutputPin(std::int32_t varIndex) {
  for (const TDiagramOutputPin& pin : DiagramOutputPins())
    if (pin.VarIndex == varIndex) return &pin;
  return nullptr;
}

void ClearDiagram() {
  // Assigned in place: a reference from DiagramModel stays valid, but pointers into its lists do
  // not.
  g_diagram = TDiagram{};
  DiagramOutputPins().clear();
}

TDiagramWindowState* DiagramWindowOfLevel(TDiagram& d, std::int32_t level) {
  if (level == 0) return &d.Main;
  if (level < 0 || level > static_cast<std::int32_t>(d.HotAreas.size())) return nullptr;
  // Level 1 is HotAreas[0]. The pointer is good only until the hot area list grows or loses an
  // entry.
  return &d.HotAreas[static_cast<std::size_t>(level - 1)].Child;
}

std::int32_t DiagramInputCount(const TDiagram& d) {
  return static_cast<std::int32_t>(
      std::count_if(d.TextItems.begin(), d.TextItems.end(), [](const TDiagramItem& i) { return i.Kind == DiagramInput; }));
}

bool DiagramHasInput(const TDiagram& d) { return DiagramInputCount(d) > 0; }

bool DiagramInputsApply(const TRunMode& mode) { return mode.DiagramInput && DiagramHasInput(DiagramModel()); }

bool SetByDiagramInput(std::int32_t varIndex, const TRunMode& mode) {
  return mode.DiagramInput && DiagramInputOf(DiagramModel(), varIndex);
}

bool DiagramInputOf(const TDiagram& d, std::int32_t varIndex) {
  // A VarIndex of 0 is the default of an item without a variable, so 0 must not match.
  return varIndex > 0 && std::any_of(d.TextItems.begin(), d.TextItems.end(), [varIndex](const TDiagramItem& i) {
           return i.Kind == DiagramInput && i.VarIndex == varIndex;
         });
}

bool DiagramHasInputOrOutput(const TDiagram& d) {
  return std::any_of(d.TextItems.begin(), d.TextItems.end(),
                     [](const TDiagramItem& i) { return i.Kind == DiagramInput || i.Kind == DiagramOutput; });
}

std::int32_t ReadBackInput(TDiagramItem& item, const std::string& typed) {
  TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(item.VarIndex) : nullptr;
  if (v == nullptr || item.Kind != DiagramInput) return 0;
  if (v->IsString != 0) {
    // The item and variable hold the 1-based index of the stored string, not the text itself.
    const long index = StoreStringValue(typed);
    item.Value = static_cast<Extended>(index);
    v->Guess = item.Value;
    v->Value = item.Value;
    item.Text = GetStringValue(index);
    return 0;
  }
  bool ok = false;
  const Extended value = ParseReal(typed, ok);
  // Both checks return before the item or variable is written, so a refused entry leaves the
  // earlier value standing.
  if (!ok) {
    MessageParams[1] = v->Name;
    return msg::IllegalInput;
  }
  // With limits 0 and 100, 100 is taken and 100.5 is refused with both limits named in the
  // variable's own format.
  if (value < v->Lower || value > v->Upper) {
    MessageParams[1] = v->Name;
    MessageParams[2] = FormatNumber(v->Format, v->Lower);
    MessageParams[3] = FormatNumber(v->Format, v->Upper);
    SolutionCurrent = false;
    return msg::ValueBetween;
  }
  item.Value = value;
  v->Value = value;
  item.Text = FormatNumber(v->Format, value);
  // outputs kept from an earlier input are no longer the solution of what the boxes show
  for (TDiagramOutputPin& pin : DiagramOutputPins()) pin.Current = false;
  return 0;
}

std::string InputTextOfVariable(const TDiagramItem& item) {
  const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(item.VarIndex) : nullptr;
  if (v == nullptr) return {};
  // An input shows its own value, the one the user gave (typed, loaded or saved with the problem): the
  // variable's value may be another run's, or a guess put there by a calculation that did not take it.
  const Extended value = item.Kind == DiagramInput ? item.Value : v->Value;
  if (v->IsString != 0) {
    // The index is held as a real; adding a half before truncating gives the nearest whole number,
    // so 2.9999 becomes 3. An index of 0 or one past the end gives an empty text.
    const long index = static_cast<long>(value + 0.5L);
    return index >= 1 && static_cast<std::size_t>(index) <= StringValues.size() ? StringValues[static_cast<std::size_t>(index - 1)]
                                                                                 : std::string();
  }
  // a value not set shows the not-set text, which Calculate refuses as an input
  return DisplayNumber(v->Format, value);
}

bool DeleteHotArea(TDiagram& d, std::int32_t n) {
  // Level 0 is refused, so the main window cannot be deleted.
  if (n < 1 || n > static_cast<std::int32_t>(d.HotAreas.size())) return false;
  auto lower = [n](std::int16_t& level) {
    if (level > n) --level;
  };
  // Elements of level n must go before the higher levels are lowered. With n = 2, level 3 becomes
  // 2 below; erasing after that would remove those elements as well.
  std::erase_if(d.TextItems, [n](const TDiagramItem& i) { return i.Level == n; });
  std::erase_if(d.ObjectItems, [n](const TDiagramObject& o) { return o.Object.Level == n; });
  std::erase_if(d.Buttons, [n](const TDiagramButtonRecord& b) { return b.Level == n; });
  // Later areas move down one place in the vector, which is why the levels above n drop by one.
  d.HotAreas.erase(d.HotAreas.begin() + (n - 1));
  for (TDiagramItem& i : d.TextItems) lower(i.Level);
  for (TDiagramObject& o : d.ObjectItems) lower(o.Object.Level);
  for (TDiagramButtonRecord& b : d.Buttons) lower(b.Level);
  for (THotAreaInfo& h : d.HotAreas)
    if (h.OwnerLevel > n) --h.OwnerLevel;
  return true;
}

}  // namespace qor
