// Each deliverable takes the host's parameters its own way.
#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/platform.h"
#include "tests/support/texts.h"

namespace {

using texts::Bytes;

// Set by the build: whether these tests run over agecut-dos, whose
// parameters form one DOS command tail.
constexpr bool kDosCommandTail = AGECUT_HOST_TESTS_OF_DOS;

TEST(HostParameters, DeliverableSplitsItsOwnWay) {
  char program[] = "agecut";
  char first[] = "/D:5\t/p";
  char empty[] = "";
  char third[] = "x y";
  char* argv[] = {program, first, empty, third, nullptr};
  HostTakeParameters(4, argv);
  if (kDosCommandTail) {
    // DOS: "/D:5\t/p  x y" split at characters up to the blank.
    EXPECT_EQ(ArgCount(), 4);
    EXPECT_EQ(Bytes(ArgText(2)), "/p");
    EXPECT_EQ(Bytes(ArgText(4)), "y");
  } else {
    EXPECT_EQ(ArgCount(), 2);
    EXPECT_EQ(Bytes(ArgText(1)), "/D:5\t/p");
    EXPECT_EQ(Bytes(ArgText(2)), "x y");
  }
  EXPECT_EQ(Bytes(ArgText(0)), "");
  EXPECT_EQ(Bytes(ArgText(9)), "");
}

}  // namespace
