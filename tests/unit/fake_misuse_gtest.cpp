/*
 * Turns misuse of the fake into a non-fatal failure of the test.
 */
#include <gtest/gtest.h>

#include "platform/systems/fake/fake_platform.h"

void fake::Misuse(const char* what) { ADD_FAILURE() << what; }
