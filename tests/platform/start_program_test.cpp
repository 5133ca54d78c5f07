#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/headless.h"

namespace qor::platform {
namespace {

TEST(StartProgram, PassesTheArgumentVectorWithoutAShell) {
  int polls = 0;
  // Each element arrives as one argument: the shell below counts them and checks the second one (timeout
  // hands them on as they are, and ends the shell should it outlast its minute).
  ProcessResult r = StartProgram(
      {"timeout", "-s", "KILL", "60", "/bin/sh", "-c", "sleep 0.05; [ \"$#\" = 2 ] && [ \"$2\" = \"a b;'c' \\\"d\\\"\" ] && exit 7; exit 1", "zero",
       "one", "a b;'c' \"d\""},
      true, [&] { ++polls; });
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_GT(polls, 0);
}

TEST(StartProgram, ReportsTheSystemError) {
  ProcessResult missing = StartProgram({"/no/such/program here"}, true, {});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.systemError, ENOENT);

  ProcessResult empty = StartProgram({}, true, {});
  EXPECT_FALSE(empty.started);
  EXPECT_EQ(empty.systemError, ENOENT);

  ProcessResult folder = StartProgram({"/tmp"}, true, {});
  EXPECT_FALSE(folder.started);
  EXPECT_EQ(folder.systemError, EACCES);
}

}  // namespace
}  // namespace qor::platform
