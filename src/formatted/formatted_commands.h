// The Formatted Equations window's command in the command registry (Windows > Formatted Equations and
// its tool button): the check compile, then the window laid out anew and brought to the front.
#pragma once

#include <functional>

class QMdiArea;

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::formatted {

struct TFormattedCommandFrame {
  // The MDI area the window lives in.
  QMdiArea* Area = nullptr;
  // Brings the Equations window to the front (the window's Equations command and its Escape key).
  std::function<void()> ShowEquations;
  // Runs after the check compile whatever its outcome (the Equations window forgets its undo steps).
  std::function<void()> AfterCheck;
};

// Gives the Windows.FormattedEquations record (registered by the shell with its menu place and button)
// its action; registers the record when the shell has none.
void RegisterFormattedCommands(commands::TCommandRegistry& registry, TFormattedCommandFrame frame);

}  // namespace qor::formatted
