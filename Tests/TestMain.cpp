#include "Runtime/Misc/EngineStartup.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

// Starts the runtime the way the player does, once, and never tears it down: GoogleTest allocates
// before main and after its own teardown. Test environments run later stages of the same table.
// The process runs in folders of its own (Tests/TestFolders.h), made before anything reads them.
int main(int argc, char** argv)
{
    TestFolders::EnterTestProcessFolders(argc, argv);
    RunStartup(StartupStage::Static);
    testing::InitGoogleTest(&argc, argv);
    // Death tests fork; "threadsafe" re-executes the binary so the child starts from a clean state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::UnitTest::GetInstance()->listeners().Append(TestFolders::MakeLeftoverListener());
    return TestFolders::LeaveTestProcessFolders(RUN_ALL_TESTS());
}
