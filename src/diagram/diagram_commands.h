// The Diagram window's commands (Windows > Diagram Window) and the diagram service the engine calls
// (shown flag, input count, reading back the open input, the reset of the window).
#pragma once

class QMdiArea;

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::diagram {

void RegisterDiagramCommands(commands::TCommandRegistry& registry, QMdiArea* area);

}  // namespace qor::diagram
