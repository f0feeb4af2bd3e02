// Each persona takes the host's parameters its own way.
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/personas/persona.h"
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
  char* withoutEmpty[] = {program, first, third, nullptr};
  if (kDosCommandTail) {
    // A DOS tail cannot carry the empty parameter: refused, never dropped.
    EXPECT_EXIT(TakeArgumentVector(3, argv + 1), ::testing::ExitedWithCode(64), "");
    // DOS: "/D:5\t/p x y" split at characters up to the blank.
    TakeArgumentVector(2, withoutEmpty + 1);
    EXPECT_EQ(ArgCount(), 4);
    EXPECT_EQ(Bytes(ArgText(2)), "/p");
    EXPECT_EQ(Bytes(ArgText(4)), "y");
  } else {
    // Each host parameter is one, the empty one too.
    TakeArgumentVector(3, argv + 1);
    EXPECT_EQ(ArgCount(), 3);
    EXPECT_EQ(Bytes(ArgText(1)), "/D:5\t/p");
    EXPECT_EQ(Bytes(ArgText(2)), "");
    EXPECT_EQ(Bytes(ArgText(3)), "x y");
  }
  EXPECT_EQ(Bytes(ArgText(0)), "");
  EXPECT_EQ(Bytes(ArgText(9)), "");

  // Working storage for every parameter the deliverable can deliver: a
  // command tail's 64 at most, or this run's own parameters; the same
  // storage on every call, all of it writable.
  std::int32_t words = 0;
  std::uint32_t* storage = ParameterWorkspace(words);
  if (kDosCommandTail) {
    EXPECT_EQ(words, 64 * kWorkspaceWordsPerParameter);
  } else {
    EXPECT_GE(words, ArgCount() * kWorkspaceWordsPerParameter);
  }
  ASSERT_NE(storage, nullptr);
  for (std::int32_t i = 0; i < words; ++i) storage[i] = static_cast<std::uint32_t>(i);
  std::int32_t again = 0;
  EXPECT_EQ(ParameterWorkspace(again), storage);
  EXPECT_EQ(again, words);
  EXPECT_EQ(storage[words - 1], static_cast<std::uint32_t>(words - 1));
}

}  // namespace
