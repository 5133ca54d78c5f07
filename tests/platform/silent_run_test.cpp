// While a run without a person goes on, no message box reaches the installed box service: the box's
// text goes to the run's sink with the answer that writes or shows nothing more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/services.h"

namespace qor::platform {
namespace {

MessageBoxRequest Box(const std::string& text, MessageIcon icon, unsigned buttons) {
  MessageBoxRequest request;
  request.text = text;
  request.icon = icon;
  request.buttons = buttons;
  return request;
}

TEST(SilentRun, BoxesGoToTheSinkOfTheInnermostRunAndNeverToTheService) {
  InstallHeadless();
  Services& services = CurrentServices();
  const auto saved = services.showMessageBox;
  int shown = 0;
  services.showMessageBox = [&shown](const MessageBoxRequest&) {
    ++shown;
    return static_cast<int>(ResultYes);
  };
  std::vector<std::string> outer, inner;
  {
    TSilentRun run([&outer](const MessageBoxRequest& box, int answer) {
      outer.push_back(box.text + "=" + std::to_string(answer));
    });
    EXPECT_TRUE(InSilentRun());
    struct Case {
      unsigned buttons;
      int answer;
    };
    // a question is answered No, an acknowledgement OK, a box of OK and Cancel OK
    const Case cases[] = {{ButtonOK, ResultOK},
                          {ButtonYes | ButtonNo, ResultNo},
                          {ButtonYes | ButtonNo | ButtonCancel, ResultNo},
                          {ButtonOK | ButtonCancel, ResultOK},
                          {ButtonOK | ButtonHelp, ResultOK}};
    for (const Case& c : cases)
      EXPECT_EQ(ShowMessageBoxRequest(Box("q", MessageIcon::Question, c.buttons)), c.answer) << c.buttons;
    bool checked = true;
    MessageBoxRequest withCheck = Box("c", MessageIcon::Warning, ButtonOK);
    withCheck.checkBox = "Do not show again";
    withCheck.checked = &checked;
    ShowMessageBoxRequest(withCheck);
    EXPECT_FALSE(checked);
    {
      TSilentRun nested([&inner](const MessageBoxRequest& box, int) { inner.push_back(box.text); });
      ShowMessageBoxRequest(Box("inside", MessageIcon::Error, ButtonOK));
    }
    ShowMessageBoxRequest(Box("after", MessageIcon::Error, ButtonOK));
  }
  EXPECT_FALSE(InSilentRun());
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(inner, std::vector<std::string>{"inside"});
  ASSERT_EQ(outer.size(), 7u);
  EXPECT_EQ(outer[1], "q=7");
  EXPECT_EQ(outer.back(), "after=1");
  // outside a silent run the service shows the box again
  EXPECT_EQ(ShowMessageBoxRequest(Box("shown", MessageIcon::Question, ButtonYes | ButtonNo)), ResultYes);
  EXPECT_EQ(shown, 1);
  services.showMessageBox = saved;
}

}  // namespace
}  // namespace qor::platform
