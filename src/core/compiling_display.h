// What the Compiling window shows while the compile driver reads the Equations text: the contract
// between the compile driver (which calls it) and the windows library (which implements it and hands it
// to StartEngine). The headless form shows nothing.
#pragma once

#include <cstdint>

namespace qor {

class TCompilingDisplay {
 public:
  virtual ~TCompilingDisplay() = default;
  virtual void Show() {}
  virtual void Hide() {}
  // Sets the line number label.
  virtual void ShowLine(std::int32_t /*line*/) {}
  // True when the last input message taken was a left-button press inside the Abort button.
  virtual bool AbortClicked() { return false; }
};

}  // namespace qor
