// Every modal dialog of the calculation commands is shown through RunModal, so that a scripted run can
// answer it: the installed runner gets the dialog, fully set up, and returns its result as exec() would.
// With no runner installed the dialog runs its own event loop.
#pragma once

#include <functional>

class QDialog;

namespace qor::shell {

using TModalRunner = std::function<int(QDialog&)>;

// Installs a runner (an empty one puts exec() back) and returns the one it replaces.
TModalRunner SetModalRunner(TModalRunner runner);
// Shows the dialog modally through the runner; QDialog::Accepted or QDialog::Rejected.
int RunModal(QDialog& dialog);

}  // namespace qor::shell
