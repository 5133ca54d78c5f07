// The error state kept over a step that may leave an error of its own: whatever the step leaves, the
// state stands again as it stood when the scope ends (the id, the parameters, the free text and the help
// context of the next box). A caller that wants the text of the step's failure reads it with InnerText
// before the scope ends, and may leave that text behind in place of the kept one (LeaveText).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"

namespace qor {

class TKeptErrorState {
 public:
  TKeptErrorState()
      : id_(ErrorNumber), params_(MessageParams), text_(MessageText), help_(MessageHelpContext) {}
  ~TKeptErrorState() {
    ErrorNumber = id_;
    MessageParams = params_;
    MessageText = left_ ? std::move(*left_) : std::move(text_);
    MessageHelpContext = help_;
  }
  TKeptErrorState(const TKeptErrorState&) = delete;
  TKeptErrorState& operator=(const TKeptErrorState&) = delete;

  // The text of the failure the step has left so far: its free text when it set one (always for a text
  // given whole, and when it left no error), else its message filled from its parameters.
  static std::string InnerText() {
    if (ErrorNumber == 0 || ErrorNumber == msg::TextInMessageText || !MessageText.empty()) return MessageText;
    return MessageTextOf(ErrorNumber);
  }
  // When the scope ends the free text is this text instead of the one kept; the id, the parameters and the
  // help context still stand as they stood.
  void LeaveText(std::string text) { left_ = std::move(text); }

 private:
  std::int32_t id_;
  std::array<std::string, 5> params_;
  std::string text_;
  std::int32_t help_;
  std::optional<std::string> left_;
};

}  // namespace qor
