#include "Runtime/Misc/EngineStartup.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#if defined(QUARN_ADDRESS_SANITIZER)
// AddressSanitizer's settings before ASAN_OPTIONS, which adds to them: a write through a reference to
// a local of a call that has returned (a closure that outlived its caller) is reported where it happens,
// instead of landing in whatever frame took the place (a smashed stack under one compiler and level,
// nothing under another).
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_stack_use_after_return=1";
}
#endif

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
