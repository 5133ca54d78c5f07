/*
 * Keeps the program's commands as records found by id or by kind, and derives the menus from them.
 * A menu or key path goes through Trigger with an id, while requests and macro lines go through
 * Run, which picks the record by the request's kind. Menus and MenuItems combine the declared
 * menus with the registered records at each call, so later registrations show up without a
 * rebuild. Record pointers handed out point into the registry's own vector and must not be kept
 * across Register or RemovePrefix.
 */
#include "commands/command_registry.h"

#include "core/macro_recording.h"

#include <algorithm>

namespace qor::commands {

std::string TCommandRecord::MacroText() const { return Kind ? std::string(MacroWordOf(*Kind)) : std::string(); }

// A record with a known id replaces the old one in its place, so the registration order that
// breaks ties in menus and in FindKind stays as it was.
void TCommandRegistry::Register(TCommandRecord record) {
  for (TCommandRecord& existing : records_) {
    if (existing.Id == record.Id) {
      existing = std::move(record);
      return;
    }
  }
  records_.push_back(std::move(record));
}

// An empty prefix matches every id and so empties the list of records.
void TCommandRegistry::RemovePrefix(const std::string& prefix) {
  std::erase_if(records_, [&prefix](const TCommandRecord& record) { return record.Id.starts_with(prefix); });
}

const TCommandRecord* TCommandRegistry::Find(const std::string& id) const {
  const auto it = std::find_if(records_.begin(), records_.end(), [&id](const TCommandRecord& r) { return r.Id == id; });
  return it == records_.end() ? nullptr : &*it;
}

// Records without a Run are passed over, so an entry that can only be triggered does not hide a
// runnable one of the same kind; among several, the first registered wins.
const TCommandRecord* TCommandRegistry::FindKind(TCommandKind kind) const {
  const auto it = std::find_if(records_.begin(), records_.end(), [kind](const TCommandRecord& r) {
    return r.Kind == kind && r.Run;
  });
  return it == records_.end() ? nullptr : &*it;
}

// Declaring a title again replaces its groups but keeps the menu's position among the others.
void TCommandRegistry::DeclareMenu(const std::string& title, std::vector<TMenuGroup> groups) {
  for (TMenuDeclaration& declared : declaredMenus_) {
    if (declared.Title == title) {
      declared.Groups = std::move(groups);
      return;
    }
  }
  declaredMenus_.push_back({title, std::move(groups)});
}

const TMenuGroup* TCommandRegistry::FindGroup(const std::string& menu, const std::string& group) const {
  for (const TMenuDeclaration& declared : declaredMenus_) {
    if (declared.Title != menu) continue;
    for (const TMenuGroup& g : declared.Groups)
      if (g.Id == group) return &g;
  }
  return nullptr;
}

// A declared menu appears only once some record belongs to it; undeclared ones follow in the order
// of their first record.
std::vector<std::string> TCommandRegistry::Menus() const {
  std::vector<std::string> menus;
  for (const TMenuDeclaration& declared : declaredMenus_)
    if (std::any_of(records_.begin(), records_.end(),
                    [&declared](const TCommandRecord& r) { return r.Menu == declared.Title; }))
      menus.push_back(declared.Title);
  for (const TCommandRecord& record : records_)
    if (!record.Menu.empty() && std::find(menus.begin(), menus.end(), record.Menu) == menus.end())
      menus.push_back(record.Menu);
  return menus;
}

std::vector<const TCommandRecord*> TCommandRegistry::MenuItems(const std::string& menu) const {
  // the place of each group: the declared ones first, then the others as their first item comes
  std::vector<std::string> groups;
  for (const TMenuDeclaration& declared : declaredMenus_)
    if (declared.Title == menu)
      for (const TMenuGroup& g : declared.Groups) groups.push_back(g.Id);
  std::vector<const TCommandRecord*> items;
  for (const TCommandRecord& record : records_) {
    if (record.Menu != menu) continue;
    items.push_back(&record);
    if (std::find(groups.begin(), groups.end(), record.Group) == groups.end()) groups.push_back(record.Group);
  }
  // Every item's group was added to the list above, so the search always succeeds. With declared
  // groups A and B and a record in C, the places are 0, 1 and 2.
  const auto place = [&groups](const TCommandRecord* r) {
    return std::find(groups.begin(), groups.end(), r->Group) - groups.begin();
  };
  // The sort must be stable: items of one group with equal Order keep their registration order.
  std::stable_sort(items.begin(), items.end(), [&place](const TCommandRecord* a, const TCommandRecord* b) {
    const auto pa = place(a);
    const auto pb = place(b);
    return pa != pb ? pa < pb : a->Order < b->Order;
  });
  return items;
}

void TCommandRegistry::AddToolButton(const std::string& id, bool separatorBefore) {
  toolButtons_.push_back({id, separatorBefore});
}

// Returned by reference so that a caller can install the function; while it is empty, nothing is
// read back.
std::function<bool()>& TypedInputReadBack() {
  static std::function<bool()> readBack;
  return readBack;
}

bool ReadBackTypedInputFor(const std::string& id) {
  if (id.rfind("Edit.", 0) == 0) return true;
  const std::function<bool()>& readBack = TypedInputReadBack();
  return !readBack || readBack();
}

// False means the command is unknown, has no Trigger or is disabled. Enabled is asked before the
// read-back, so a disabled command leaves typed input alone; records marked EnabledWhileMenuOpen
// skip that question.
bool TCommandRegistry::Trigger(const std::string& id) const {
  const TCommandRecord* record = Find(id);
  if (record == nullptr || !record->Trigger) return false;
  if (record->Enabled && !record->EnabledWhileMenuOpen && !record->Enabled()) return false;
  if (!ReadBackTypedInputFor(id)) return true;  // refused: its message was shown
  record->Trigger();
  return true;
}

// Neither Enabled nor the typed input is consulted here, unlike in Trigger. A failed command
// returns before its macro line is recorded.
TCommandOutcome TCommandRegistry::Run(const TCommandRequest& request) const {
  const TCommandRecord* record = FindKind(request.Kind);
  if (record == nullptr || !record->Run) return TCommandOutcome::Refused();
  TCommandOutcome outcome = record->Run(request);
  if (!outcome.Ok) return outcome;
  // New and a Merge at a place record their lines here; Open, Save and the calculations record theirs
  // where they do their work, so that the menus' dialogs record them too
  if (request.Kind == TCommandKind::New || request.Kind == TCommandKind::Merge)
    if (const auto line = MacroLineOf(request)) RecordMacroLine(*line);
  return outcome;
}

// problem is written only when the line never reaches Run; a failure of the command itself is told
// by the outcome alone.
TCommandOutcome TCommandRegistry::RunMacroLine(const std::string& line, std::string* problem) const {
  const TParsedMacroLine parsed = ParseMacroLine(line);
  std::string reason;
  if (!parsed.Parsed())
    reason = parsed.Status == TParsedMacroLine::TStatus::Malformed ? parsed.Problem : "Not a command: " + line;
  else if (FindKind(parsed.Request.Kind) == nullptr)
    reason = "No command runs " + std::string(MacroWordOf(parsed.Request.Kind)) + " here";
  if (!reason.empty()) {
    if (problem != nullptr) *problem = reason;
    return TCommandOutcome::FailedText(reason);
  }
  return Run(parsed.Request);
}

namespace {

// Not owned: whoever sets a registry must keep it alive until another one, or null, takes its
// place.
TCommandRegistry* g_current = nullptr;

}  // namespace

TCommandRegistry& Commands() {
  static TCommandRegistry empty;
  return g_current != nullptr ? *g_current : empty;
}

// Returns the previous registry so that the caller can put it back; null brings back the empty
// fallback of Commands.
TCommandRegistry* SetCurrentCommands(TCommandRegistry* registry) {
  TCommandRegistry* previous = g_current;
  g_current = registry;
  return previous;
}

}  // namespace qor::commands
