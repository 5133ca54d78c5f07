// The error state kept over a step that may leave an error of its own: whatever the step leaves, the
// state stands again as it stood when the scope ends (the id, the parameters, the free text and the help
// context of the next box).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/error_state.h"

namespace qor {

class TKeptErrorState {
 public:
  TKeptErrorState()
      : id_(ErrorNumber), params_(MessageParams), text_(MessageText), help_(MessageHelpContext) {}
  ~TKeptErrorState() {
    ErrorNumber = id_;
    MessageParams = params_;
    MessageText = text_;
    MessageHelpContext = help_;
  }
  TKeptErrorState(const TKeptErrorState&) = delete;
  TKeptErrorState& operator=(const TKeptErrorState&) = delete;

 private:
  std::int32_t id_;
  std::array<std::string, 5> params_;
  std::string text_;
  std::int32_t help_;
};

}  // namespace qor
