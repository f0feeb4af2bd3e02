#include <gtest/gtest.h>

#include "tests/support/fake_platform.h"

void fake::Misuse(const char* what) { ADD_FAILURE() << what; }
