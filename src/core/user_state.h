// Where the user's own lists and settings live. The data folder the program reads (a source checkout's
// data/ or an installed share/qorvant/data) is never written: the recent files, the folder list, the
// start-up choices, the report settings, the stored defaults, the named constants and the library choices
// go to the user's configuration folder, and a copy shipped in the data folder is read until the user has
// one of their own.
#pragma once

#include <string>

namespace qor {

// The user's configuration folder of the program: $XDG_CONFIG_HOME/qorvant, or ~/.config/qorvant when
// XDG_CONFIG_HOME is not set (made when missing). Empty when there is no home to put it in or it cannot
// be made.
std::string UserStateFolder();
// The user's own copy of a list or settings file: the path to write it to (the name in UserStateFolder;
// empty when there is no such folder).
std::string UserStateFile(const std::string& name);
// The copy to read: the user's own one when it exists, else the one shipped in shippedFolder (found
// without regard to letter case); empty when there is neither.
std::string StateFileToRead(const std::string& name, const std::string& shippedFolder);

}  // namespace qor
