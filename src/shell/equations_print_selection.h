// The Equations window's pop-up Print Selection (built with the editor's pop-up menu).
#pragma once

#include <functional>

class QPrinter;

namespace qor::shell {

class TOwnerDrawMemo;

// The selected text printed as a job of its own after the printer dialog (chooser, when set, takes the
// dialog's place and may refuse). Nothing without a selection.
void PrintEquationsSelection(TOwnerDrawMemo& memo, const std::function<bool(QPrinter&)>& chooser = {});

}  // namespace qor::shell
