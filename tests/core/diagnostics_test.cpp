/*
 * Exercises the passage between the global error state (ErrorNumber, MessageParams, MessageText,
 * MessageHelpContext) and TDiagnostic records that carry a failure as a value. Tests raise an
 * error with SetError, read it back as a record, or build a record directly and compare its text
 * with what the globals would give. TResult wraps such a record for return values, and
 * TKeptErrorState shields an outer error while an inner step fails. As the globals outlive a test,
 * the fixture clears them between tests.
 */
#include "core/diagnostics.h"

#include <gtest/gtest.h>

#include "core/error_state.h"
#include "core/kept_error_state.h"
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
  // The record counts its parameters from 0 and the globals from 1, so Params[0] here is
  // MessageParams[1].
  EXPECT_EQ(pending.Params[0], "foo");
  EXPECT_EQ(pending.Text, MessageTextOf(msg::NotDefined378));
  EXPECT_NE(pending.Text.find("foo"), std::string::npos);

  ErrorNumber = 0;
  // Overwritten on purpose: "foo" can be back below only if RaiseDiagnostic writes the parameter
  // as well as the number.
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
  // Would show up in the text or be overwritten if DiagnosticOf worked through the globals.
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
  // Worded differently from the "foo is not defined." that 378 gives, so the line must be built
  // from the stored Text, not from the number.
  failure.Text = "Function foo is not defined.";
  EXPECT_EQ(ErrorLineOf(failure), "error 378: Function foo is not defined.");
  failure.Line = 2;
  EXPECT_EQ(ErrorLineOf(failure), "error 378 (line 2): Function foo is not defined.");
}

TEST_F(Diagnostics, AResultIsItsFailureAndOnlyAFailureIsLeftPending) {
  EXPECT_TRUE(TResult{});
  // a notice is no failure: the step succeeded
  TDiagnostic notice;
  notice.MessageId = -3;
  EXPECT_TRUE(TResult(notice));
  const TResult failed = DiagnosticOf(msg::NotDefined378, "foo");
  EXPECT_FALSE(failed);

  // Success must not clear an error that is already pending, so one is set first; the failed
  // result then replaces both its number and its parameter.
  SetError(msg::FileNotFound, "kept");
  EXPECT_TRUE(LeavePending(TResult{}));
  EXPECT_EQ(ErrorNumber, msg::FileNotFound);
  EXPECT_EQ(MessageParams[1], "kept");
  EXPECT_FALSE(LeavePending(failed));
  EXPECT_EQ(ErrorNumber, msg::NotDefined378);
  EXPECT_EQ(MessageParams[1], "foo");

  // an input/output failure says what SetIOError leaves pending
  for (const int code : {5, 32, 28, 36, 21}) {
    // Zeroed each round so that the number compared below is not one left by the previous code.
    ErrorNumber = 0;
    SetIOError(code);
    const TDiagnostic io = IOFailureOf(code);
    EXPECT_EQ(io.MessageId, ErrorNumber) << code;
    EXPECT_EQ(io.Text, PendingDiagnostic().Text) << code;
  }
}

TEST_F(Diagnostics, TheKeptStateStandsAgainAndMayLeaveTheTextOfTheInnerFailure) {
  SetError(msg::FileNotFound, "outer");
  MessageText = "outer text";
  MessageHelpContext = 7;
  {
    // Captures the state here and restores it when the block ends, so the checks have to stand
    // after the closing brace.
    const TKeptErrorState kept;
    SetError(msg::NotDefined378, "inner");
    MessageHelpContext = 0;
  }
  EXPECT_EQ(ErrorNumber, msg::FileNotFound);
  EXPECT_EQ(MessageParams[1], "outer");
  EXPECT_EQ(MessageText, "outer text");
  EXPECT_EQ(MessageHelpContext, 7);

  {
    TKeptErrorState kept;
    ErrorNumber = 0;
    // InnerText prefers a MessageText that is not empty, so the restored "outer text" has to go
    // before the message itself can supply the text.
    MessageText.clear();
    SetError(msg::NotDefined378, "inner");
    // a failure without a text of its own is told by its message
    EXPECT_EQ(TKeptErrorState::InnerText(), "inner is not defined.");
    // InnerText reads the globals while the inner failure still stands there; at the end of the
    // block only the text differs from the kept state.
    kept.LeaveText(TKeptErrorState::InnerText());
  }
  EXPECT_EQ(ErrorNumber, msg::FileNotFound);
  EXPECT_EQ(MessageParams[1], "outer");
  EXPECT_EQ(MessageText, "inner is not defined.");
  EXPECT_EQ(MessageHelpContext, 7);
  // TearDown does not reset the help context, so the 7 would otherwise reach later tests.
  MessageHelpContext = 0;

  // a text given whole, or set beside the message, is the inner failure's text
  ErrorNumber = msg::TextInMessageText;
  MessageText = "whole";
  EXPECT_EQ(TKeptErrorState::InnerText(), "whole");
  SetError(msg::NotDefined378, "x");
  MessageText = "beside";
  EXPECT_EQ(TKeptErrorState::InnerText(), "beside");
}

}  // namespace
}  // namespace qor
