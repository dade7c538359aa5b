#include "StandIns/GLES/GLESContext.h"

#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/GLES/Tests/GLESTestSupport.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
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
