/*
 * Starts a preferences block with two flags on and converts folder lists between vectors and text.
 * The folders file relies on position: FolderListText writes three lines even for missing entries,
 * and TakeFluidLibraryFolders reads index 3 onward as library folders. JoinFolders and
 * SplitFolders drop empty entries, so they keep no positions.
 */
#include "core/settings.h"

namespace qor {

TPreferences InitialPreferences() {
  TPreferences p;
  p.SetWarningsEnabled(true);
  p.SetAutoCheckUnits(true);
  return p;
}

std::string FolderListText(const std::vector<std::string>& folders, const std::vector<std::string>& fluidLibraryFolders) {
  std::string text;
  for (std::size_t i = 0; i < 3; ++i) text += (i < folders.size() ? folders[i] : std::string()) + "\r\n";
  for (const std::string& folder : fluidLibraryFolders)
    if (!folder.empty()) text += folder + "\r\n";
  return text;
}

std::vector<std::string> TakeFluidLibraryFolders(std::vector<std::string>& folders) {
  std::vector<std::string> fluid;
  for (std::size_t i = 3; i < folders.size(); ++i)
    if (!folders[i].empty()) fluid.push_back(folders[i]);
  // Must follow the loop, since it cuts off the entries copied there.
  folders.resize(3);
  return fluid;
}

std::string JoinFolders(const std::vector<std::string>& folders) {
  std::string text;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    if (!text.empty()) text += ";";
    text += folder;
  }
  return text;
}

std::vector<std::string> SplitFolders(const std::string& text) {
  std::vector<std::string> folders;
  std::size_t start = 0;
  // Equality admits one last empty piece, which is dropped; for "a;b" start goes 0, 2, 4 and the
  // loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string folder = text.substr(start, end - start);
    const std::size_t first = folder.find_first_not_of(" \t");
    const std::size_t last = folder.find_last_not_of(" \t");
    if (first != std::string::npos) folders.push_back(folder.substr(first, last - first + 1));
    start = end + 1;
  }
  return folders;
}

}  // namespace qor
