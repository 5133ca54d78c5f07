#include "core/diagnostics.h"

#include <gtest/gtest.h>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"

namespace qor {
namespace {

class Diagnostics : public ::testing::Test {
 protected:
  void TearDown() override {
    ErrorNumber = 0;
    MessageText.clear();
    for (std::string& p : MessageParams) p.clear();
  }
};

TEST_F(Diagnostics, ThePendingErrorBecomesARecordAndARecordBecomesThePendingErrorAgain) {
  SetError(msg::NotDefined378, "foo");
  const TDiagnostic pending = PendingDiagnostic();
  EXPECT_TRUE(pending.Failed());
  EXPECT_EQ(pending.MessageId, msg::NotDefined378);
  EXPECT_EQ(pending.Params[0], "foo");
  EXPECT_EQ(pending.Text, MessageTextOf(msg::NotDefined378));
  EXPECT_NE(pending.Text.find("foo"), std::string::npos);

  ErrorNumber = 0;
  MessageParams[1] = "bar";
  RaiseDiagnostic(pending);
  EXPECT_EQ(ErrorNumber, msg::NotDefined378);
  EXPECT_EQ(MessageParams[1], "foo");
  EXPECT_EQ(PendingDiagnostic().Text, pending.Text);
}

TEST_F(Diagnostics, ATextGivenWholeTravelsAsItsText) {
  ErrorNumber = msg::TextInMessageText;
  MessageText = "The table could not be written.";
  const TDiagnostic pending = PendingDiagnostic();
  EXPECT_EQ(pending.Text, "The table could not be written.");
  ErrorNumber = 0;
  MessageText.clear();
  RaiseDiagnostic(pending);
  EXPECT_EQ(ErrorNumber, msg::TextInMessageText);
  EXPECT_EQ(MessageText, "The table could not be written.");
  // a notice raised inside a calculation is no failure
  ErrorNumber = -3;
  EXPECT_FALSE(PendingDiagnostic().Failed());
}

TEST_F(Diagnostics, ARecordMadeFromItsParametersLeavesTheErrorStateAlone) {
  MessageParams[1] = "stale";
  const TDiagnostic failure = DiagnosticOf(msg::NotDefined378, "foo");
  EXPECT_EQ(failure.MessageId, msg::NotDefined378);
  EXPECT_EQ(failure.Params[0], "foo");
  EXPECT_EQ(failure.Text, "foo is not defined.");
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(MessageParams[1], "stale");
  // a parameter is cut as SetError cuts it, and the record says what the error state would say
  const std::string longName(200, 'v');
  SetError(msg::NotDefined378, longName);
  EXPECT_EQ(DiagnosticOf(msg::NotDefined378, longName).Text, PendingDiagnostic().Text);
  EXPECT_EQ(DiagnosticOf(msg::NotDefined378, longName).Params[0].size(), MessageParamLength);
  // a text given whole travels as it stands
  const TDiagnostic told = TextDiagnostic("The table could not be written.");
  EXPECT_TRUE(told.Failed());
  EXPECT_EQ(told.MessageId, msg::TextInMessageText);
  EXPECT_EQ(told.Text, "The table could not be written.");
}

TEST_F(Diagnostics, TheErrorLineNamesTheLineOnlyWhenThereIsOne) {
  TDiagnostic failure;
  failure.MessageId = msg::NotDefined378;
  failure.Text = "Function foo is not defined.";
  EXPECT_EQ(ErrorLineOf(failure), "error 378: Function foo is not defined.");
  failure.Line = 2;
  EXPECT_EQ(ErrorLineOf(failure), "error 378 (line 2): Function foo is not defined.");
}

}  // namespace
}  // namespace qor
