#pragma once
// Test support: a real OpenGL ES context of the GL stand-in (Mesa, llvmpipe) made current for the
// test, the capability probe run on it with the command-line options a test gives, and the
// options put back afterwards. Tests that need the context skip, saying why, only when the
// platform has no EGL display at all.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "Runtime/Bootstrap/Argv.h"
#include "StandIns/GLES/GLESContext.h"
#include "StandIns/GLES/GLESDisplay.h"
#include "StandIns/GLES/RenderingAPISelection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Skips the calling test when no context can exist on this machine.
#define QUARN_REQUIRE_GLES_CONTEXT()                                                                           \
    do                                                                                                         \
    {                                                                                                          \
        if (!GLESContext::IsPlatformAvailable())                                                               \
            GTEST_SKIP() << "no EGL surfaceless display: the OpenGL ES stand-in cannot make a context here";  \
    } while (false)

// OpenGL ES 3 chosen as the player chooses it, on a fresh main display (the device tests' start);
// false when the choice did not hold.
inline bool ChooseGLES3AsThePlayerDoes()
{
    GetMainDisplay().DestroyRendering();
    const RenderingAPI apis[] = {kRenderingAPIOpenGLES3};
    if (SelectRenderingAPI(apis, 1) != kRenderingAPIOpenGLES3)
        return false;
    SetSelectedGraphicsAPI(kSelectedGraphicsAPIOpenGLES3);
    return true;
}

// Leaves no current context, main display rendering or API choice behind.
inline void ForgetGLES3Choice()
{
    GLESContext::SetCurrentContext(nullptr);
    GetMainDisplay().DestroyRendering();
    ResetRenderingAPISelection();
    ResetSelectedGraphicsAPI();
}

// A current OpenGL ES 3 context for the scope.
class ScopedGLESContext
{
public:
    ScopedGLESContext() : m_Context(GLESContext::Create(3))
    {
        if (m_Context != nullptr)
            GLESContext::SetCurrentContext(m_Context);
    }
    ~ScopedGLESContext()
    {
        GLESContext::SetCurrentContext(nullptr);
        GLESContext::Release(m_Context);
    }
    ScopedGLESContext(const ScopedGLESContext&) = delete;
    ScopedGLESContext& operator=(const ScopedGLESContext&) = delete;
    bool IsValid() const { return m_Context != nullptr; }

private:
    GLESContext* m_Context;
};

// Command-line options for the scope ("-force-clamped" and the like); none afterwards.
class ScopedCommandLine
{
public:
    explicit ScopedCommandLine(std::vector<const char*> options) : m_Arguments(std::move(options))
    {
        m_Arguments.insert(m_Arguments.begin(), "quarn-tests");
        ParseCommandLineOptions(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }
    ~ScopedCommandLine() { ParseCommandLineOptions(0, nullptr); }
    ScopedCommandLine(const ScopedCommandLine&) = delete;
    ScopedCommandLine& operator=(const ScopedCommandLine&) = delete;

private:
    std::vector<const char*> m_Arguments; // the options point at it while they exist
};

// The records one probe fills, with the API object it ran through.
struct ProbedGLES
{
    ApiGLES api;
    GraphicsCaps caps;
    GraphicsCapsGLES capsGLES;
    GLContextLevel level = kGfxLevelNone;

    explicit ProbedGLES(GLContextLevel requested)
    {
        level = requested;
        InitGraphicsCapsGLES(api, caps, capsGLES, level);
    }
    ~ProbedGLES()
    {
        if (gGraphicsCapsGLES == &capsGLES)
            gGraphicsCapsGLES = nullptr;
    }
};

// A test on a current OpenGL ES 3 context, probed at ES 3.0 with the default state issued;
// Reprobe starts over at another level.
class ProbedGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        ASSERT_TRUE(context.IsValid());
        Reprobe(kGfxLevelES3);
    }
    void TearDown() override { probed.reset(); }
    void Reprobe(GLContextLevel level)
    {
        probed = std::make_unique<ProbedGLES>(level);
        probed->api.ResetState({0, GetCurrentContextHandle()}, {0, GetCurrentContextHandle()});
    }
    ApiGLES& api() { return probed->api; }

    ScopedGLESContext context;
    std::unique_ptr<ProbedGLES> probed;
};
