// The menus of the menu bar and the order of each menu's groups. The window folders register their
// commands into these groups with their texts, keys, tool buttons and the rules that enable them.
#include "shell/main_menu.h"

namespace qor::shell {

// The menu titles and group ids are keys that command records repeat letter for letter:
// File.LoadLibrary, for instance, names "&File" and "File.Library". A change of spelling here, the
// ampersand included, has to be made in those records too, and the frame also looks up its File
// menu by the title "&File".
void DeclareMainMenus(commands::TCommandRegistry& registry) {
  using commands::TMenuGroup;
  // The first group of each menu goes without the true flag that the later groups carry, with
  // Plots.Edit as the one later group that also omits it.
  registry.DeclareMenu("&File", {{"File.Open"},
                                 {"File.Print", true},
                                 {"File.Library", true},
                                 {"File.Program", true},
                                 {"File.Report", true},
                                 {"File.Exit", true},
                                 {"File.Embedded", true}});
  registry.DeclareMenu("&Edit", {{"Edit.Undo"},
                                 {"Edit.Clipboard", true},
                                 {"Edit.Select", true},
                                 {"Edit.Array", true},
                                 {"Edit.Comment", true}});
  registry.DeclareMenu("&Search", {{"Search.Find"}});
  registry.DeclareMenu("&Options", {{"Options.Info"},
                                    {"Options.Settings", true},
                                    {"Options.Diagram", true},
                                    {"Options.Preferences", true}});
  registry.DeclareMenu("&Calculate", {{"Calculate.Solve"}, {"Calculate.Units", true}, {"Calculate.Guesses", true}});
  registry.DeclareMenu("&Tables", {{"Tables.Parametric"}, {"Tables.Lookup", true}, {"Tables.Regression", true}});
  // The one group with a text of its own. The flag has to be written out here because the text
  // comes after it in the list.
  registry.DeclareMenu("&Plots", {{"Plots.New", false, "&New Plot Window"},
                                  {"Plots.Edit"},
                                  {"Plots.ToolBar", true},
                                  {"Plots.Delete", true},
                                  {"Plots.Property", true}});
  registry.DeclareMenu("&Windows", {{"Windows.Views"},
                                    {"Windows.Messages", true},
                                    {"Windows.Arrange", true},
                                    {"Windows.Calculator", true}});
  registry.DeclareMenu("&Help", {{"Help.Help"}, {"Help.About", true}, {"Help.Embedded", true}});
}

}  // namespace qor::shell
