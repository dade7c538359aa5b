#include "Startup/EngineStartup.h"
#include "Tests/ChildSanitizerFaults.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

namespace
{
// GoogleTest reads its sharding variables before the program's start event: past it, tests that run
// one of their own in a child process (the same binary with a filter) must not hand their shard on,
// or the child, in another shard of its one test, runs nothing.
class ShardVariablesOff : public testing::EmptyTestEventListener
{
    void OnTestProgramStart(const testing::UnitTest&) override
    {
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
    }
};
} // namespace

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
    ChildSanitizerFaults::Start();
    testing::UnitTest::GetInstance()->listeners().Append(TestFolders::MakeLeftoverListener());
    testing::UnitTest::GetInstance()->listeners().Append(ChildSanitizerFaults::MakeListener());
    testing::UnitTest::GetInstance()->listeners().Append(new ShardVariablesOff);
    return TestFolders::LeaveTestProcessFolders(RUN_ALL_TESTS());
}
