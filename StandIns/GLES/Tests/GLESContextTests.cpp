#include "StandIns/GLES/GLESContext.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Threads/ProcessThreads.h"
#include "StandIns/GLES/Tests/GLESTestSupport.h"
#include "Tests/TestFolders.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

TEST(GLESContext, RendersAndReadsBackWhenMadeCurrentOnTheSurfacelessPlatform)
{
    ASSERT_TRUE(GLESContext::IsPlatformAvailable());
    for (int version : {2, 3})
    {
        SCOPED_TRACE(version);
        GLESContext* context = GLESContext::Create(version);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->GetAPI(), version);
        ASSERT_TRUE(GLESContext::SetCurrentContext(context));
        EXPECT_EQ(GLESContext::GetCurrentContext(), context);
        EXPECT_EQ(eglGetCurrentContext(), context->GetNativeContext());
        const char* glVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        ASSERT_NE(glVersion, nullptr);
        EXPECT_EQ(strncmp(glVersion, "OpenGL ES ", 10), 0) << glVersion;
        // Red 255, green 0, blue 255, alpha 255, little-endian RGBA bytes.
        EXPECT_EQ(ClearAndReadPixel(1.0f, 0.0f, 1.0f, 1.0f), 0xFFFF00FFu);
        GLESContext::Release(context);
        EXPECT_EQ(GLESContext::GetCurrentContext(), nullptr); // released while current
        EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    }
}

TEST(GLESContext, SharesObjectsOnlyWithinItsShareGroup)
{
    GLESContext* first = GLESContext::Create(3);
    GLESContext* shared = GLESContext::Create(3, first);
    GLESContext* apart = GLESContext::Create(3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(apart, nullptr);
    ASSERT_TRUE(GLESContext::SetCurrentContext(first));
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, 16, nullptr, GL_STATIC_DRAW);
    glFinish();
    ASSERT_TRUE(GLESContext::SetCurrentContext(shared));
    EXPECT_TRUE(glIsBuffer(buffer));
    ASSERT_TRUE(GLESContext::SetCurrentContext(apart));
    EXPECT_FALSE(glIsBuffer(buffer));
    GLESContext::SetCurrentContext(nullptr);
    GLESContext::Release(apart);
    GLESContext::Release(shared);
    GLESContext::Release(first);
}

TEST(GLESContext, KeepsOneCurrentContextPerThread)
{
    GLESContext* context = GLESContext::Create(3);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(GLESContext::SetCurrentContext(context));
    GLESContext* seenElsewhere = context;
    std::thread other([&] { seenElsewhere = GLESContext::GetCurrentContext(); });
    other.join();
    EXPECT_EQ(seenElsewhere, nullptr);
    EXPECT_EQ(GLESContext::GetCurrentContext(), context);
    ASSERT_TRUE(GLESContext::SetCurrentContext(nullptr));
    EXPECT_EQ(GLESContext::GetCurrentContext(), nullptr);
    GLESContext::Release(context);
}

TEST(GLESContext, RefusesWithAWarningWhenTheVersionOrShareGroupCannotBeMade)
{
    LogCapture capture;
    EXPECT_EQ(GLESContext::Create(4), nullptr);
    EXPECT_TRUE(capture.HasEntryContaining("no context for API version 4"));
    GLESContext* two = GLESContext::Create(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(GLESContext::Create(3, two), nullptr);
    EXPECT_TRUE(capture.HasEntryContaining("cannot share the objects of an OpenGL ES 2"));
    GLESContext::Release(two);
    GLESContext::Release(nullptr); // ignored
}

namespace GLESContextTestsRelease
{
// Exit statuses of the child, one for each check that failed.
enum ChildStatus : int
{
    kReleased = 0,
    kNoContext = 1,
    kDidNotDraw = 2,
    kThreadsLeft = 3,
    kContextAfterRelease = 4,
};

// In a child of its own, whose display opens here: once the platform is let go, the threads the
// display started are joined and no longer listed, and no context can be made any more.
[[noreturn]] void DrawThenReleaseThePlatform()
{
    const ProcessThreadCount before = CountProcessThreads();
    GLESContext* context = GLESContext::Create(3);
    if (context == nullptr || !GLESContext::SetCurrentContext(context))
        std::_Exit(kNoContext);
    if (ClearAndReadPixel(1.0f, 0.0f, 1.0f, 1.0f) != 0xFFFF00FFu)
        std::_Exit(kDidNotDraw);
    GLESContext::ReleasePlatform(); // with the context still current, as at a player's end
    const ProcessThreadCount after = CountProcessThreads();
    if (after.running != before.running || after.exiting != 0)
        std::_Exit(kThreadsLeft);
    if (GLESContext::Create(3) != nullptr || GLESContext::GetCurrentContext() != nullptr)
        std::_Exit(kContextAfterRelease);
    std::_Exit(kReleased);
}
} // namespace GLESContextTestsRelease

TEST(GLESContext, ReleasingThePlatformLeavesNoneOfItsThreadsAndNoContextToMake)
{
    EXPECT_EXIT(GLESContextTestsRelease::DrawThenReleaseThePlatform(), testing::ExitedWithCode(0), "");
}

#if defined(QUARN_ADDRESS_SANITIZER)
namespace GLESContextTestsExit
{
constexpr const char* kChildVariable = "QUARN_GLES_EXIT_CHILD";

int CountLinesContaining(const std::string& path, const char* text)
{
    std::ifstream in(path);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}
} // namespace GLESContextTestsExit

// The leak check at a process's exit stops every thread still running to read its stack. A process
// that leaves a context current at its end (as a test program does) has Mesa's threads (llvmpipe's
// rasterisers and compute pool) joined before it, so the check reads the main thread alone, and reads
// it whole: no fault, no leak, status 0. Run in a child of this executable, with the check's log of
// the threads it reads.
TEST(GLESContext, LeakCheckAtExitReadsOnlyTheMainThreadWhenAContextIsLeftCurrent)
{
    using namespace GLESContextTestsExit;
    if (std::getenv(kChildVariable) != nullptr)
    {
        GLESContext* context = GLESContext::Create(3);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(GLESContext::SetCurrentContext(context));
        EXPECT_EQ(ClearAndReadPixel(1.0f, 0.0f, 1.0f, 1.0f), 0xFFFF00FFu);
        return; // the child's share: the context stays current until the process ends
    }
    const ScopedTestFolder folder("gles-exit");
    const std::string log = folder / "child.txt";
    const std::string command =
        std::string(kChildVariable) + "=1 ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=verbosity=1:log_threads=1 " +
        std::filesystem::read_symlink("/proc/self/exe").string() + " --gtest_filter=GLESContext." +
        testing::UnitTest::GetInstance()->current_test_info()->name() + " >" + log + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(CountLinesContaining(log, "Processing thread"), 1) << "threads still running at the leak check";
    EXPECT_EQ(CountLinesContaining(log, "Tracer caught signal"), 0);
    EXPECT_EQ(CountLinesContaining(log, "ERROR: LeakSanitizer"), 0);
}
#endif
