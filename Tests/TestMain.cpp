#include "Runtime/Misc/PlayerStaticInit.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    PlayerStaticInit();
    testing::InitGoogleTest(&argc, argv);
    // Death tests fork; "threadsafe" re-executes the binary so the child starts from a clean state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
